// The frame's repaint answer: what the drawing of one frame asks of the window loop
// for the next. Whatever moves (an opening sheet, a hover easing, an endless
// progress bar, a spinner) asks for the next frame at once while it moves; whatever
// changes at a known time (a toast's expiry) asks for a frame after that time; a
// still frame asks nothing, and the loop sleeps until input or a wake. The answers
// of one frame are kept per toolkit context and the soonest wins; the frame
// function takes them once, at its end, into the pass (ui::PassContext). UI thread
// only, between NewFrame and Render (taking also works after Render).
#pragma once

#include <optional>

namespace marovela::ui {

// The sooner of an answer and a request of `seconds` (below 0 or not a number
// counts as at once); none means "sleep".
std::optional<double> sooner_repaint(std::optional<double> answer, double seconds);

// Asks for the next frame at once.
void request_frame_at_once();
// Asks for a frame within `seconds`.
void request_frame_after(double seconds);

// The frame's answer, leaving none behind: 0 for at once, t for after t seconds,
// none for sleep. A popup, menu, tooltip or dialog that the toolkit hid in this
// frame to measure it shows only in the next, so such a window asks for it at once.
std::optional<double> take_frame_repaint();

}  // namespace marovela::ui
