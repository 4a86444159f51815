// When the window loop runs its next pass. The UI gives one answer per pass
// (PassContext::repaint_after); the loop adds only what it knows itself: input
// still waiting, input just fed, and a layout that has not settled yet.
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

// Remembers the layout of the pass before, to tell whether this one differs.
class LayoutWatch {
public:
    // True on the first pass, when the layout differs from the pass before, and
    // when the fonts were rebuilt: what was measured or centred with the old
    // sizes settles only in the pass after.
    bool changed(const PassLayout& layout, bool fonts_rebuilt);

private:
    std::optional<PassLayout> m_last;
};

// Whether a window that the pass just drew is still measuring or fitting itself
// to its content (a sheet or a tooltip that has just appeared): the toolkit then
// shows it right only in a pass or two more. Call after the pass's render.
bool toolkit_still_fitting();

struct PassEnd {
    bool events_waiting = false;  // input that the pass left for the next one
    bool fed_input = false;       // the pass handed input to the toolkit
    bool layout_changed = false;  // as LayoutWatch::changed or toolkit_still_fitting tell
    std::optional<double> repaint_after;  // the UI's answer for the pass
};

// Seconds until the next pass: 0 at once, none to sleep until input or a wake.
// - Input waiting, or a layout that changed, runs the next pass at once.
// - Input fed in the pass is followed by one more pass at once, since the
//   toolkit shows hover and focus on what moved a pass late.
// - Otherwise the UI's answer stands: at once, after t seconds, or sleep.
std::optional<double> next_pass_wait(const PassEnd& end);

}  // namespace marovela
