// When the window loop runs its next pass. The UI gives one answer per pass
// (PassContext::repaint_after, which also carries the toolkit's own motion, see
// ui/kit/repaint.hpp); the loop adds only what it knows itself: input still
// waiting, input just fed, and a layout that has not settled yet. A window with
// nothing to draw on rests until input or a wake.
#pragma once

#include <optional>

namespace marovela {

// What a pass was laid out for: the drawing area, its scales, and whether the
// fonts were rebuilt for the pass.
struct PassLayout {
    float width = 0, height = 0;
    float framebuffer_scale = 1, dpi_scale = 1;
    float toolkit_scale = 1;
    friend bool operator==(const PassLayout&, const PassLayout&) = default;
};

// Whether a pass draws a frame: only a shown window with a drawing area does. The
// frames report a minimised or hidden window's area as 0 x 0; a frame drawn into
// it would show nothing, and its windows could never settle.
bool pass_draws(bool shown, float width, float height);

// Remembers the layout of the drawn pass before, to tell whether this one differs.
// Only drawn passes are shown to it, so a minimised spell is no layout of its own.
class LayoutWatch {
public:
    // True on the first pass, when the layout differs from the pass before, and
    // when the fonts were rebuilt: what was measured or centred with the old
    // sizes settles only in the pass after.
    bool changed(const PassLayout& layout, bool fonts_rebuilt);

private:
    std::optional<PassLayout> m_last;
};

// Whether the drawn pass leaves a layout to settle: LayoutWatch::changed, or a
// top-level window that the toolkit is still measuring or fitting to its content
// (ui::toolkit_still_sizing). Call after the pass's render.
bool layout_unsettled(LayoutWatch& watch, const PassLayout& layout, bool fonts_rebuilt);

struct PassEnd {
    bool drawn = true;            // the pass drew a frame (pass_draws)
    bool events_waiting = false;  // input that the pass left for the next one
    bool fed_input = false;       // the pass handed input to the toolkit
    bool layout_changed = false;  // as layout_unsettled tells, for a drawn pass
    std::optional<double> repaint_after;  // the UI's answer for the pass
};

// Seconds until the next pass: 0 at once, none to sleep until input or a wake.
// - Input waiting runs the next pass at once.
// - A drawn pass whose layout changed runs the next at once; so does one that fed
//   input, since the toolkit shows hover and focus on what moved a pass late.
// - Otherwise the UI's answer stands: at once, after t seconds, or sleep. A pass
//   that drew nothing (a minimised or hidden window) has nothing to show at once:
//   only a later time stands (the tick's timer), and an at-once request waits for
//   the window to be shown again, which comes as input. An answer that is not a
//   number is no answer.
std::optional<double> next_pass_wait(const PassEnd& end);

}  // namespace marovela
