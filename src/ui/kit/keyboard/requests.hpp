// What the views ask of the keyboard. A view says what it wants while it draws
// (this window takes the keyboard, the keyboard goes back there, that control is
// where a part lands, this field is let go); the keyboard's frame entry
// (frame.hpp) does it at its point of the frame, where the toolkit's navigation
// state may be written without upsetting the toolkit's own steps.
//
// UI thread only, between NewFrame and Render; the state is kept per toolkit
// context.
#pragma once

#include <imgui.h>

#include <optional>

struct ImGuiContext;

namespace marovela::ui {

// The window being drawn takes the keyboard, on its first control, as the next
// frame starts (the details sheet's pane as it opens, the picture lightbox).
// The toolkit would focus the window only, with no control marked, or go back
// to the control it held the last time it was shown.
void take_keyboard_here();

// The keyboard goes back to the window with that identity as this frame ends, to
// the control it last held there, when the window is drawn in it (the area that
// had it before a sheet opened, as the sheet begins to close; the sheet under a
// lightbox that closed): a key pressed in the next frame acts from there. The
// latest of this and take_keyboard_here in a frame wins.
void give_keyboard_back_to(ImGuiID window);

// Makes the control just added, with that identity and rectangle, the one its
// part's keyboard lands on when the part takes the keyboard without a control of
// its own to go back to (the toolkit would take the part's first control).
void land_here_on_arrival(ImGuiID id, ImVec2 min, ImVec2 max);

// The scrolled pane with that window identity opens with no control of its own
// marked: once a frame is drawn without it, the toolkit forgets the control it
// last held there, so that a sheet opened again starts at its top.
void forget_keyboard_place_once_hidden(ImGuiID pane);

// The text field with that identity, being edited, is let go as the next frame
// starts, the keyboard staying on it: a screen reader's text can go in then,
// where the toolkit would write its own copy of the text back over it.
void stop_editing(ImGuiID field);

// Where the control with the keyboard's ring showed as the last frame ended, ring
// and all, with what the window reports of it so far in this frame (a check
// box's label beside its square), when the ring shows on a control outside the top-level window with
// identity `layer`; none otherwise. A layer floating over the window's areas
// (the toasts) makes way for it, so that nothing lies over the control the
// keyboard is on.
struct KeyboardRing {
    ImVec2 min;
    ImVec2 max;
};
std::optional<KeyboardRing> keyboard_ring_outside(ImGuiID layer);

// Lets the arrows move into and out of the scrolled area the toolkit just began
// for a table (or any child window it began itself) as if its controls lay in
// the area around it. The toolkit makes such an area one stop that Space enters,
// and a table gives no way to ask otherwise; call right after BeginTable. Unlike
// the requests above this acts at once: the toolkit sets the area's keyboard
// root anew as the area begins, and its controls are scored by it as drawn.
void flatten_current_area_for_keyboard();

// The keyboard's frame entry runs these (frame.hpp).
// Before the toolkit reads the keys: a field asked to be let go is.
void requests_before_keys(ImGuiContext& g);
// After the toolkit read the keys: the window asked for in the last frame takes
// the keyboard.
void requests_after_keys(ImGuiContext& g);
// As the frame ends: a part looking for its first control lands on the one it
// marked.
void requests_before_end(ImGuiContext& g);
// After the frame ended: a pane not drawn in it forgets its last control.
void requests_after_end(ImGuiContext& g);

}  // namespace marovela::ui
