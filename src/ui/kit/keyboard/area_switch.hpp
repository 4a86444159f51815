// Ctrl+Tab between the window's areas. The toolkit's own switching goes back to
// the area used before, so that repeated presses only swap the two most recent
// ones, and it lists the areas by their window names; here Ctrl+Tab goes to the
// next area in a fixed order (Ctrl+Shift+Tab to the one before, and round), the
// toolkit's dim and outline still show which area is about to take the keyboard,
// and no list is shown. Releasing Ctrl moves the keyboard there as the toolkit
// does: back to the control it last held in that area, or to the area's first
// control (or the one the area marks as its default). UI thread only.
#pragma once

#include <imgui.h>

#include <initializer_list>
#include <string_view>
#include <vector>

struct ImGuiWindow;

namespace marovela::ui {

// The window's areas of this frame, by the names of their toolkit windows, in
// the order Ctrl+Tab visits them; an area not drawn in a frame is passed over.
// Call once per frame, inside it. Until the first call the toolkit's own
// switching stays as it is.
void keyboard_areas(std::initializer_list<std::string_view> window_names);
// The toolkit windows of the areas named in the last call, in that order; those
// the toolkit doesn't know (never drawn) are left out.
std::vector<ImGuiWindow*> keyboard_area_windows();

// Makes the control just added, with that identity and rectangle, the one its
// area's keyboard lands on when the area takes the keyboard without a control of
// its own to go back to (the toolkit would take the area's first control).
void land_here_on_arrival(ImGuiID id, ImVec2 min, ImVec2 max);

}  // namespace marovela::ui
