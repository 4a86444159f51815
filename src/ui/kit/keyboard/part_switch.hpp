// Ctrl+Tab between the window's parts (the top bar, the main area, the status
// bar, the toasts). The toolkit's own switching goes back to the part used
// before, so that repeated presses only swap the two most recent ones, and it
// lists the parts by their window names; here Ctrl+Tab goes to the next part in
// a fixed order (Ctrl+Shift+Tab to the one before, and round), the toolkit's dim
// and outline still show which part is about to take the keyboard, and no list
// is shown. Releasing Ctrl moves the keyboard there as the toolkit does: back to
// the control it last held in that part, or to the part's first control (or the
// one the part marks as its default). UI thread only.
#pragma once

#include <imgui.h>

#include <initializer_list>
#include <string_view>
#include <vector>

struct ImGuiContext;
struct ImGuiWindow;

namespace marovela::ui {

// The window's parts of this frame, by the names of their toolkit windows, in
// the order Ctrl+Tab visits them; a part not drawn in a frame is passed over.
// Call once per frame, inside it. Until the first call the toolkit's own
// switching stays as it is.
void keyboard_parts(std::initializer_list<std::string_view> window_names);
// The toolkit windows of the parts named in the last call, in that order; those
// the toolkit doesn't know (never drawn) are left out.
std::vector<ImGuiWindow*> keyboard_part_windows();

// The keyboard's frame entry runs these (frame.hpp).
// Before the toolkit reads the keys: Tab held with Ctrl becomes one step of the
// switch, and the toolkit never sees it.
void part_switch_before_keys(ImGuiContext& g);
// After the toolkit read the keys: starts the switch, or moves it on.
void part_switch_after_keys(ImGuiContext& g);
// Around the end of the frame: the toolkit's switching clock is held back, so
// that it never lists the parts, and given back afterwards.
void part_switch_before_end(ImGuiContext& g);
void part_switch_after_end(ImGuiContext& g);

}  // namespace marovela::ui
