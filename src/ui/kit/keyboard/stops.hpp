// The keyboard stops of the frame drawn last, as the keyboard's place recorded
// them (note_keyboard_stop, note_toolkit_stop), for the keyboard's steps that run
// as the next frame starts. UI thread only.
#pragma once

#include <imgui_internal.h>

#include <vector>

namespace marovela::ui {

// A control the keyboard can take, as the last frame drew it.
struct KeyboardStop {
    ImGuiWindow* window = nullptr;
    ImGuiID id = 0;
    ImRect rect;     // the whole control, also where its area clips it
    ImRect visible;  // the part of it its area showed; empty when none
    ImGuiNavLayer layer = ImGuiNavLayer_Main;
    ImGuiID focus_scope = 0;
    ImGuiItemFlags item_flags = 0;  // the toolkit's flags of its own controls (a text field is Inputable)
    bool disabled = false;
};

// The stops of the frame drawn last, in drawing order. Call between frames or as
// the next frame starts, before the toolkit's NewFrame has run; once the next
// frame has begun drawing, the list is that frame's and incomplete.
std::vector<KeyboardStop> last_frame_keyboard_stops();

}  // namespace marovela::ui
