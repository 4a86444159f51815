// The frame's repaint answer: what the drawing of one frame asks of the window loop
// for the next. Whatever moves (an opening sheet, a hover easing, an endless
// progress bar, a spinner) asks for the next frame at once while it moves; whatever
// changes at a known time (a toast's expiry) asks for a frame after that time; a
// still frame asks nothing, and the loop sleeps until input or a wake. The answers
// of one frame are kept per toolkit context and the soonest wins; the frame
// function takes them once, at its end, into the pass (ui::PassContext). UI thread
// only, between NewFrame and Render (taking also works after Render).
//
// The toolkit moves some things by itself, with no view asking: a window it is
// still measuring or fitting shows right only a frame or two later, a modal's
// dimmed backdrop fades in over several frames, so does the dim of the switch
// between the window's areas (Ctrl+Tab), in and out, and the caret of the active
// text field blinks. The take adds the requests for these, so that they run to their
// end without input and nothing else keeps the loop awake.
#pragma once

#include <optional>

namespace marovela::ui {

// The sooner of an answer and a request of `seconds`: below 0 counts as at once;
// a request that is not a number is ignored. None means "sleep".
std::optional<double> sooner_repaint(std::optional<double> answer, double seconds);

// Asks for the next frame at once.
void request_frame_at_once();
// Asks for a frame within `seconds`.
void request_frame_after(double seconds);

// Whether one of the toolkit's top-level windows drawn in this frame is still
// being measured or fitted to its content (a dialog, popup or tooltip that has
// just appeared, or a window that fits itself): it stands in its place only a
// frame or two later. A child window never counts: the toolkit also hides a
// child for as long as its parent clips it away, which is no sizing at all.
// Call after the frame's windows have begun (before or after Render).
bool toolkit_still_sizing();

// The frame's answer, leaving none behind: 0 for at once, t for after t seconds,
// none for sleep. Besides the views' requests it holds the toolkit's own motion:
// at once while a window is still sizing (toolkit_still_sizing), while a
// modal's backdrop is still fading in and while the area switch's dim fades in
// or out; at the caret's next blink edge while a
// text field is active and the caret blinks.
std::optional<double> take_frame_repaint();

}  // namespace marovela::ui
