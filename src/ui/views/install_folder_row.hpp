// The install folder row: a caption, a one-line folder field, a note and the
// "Browse…" and "Use default" buttons. It edits a folder text its caller owns;
// an empty text means the default folder. A picker that can't be shown is told in
// an error toast of `app`. UI thread only.
#pragma once

#include "ui/app/host_services.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace marovela::ui {

struct UiApp;

// Draws the row in the current area. `default_folder` is shown while the text is
// empty (else "System default") and is where the picker starts then.
void install_folder_row(UiApp& app, std::string& folder, std::optional<std::string_view> default_folder,
                        HostServices& host);

// "Browse…" (the picker starts at the folder text, else at `fallback`; a picked
// folder replaces the text, a cancelled picker changes nothing, one that can't be
// shown leaves the text and says why in a toast) and "Use default" (empties the
// text), left to right in a row of their own.
void folder_picker_buttons(UiApp& app, HostServices& host, std::string& folder,
                           std::optional<std::string_view> fallback);

}  // namespace marovela::ui
