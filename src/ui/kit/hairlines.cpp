// Hairlines on the device pixel grid.
#include "ui/kit/hairlines.hpp"

#include "ui/kit/fonts.hpp"

#include <algorithm>
#include <cmath>

namespace marovela::ui {
namespace {

// Device pixels per point: the density the fonts are baked for, which the shell
// sets from the screen (the framebuffer's scale on Linux, the monitor's DPI on
// Windows, where the drawing is scaled up after the frame).
float pixel_density() {
    const float density = font_density();
    return std::isfinite(density) && density > 0 ? density : 1.0f;
}

float snap(float points, float density) { return std::round(points * density) / density; }

}  // namespace

void hairline_h(ImDrawList* draw, float x0, float x1, float top, Rgba colour) {
    const float density = pixel_density();
    const float y = snap(top, density);
    draw->AddRectFilled(ImVec2(snap(x0, density), y), ImVec2(snap(x1, density), y + 1 / density), to_packed(colour));
}

void hairline_v(ImDrawList* draw, float left, float y0, float y1, Rgba colour) {
    const float density = pixel_density();
    const float x = snap(left, density);
    draw->AddRectFilled(ImVec2(x, snap(y0, density)), ImVec2(x + 1 / density, snap(y1, density)), to_packed(colour));
}

void hairline_rect(ImDrawList* draw, ImVec2 min, ImVec2 max, Rgba colour) {
    const float density = pixel_density();
    const float pixel = 1 / density;
    const ImVec2 lo(snap(min.x, density), snap(min.y, density));
    const ImVec2 hi(std::max(snap(max.x, density), lo.x + pixel), std::max(snap(max.y, density), lo.y + pixel));
    const ImU32 packed = to_packed(colour);
    draw->AddRectFilled(lo, ImVec2(hi.x, lo.y + pixel), packed);
    if (hi.y - lo.y <= pixel) return;
    draw->AddRectFilled(ImVec2(lo.x, hi.y - pixel), hi, packed);
    // The sides between the top and bottom rows.
    if (hi.y - lo.y <= 2 * pixel) return;
    draw->AddRectFilled(ImVec2(lo.x, lo.y + pixel), ImVec2(lo.x + pixel, hi.y - pixel), packed);
    if (hi.x - lo.x > pixel) draw->AddRectFilled(ImVec2(hi.x - pixel, lo.y + pixel), ImVec2(hi.x, hi.y - pixel), packed);
}

}  // namespace marovela::ui
