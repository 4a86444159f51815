// The window's frame state and requests, and the resize zones of its edge.
#include "ui/window/window_control.hpp"

namespace marovela::ui {

// Keeps the one window state that drawing and the windowing layer share, and tests points against
// the resize edges and the drawn caption.
WindowControl& window_control() {
    static WindowControl control;
    return control;
}

std::optional<ResizeDirection> resize_zone(float x, float y, float width, float height) {
    // Negating the whole test makes a NaN coordinate give no zone too.
    if (!(x >= 0 && y >= 0 && x <= width && y <= height)) return std::nullopt;
    constexpr float kCorner = 15;
    constexpr float kEdge = 5;
    const float l = x;
    const float t = y;
    const float r = width - x;
    const float b = height - y;
    // Corners go before edges: at (10, 2) both this and the North test hold, and the corner must
    // win.
    if ((l < kCorner && t < kEdge) || (l < kEdge && t < kCorner)) return ResizeDirection::NorthWest;
    if ((r < kCorner && t < kEdge) || (r < kEdge && t < kCorner)) return ResizeDirection::NorthEast;
    if ((b < kEdge && l < kCorner) || (b < kCorner && l < kEdge)) return ResizeDirection::SouthWest;
    if ((b < kEdge && r < kCorner) || (b < kCorner && r < kEdge)) return ResizeDirection::SouthEast;
    // Strict comparisons: y = 4.9 still resizes, y = 5 does not.
    if (t < kEdge) return ResizeDirection::North;
    if (b < kEdge) return ResizeDirection::South;
    if (l < kEdge) return ResizeDirection::West;
    if (r < kEdge) return ResizeDirection::East;
    return std::nullopt;
}

bool on_window_frame(const WindowControl& control, bool resize_edges, float x, float y, float width, float height) {
    // The caption counts even when `resize_edges` is false.
    if (control.caption && control.caption->contains(x, y)) return true;
    return resize_edges && resize_zone(x, y, width, height).has_value();
}

}  // namespace marovela::ui
