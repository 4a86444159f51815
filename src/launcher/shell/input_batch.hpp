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

#include <deque>
#include <optional>

struct ImGuiIO;

namespace marovela {

struct InputBatch {
    ui::RawInput raw;           // in the toolkit's units, in the order they came
    bool pointer_left = false;  // the pointer's last news in the batch: it left the window
    bool close_requested = false;
    std::optional<bool> focus;  // the last focus change in the batch
};

// Takes the events of the next pass from the front of `pending`, leaving the rest
// there in order. A batch ends before an event that the toolkit, reading only
// the state at the end of the pass, would merge with one already in it:
// - a second change of the same mouse button or key (a press and its release,
//   a release and the next press);
// - a pointer move or leave after a button changed or the wheel turned, so that
//   a press and a scroll act where the pointer was when they happened;
// - typed text after a key changed, since the toolkit applies a pass's text
//   before its keys (text then Backspace must not become Backspace then text).
// Pointer positions are divided by `scale`, the toolkit's units per pixel.
InputBatch take_input_batch(std::deque<platform::FrameEvent>& pending, float scale);

// Hands a batch to the toolkit as the state the next pass starts from.
void feed_toolkit(ImGuiIO& io, const InputBatch& batch, float points_per_line);

}  // namespace marovela
