// Tab and Shift+Tab go round the controls the keyboard can take, as a Windows
// user expects: through every keyboard stop of the open dialog or sheet, or else
// of the window's areas (top bar, main area, status bar, and the toasts while any
// show), one after the other in the order they are drawn and round from the last
// to the first. The toolkit's own Tab moves only between text fields, and only
// within the window that has the keyboard; it never acts here.
//
// The control that takes the keyboard shows its ring and scrolls into view whole;
// a text field takes typed text at once, with its caret. When no control is
// marked (at start, after a click on the title area or on a dialog's backdrop),
// Tab starts from the first control in view, Shift+Tab from the last. While a
// menu or drop-down list is open Tab does nothing. Ctrl+Tab stays the switch
// between the areas (part_switch.hpp).
//
// A Tab pressed as a sheet, dialog or menu closes (with the Escape that closes
// it) acts as it would once closed: from the control the keyboard goes back to,
// exactly as a Tab pressed in the next frame.
//
// UI thread only.
#pragma once

struct ImGuiContext;

namespace marovela::ui {

// Takes a Tab press of the new frame from the toolkit and moves the keyboard to
// the next control (the one before with Shift), from the keyboard stops the last
// frame drew. Call once per frame, as it starts, before the toolkit reads the
// keys (NewFrame's start), after any step that drops or changes an arrow's move.
void move_by_tab(ImGuiContext& g);

// As the frame ends, after every step that may move the keyboard: a Tab taken
// as this frame started whose window no longer has the keyboard (what it went
// round closed, or the menu that kept it from acting did) is taken once more as
// the next frame starts, from where the keyboard is then.
void carry_tab_past_a_close(ImGuiContext& g);

}  // namespace marovela::ui
