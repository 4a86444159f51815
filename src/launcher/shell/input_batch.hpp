// How the frame's events reach the toolkit: the window loop cuts the events
// waiting into one batch per pass and feeds each batch to the toolkit as state.
//
// Dear ImGui 1.86 reads input as state at the start of a pass, not as events, so
// a press and its release fed in one pass cancel out and no click is seen. A
// batch therefore holds at most one change of each button and each key, and the
// rest waits for the next pass (the loop runs it at once while events wait).
// Both frames hand their events over unmerged, so this one batcher serves both.
// UI thread only.
#pragma once

#include "platform/window_frame.hpp"
#include "ui/app/raw_input.hpp"

#include <bitset>
#include <deque>
#include <optional>

struct ImGuiIO;

namespace marovela {

struct InputBatch {
    ui::RawInput raw;           // in the toolkit's units, in the order they came
    bool pointer_left = false;  // the pointer's last news in the batch: it left the window
    bool close_requested = false;
    std::optional<bool> focus;  // the last focus change in the batch
    bool focus_lost = false;    // the window lost the focus in the batch, whatever came after
};

// Takes the events of the next pass from the front of `pending`, leaving the rest
// there in order. A batch ends before an event that the toolkit, reading only
// the state at the end of the pass, would merge with one already in it:
// - a second change of the same mouse button or key (a press and its release,
//   a release and the next press);
// - a pointer move or leave after a button changed or the wheel turned, so that
//   a press and a scroll act where the pointer was when they happened;
// - typed text after a key changed, since the toolkit applies a pass's text
//   before its keys (text then Backspace must not become Backspace then text);
// - a modifier key's change after a key, button, wheel or text, and any event
//   whose modifiers differ from those of such an event before it: the toolkit
//   applies the modifiers at the end of a pass to all of the pass's input, so a
//   Ctrl released after its wheel notch would turn the zoom into a scroll, and
//   a Ctrl pressed after typed text would swallow the text;
// - any input after the focus was lost, so that what the loss releases is only
//   what came before it.
// Pointer positions are divided by `scale`, the toolkit's units per pixel.
InputBatch take_input_batch(std::deque<platform::FrameEvent>& pending, float scale);

// What the feeding keeps from one pass to the next: the keys whose press the
// toolkit was not shown, which stay unseen until their release.
struct ToolkitFeed {
    std::bitset<platform::frame_key::kLimit> withheld;
};

// Hands a batch to the toolkit as the state the next pass starts from: keys,
// buttons, the wheel, text and the pointer, with the modifiers of the last event
// that carries them. Called before every pass the toolkit draws, with the
// toolkit's context current.
// - A pointer that leaves before a button's release cancels the press: the
//   toolkit sees the button come up with no pointer over the window, which
//   clicks nothing and ends a drag. The frames report a press they lose (focus
//   or capture gone) that way.
// - A focus loss releases every key, modifier and button in the toolkit, so that
//   nothing stays held while the window is away.
// - Space and Enter pressed with Alt, Ctrl or Shift held are kept from the
//   toolkit until their release: the toolkit would take either as the activation
//   of the control with the keyboard, whatever the modifiers, where the user
//   meant a combination (the system's Alt+Space among them). Their text still
//   reaches a text field.
// - A lone Alt never toggles the toolkit's menu layer: this window has no menu
//   bar, and the toggle would only end the typing in a text field and move the
//   keyboard out of the area it is in.
// True when the toolkit got anything new: a pointer move to where the toolkit
// already has the pointer is not input.
bool feed_toolkit(ImGuiIO& io, const InputBatch& batch, float points_per_line, ToolkitFeed& feed);

}  // namespace marovela
