// The toast layer: the short messages of UiApp::toasts in the lower right corner
// of the window, newest at the bottom; as many of the newest as the window's
// height holds, the older ones waiting. Expired toasts are dropped here, and a
// click on a toast dismisses it. UI thread only, between NewFrame and Render.
#pragma once

#include "ui/app/ui_app.hpp"
#include "ui/kit/palette.hpp"

#include <imgui.h>

namespace marovela::ui {

// Drops the toasts whose expiry `now` has reached, draws the rest and removes at
// most one clicked toast. While toasts remain it asks for a frame at the soonest
// expiry (repaint.hpp), so that a toast leaves without input. `now` is the pass's
// time (PassContext::ui_time): the clock the expiries were set on and the one the
// window loop sleeps on.
void draw_toasts(UiApp& app, const Palette& palette, double now);

// A soft drop shadow under a rectangle: offset (0, 8), blur 24, black at the
// alpha of the theme (140 dark, 36 light). Shared by the toasts and the modals.
void draw_drop_shadow(ImDrawList* draw, ImVec2 min, ImVec2 max, bool dark);

}  // namespace marovela::ui
