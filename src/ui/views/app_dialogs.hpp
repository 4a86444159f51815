// The three dialogs that confirm a change to the disk: choosing the folder of a
// first install, replacing what is already at the destination, and uninstalling.
// Each draws one frame of its body inside the dialog frame, sends at most one
// command and then sets `close`. An app that left the list closes its dialog at
// once, drawing nothing. UI thread only.
#pragma once

#include "ui/app/host_services.hpp"
#include "ui/app/ui_app.hpp"

#include <string>
#include <string_view>

namespace marovela::ui {

void install_dialog(bool& close, UiApp& app, std::string_view app_id, std::string& folder, HostServices& host);
void replace_dialog(bool& close, UiApp& app, std::string_view app_id, std::string_view path);
void uninstall_dialog(bool& close, UiApp& app, std::string_view app_id);

// The sentence, translated, that says how an install of that origin is removed.
std::string_view uninstall_sentence(const std::optional<DetectedInstall>& installed);

}  // namespace marovela::ui
