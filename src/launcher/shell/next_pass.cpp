// The window loop's choice of its next pass.
#include "launcher/shell/next_pass.hpp"

#include "ui/kit/repaint.hpp"

#include <algorithm>
#include <cmath>

namespace marovela {

bool pass_draws(bool shown, float width, float height) { return shown && width > 0 && height > 0; }

bool LayoutWatch::changed(const PassLayout& layout, bool fonts_rebuilt) {
    const bool differs = !m_last || *m_last != layout;
    m_last = layout;
    return differs || fonts_rebuilt;
}

bool layout_unsettled(LayoutWatch& watch, const PassLayout& layout, bool fonts_rebuilt) {
    // Both are asked every pass: the watch must remember this pass's layout.
    const bool changed = watch.changed(layout, fonts_rebuilt);
    return ui::toolkit_still_sizing() || changed;
}

std::optional<double> next_pass_wait(const PassEnd& end) {
    if (end.events_waiting)
        return 0.0;
    if (end.drawn && (end.fed_input || end.layout_changed))
        return 0.0;
    if (!end.repaint_after || std::isnan(*end.repaint_after))
        return std::nullopt;
    const double wait = std::max(0.0, *end.repaint_after);
    if (!end.drawn && wait == 0)
        return std::nullopt;
    return wait;
}

}  // namespace marovela
