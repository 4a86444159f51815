// The status line at the bottom of the window: when the app list was last
// checked and where it came from, or that a check runs or never ran, with the
// footer's link icons at the right end. UI thread only.
#pragma once

#include "ui/app/ui_app.hpp"
#include "ui/views/footer_links.hpp"

#include <string>
#include <vector>

namespace marovela::ui {

inline constexpr float kFooterTextSize = 13;

// The status text for the state at `now` (Unix seconds), translated.
std::string status_text(const UiApp& app, std::int64_t now);

// The footer's links, built afresh each frame.
std::vector<FooterLink> footer_links(const UiApp& app);

// Draws into the current area, the bottom panel.
void status_line(UiApp& app);

}  // namespace marovela::ui
