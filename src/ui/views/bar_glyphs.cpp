// Shapes of the gear, the circular arrow and the spinner.
#include "ui/views/bar_glyphs.hpp"

#include "ui/kit/repaint.hpp"

#include <cmath>
#include <numbers>

namespace marovela::ui {

void paint_gear(ImDrawList* draw, ImVec2 c, float size, Rgba colour) {
    const ImU32 col = to_packed(colour);
    const float outer = size * 0.42f;
    const float inner = size * 0.30f;
    constexpr int kTeeth = 8;
    // The toothed rim as one closed outline, then the hub.
    for (int i = 0; i < kTeeth * 4; ++i) {
        // The outline has 32 points, 11.25 degrees apart.
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> * 2 / (kTeeth * 4);
        // Two points on the outer radius and then two on the inner one make a tooth and a gap, so
        // four points per tooth give eight teeth.
        const float r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        draw->PathLineTo(ImVec2(c.x + std::cos(a) * r, c.y + std::sin(a) * r));
    }
    draw->PathStroke(col, ImDrawFlags_Closed, size * 0.09f);
    draw->AddCircle(c, size * 0.12f, col, 16, size * 0.09f);
}

void paint_refresh_arrow(ImDrawList* draw, ImVec2 c, float size, Rgba colour) {
    const ImU32 col = to_packed(colour);
    const float r = size * 0.34f;
    const float pi = std::numbers::pi_v<float>;
    // Angles grow clockwise on the screen because y points down. The ring starts at -63 degrees,
    // upper right, and sweeps 288, leaving a gap of 72.
    const float start = -pi * 0.35f;
    const float end = start + pi * 1.6f;
    draw->PathArcTo(c, r, start, end, 24);
    draw->PathStroke(col, 0, size * 0.08f);
    // The arrowhead at the open start of the ring, pointing along it.
    const ImVec2 tip(c.x + std::cos(start) * r, c.y + std::sin(start) * r);
    // The head's corners are offsets from the ring's start scaled by h, so it grows with the
    // glyph. They are fixed for this start angle: changing `start` means reshaping the triangle.
    const float h = size * 0.2f;
    draw->AddTriangleFilled(ImVec2(tip.x - h * 0.9f, tip.y - h * 0.7f), ImVec2(tip.x + h * 0.6f, tip.y - h * 0.9f),
                            ImVec2(tip.x + h * 0.3f, tip.y + h * 0.6f), col);
}

void paint_spinner(ImDrawList* draw, ImVec2 c, float size, Rgba colour, double time) {
    const float pi = std::numbers::pi_v<float>;
    // The whole seconds are removed while the time is still a double, since a float would lose the
    // fraction as the time grows. A time of 12.25 gives a quarter turn.
    const float start = static_cast<float>(std::fmod(time, 1.0)) * 2 * pi;
    // The radius is 1 less than half the size, so the stroke, 2 wide, ends at the edge of the
    // square.
    draw->PathArcTo(c, size * 0.5f - 1, start, start + pi * 1.5f, 24);
    draw->PathStroke(to_packed(colour), 0, 2.0f);
    request_frame_at_once();
}

}  // namespace marovela::ui
