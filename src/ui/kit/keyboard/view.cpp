// Where a control of the last frame shows once the scroll asked for is drawn.
#include "ui/kit/keyboard/view.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace marovela::ui {
namespace {

// The window around this one that scrolls it along, or null for a window part.
const ImGuiWindow* around(const ImGuiWindow& window) {
    return (window.Flags & ImGuiWindowFlags_ChildWindow) != 0 ? window.ParentWindow : nullptr;
}

// Where the window's scroll will be as it is drawn next: at the target asked
// for, placed at its ratio of the view, whole points, within the window's range.
// (The toolkit's snapping to the edges, which only its own "scroll here" asks
// for, is never asked for by the keyboard's windows.)
ImVec2 next_scroll(const ImGuiWindow& window) {
    ImVec2 next = window.Scroll;
    if (window.ScrollTarget.x < FLT_MAX) {
        const float view = window.SizeFull.x - window.ScrollbarSizes.x;
        next.x = window.ScrollTarget.x - window.ScrollTargetCenterRatio.x * view;
    }
    if (window.ScrollTarget.y < FLT_MAX) {
        const float view =
            window.SizeFull.y - window.TitleBarHeight() - window.MenuBarHeight() - window.ScrollbarSizes.y;
        next.y = window.ScrollTarget.y - window.ScrollTargetCenterRatio.y * view;
    }
    next.x = std::clamp(std::floor(next.x), 0.0f, std::max(window.ScrollMax.x, 0.0f));
    next.y = std::clamp(std::floor(next.y), 0.0f, std::max(window.ScrollMax.y, 0.0f));
    return next;
}

// How far what is drawn in the window moves on the screen: by its own scroll and
// by those of the windows around it, each scrolling it along.
ImVec2 moved_by(const ImGuiWindow* window) {
    ImVec2 moved(0, 0);
    for (; window != nullptr; window = around(*window)) {
        const ImVec2 next = next_scroll(*window);
        moved.x += window->Scroll.x - next.x;
        moved.y += window->Scroll.y - next.y;
    }
    return moved;
}

ImRect moved(ImRect rect, ImVec2 by) {
    rect.Translate(by);
    return rect;
}

bool scrolls(const ImGuiWindow* window) {
    for (; window != nullptr; window = around(*window)) {
        const ImVec2 next = next_scroll(*window);
        if (next.x != window->Scroll.x || next.y != window->Scroll.y) return true;
    }
    return false;
}

// What the window shows of its content, wherever the windows around it show it
// (its own part of the last frame's clipping, which also held theirs).
ImRect own_view(const ImGuiWindow& window) {
    return ImRect(window.InnerClipRect.Min.x, window.InnerRect.Min.y, window.InnerClipRect.Max.x,
                  window.InnerRect.Max.y);
}

}  // namespace

ImRect shown_after_scroll(const ImGuiWindow& window, const ImRect& rect, const ImRect& clip) {
    ImRect shown = rect;
    if (!scrolls(&window)) {
        shown.ClipWithFull(clip);
    } else {
        // The control moves with every window it lies in; what a window shows
        // of its content moves only with the windows around it. (The clipping
        // a window's drawing added, a table's columns, is left out here.)
        shown.Translate(moved_by(&window));
        for (const ImGuiWindow* w = &window; w != nullptr; w = around(*w))
            shown.ClipWithFull(moved(own_view(*w), moved_by(around(*w))));
    }
    if (shown.GetWidth() <= 0 || shown.GetHeight() <= 0) return ImRect(rect.Min, rect.Min);
    return shown;
}

ImRect placed_after_scroll(const ImGuiWindow& window, const ImRect& rect) { return moved(rect, moved_by(&window)); }

float scroll_y_after_asked(const ImGuiWindow& window) { return next_scroll(window).y; }

ImRect view_after_scroll_around(const ImGuiWindow& window, ImVec2* carried) {
    const ImVec2 by = moved_by(around(window));
    if (carried != nullptr) *carried = by;
    if (!scrolls(around(window))) return window.InnerClipRect;
    ImRect view = moved(own_view(window), by);
    for (const ImGuiWindow* w = around(window); w != nullptr; w = around(*w))
        view.ClipWithFull(moved(own_view(*w), moved_by(around(*w))));
    if (view.GetWidth() <= 0 || view.GetHeight() <= 0) return ImRect(view.Min, view.Min);
    return view;
}

ImRect frame_after_scroll_around(const ImGuiWindow& window) {
    return moved(own_view(window), moved_by(around(window)));
}

ImRect view_that_shows(const ImGuiWindow& window) {
    ImRect view = own_view(window);
    for (const ImGuiWindow* w = around(window); w != nullptr; w = around(*w)) view.ClipWithFull(own_view(*w));
    if (view.GetWidth() <= 0 || view.GetHeight() <= 0) return ImRect(view.Min, view.Min);
    return view;
}

}  // namespace marovela::ui
