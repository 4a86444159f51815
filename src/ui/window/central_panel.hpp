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
inline constexpr float kMainAreaTopMargin = 18;

// The main area's margin at its left and its right for a window `width` points
// wide: 20 from 192 points on; in a narrower one (the smallest window zoomed
// in past 375 %) a point less for every 4 the window loses, down to 8 at 144
// (500 %), so that the margins don't take the room a card keeps for its row
// of buttons. Whole points, so that the hairlines the cards share stay on one
// pixel.
float main_area_side_margin(float width);

// The number of apps with an update.
std::size_t update_count(const UiApp& app);

// Draws into the current area, the central panel.
void central_panel(UiApp& app, ImU32 text_muted);

}  // namespace marovela::ui
