// Readings and writes of the toolkit's navigation state that several of the
// keyboard's steps share. UI thread only.
#pragma once

#include <imgui_internal.h>

namespace marovela::ui {

// Whether the window lies in a menu or drop-down list (a popup that isn't a
// dialog), where the toolkit's own arrows hold.
bool is_menu(const ImGuiWindow& window);

// Whether the mapped key went down in this frame or repeats in it, as the
// toolkit counts a held key's repeats: a held key counts again at each repeat.
bool key_pressed_or_repeated(ImGuiKey key);

// The arrow pressed or repeating in this frame, as key_pressed_or_repeated
// counts it; none when none was.
ImGuiDir arrow_pressed();

// Where the control that holds the keyboard in `nav` on `layer` lies on the
// screen, as the toolkit last recorded it.
ImRect keyboard_rect(ImGuiWindow& nav, ImGuiNavLayer layer = ImGuiNavLayer_Main);

// Drops the move an arrow or a page key asked for, so that the toolkit neither
// scores it in this frame nor applies it in the next; a first control being
// looked for is still looked for.
void drop_move(ImGuiContext& g);

// As the frame ends, after every step that may move the keyboard: notes the
// control that holds it and whether it was drawn in the frame.
void note_keyboard_control_at_end(const ImGuiContext& g);

// Whether the control that held the keyboard as the last frame ended was drawn
// in it (the toolkit's own word). False when no control held it, or when the
// keyboard has moved to another since.
bool keyboard_control_was_drawn();

}  // namespace marovela::ui
