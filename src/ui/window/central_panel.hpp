// The main area between the top bar and the status line: the self-update banner,
// the notice banners, the toolbar (with its second row when narrow) and the app
// list in a scroll area. UI thread only.
#pragma once

#include "ui/app/ui_app.hpp"

#include <imgui.h>

namespace marovela::ui {

inline constexpr float kToolbarSecondRowGap = 6;
inline constexpr float kListGap = 18;
inline constexpr float kUpdateBannerGap = 14;

// The number of apps with an update.
std::size_t update_count(const UiApp& app);

// Draws into the current area, the central panel.
void central_panel(UiApp& app, ImU32 text_muted);

}  // namespace marovela::ui
