// Keeping a restored window placement on a connected monitor; the frames' shared
// default for coverage textures.
#include "platform/window_frame.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace marovela::platform {
namespace {

// The height of the strip at the top that the user drags the window by.
constexpr int kTitleStrip = 40;

long long overlap(const WindowPlacement& a, const WindowPlacement& b) {
    const long long w = std::min<long long>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long h = std::min<long long>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

long long distance(const WindowPlacement& window, const WindowPlacement& monitor) {
    const long long cx = window.x + window.width / 2, cy = window.y + window.height / 2;
    const long long dx = std::max<long long>({monitor.x - cx, 0, cx - (monitor.x + monitor.width)});
    const long long dy = std::max<long long>({monitor.y - cy, 0, cy - (monitor.y + monitor.height)});
    return dx * dx + dy * dy;
}

}  // namespace

WindowPlacement clamp_placement(const WindowPlacement& placement, const std::vector<WindowPlacement>& monitors) {
    if (monitors.empty())
        return placement;
    WindowPlacement strip = placement;
    strip.height = std::min(placement.height, kTitleStrip);
    for (const WindowPlacement& monitor : monitors)
        if (overlap(strip, monitor) > 0 && placement.width <= monitor.width && placement.height <= monitor.height)
            return placement;

    const WindowPlacement* nearest = &monitors.front();
    long long best = std::numeric_limits<long long>::max();
    for (const WindowPlacement& monitor : monitors) {
        const long long d = overlap(strip, monitor) > 0 ? -1 : distance(placement, monitor);
        if (d < best) {
            best = d;
            nearest = &monitor;
        }
    }
    WindowPlacement out = placement;
    out.width = std::clamp(placement.width, 1, std::max(1, nearest->width));
    out.height = std::clamp(placement.height, 1, std::max(1, nearest->height));
    out.x = std::clamp(placement.x, nearest->x, nearest->x + nearest->width - out.width);
    out.y = std::clamp(placement.y, nearest->y, nearest->y + nearest->height - out.height);
    return out;
}

std::vector<std::uint8_t> coverage_as_rgba(std::span<const std::uint8_t> alpha) {
    std::vector<std::uint8_t> rgba(alpha.size() * 4, 0xFF);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        rgba[i * 4 + 3] = alpha[i];
    return rgba;
}

namespace {

// Distance from (x, y) to the segment a-b.
float segment_distance(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float along = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (ax + along * dx), y - (ay + along * dy));
}

}  // namespace

int zoom_in_hot_spot(int size) { return static_cast<int>(std::lround(size * 0.4f)); }

std::vector<std::uint8_t> zoom_in_pointer_rgba(int size) {
    if (size <= 0)
        return {};
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
    const float s = static_cast<float>(size);
    const float centre = s * 0.4f, radius = s * 0.27f, stroke = std::max(1.5f, s / 14.0f);
    const float arm = radius * 0.55f, outline = std::max(1.0f, s / 24.0f);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            const float x = static_cast<float>(px) + 0.5f, y = static_cast<float>(py) + 0.5f;
            // How far outside the glyph the pixel's centre lies (negative: inside).
            const float ring = std::abs(std::hypot(x - centre, y - centre) - radius) - stroke / 2;
            const float handle_from = centre + radius * 0.7071f;
            const float handle = segment_distance(x, y, handle_from, handle_from, s * 0.92f, s * 0.92f) - stroke;
            const float plus = std::min(segment_distance(x, y, centre - arm, centre, centre + arm, centre),
                                        segment_distance(x, y, centre, centre - arm, centre, centre + arm)) -
                               stroke / 2;
            const float glyph = std::min({ring, handle, plus});
            const float ink = std::clamp(0.5f - glyph, 0.0f, 1.0f);
            const float cover = std::clamp(0.5f - (glyph - outline), 0.0f, 1.0f);
            // The glass itself is a faint light disc, so the plus reads on any fill.
            const float inside_glass = std::clamp(0.5f - (std::hypot(x - centre, y - centre) - radius), 0.0f, 1.0f);
            const float alpha = std::max(cover, inside_glass * 0.6f);
            const auto level = static_cast<std::uint8_t>(std::lround(255.0f * (1.0f - ink)));
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                                         static_cast<std::size_t>(px)) * 4];
            pixel[0] = pixel[1] = pixel[2] = level;
            pixel[3] = static_cast<std::uint8_t>(std::lround(255.0f * std::max(alpha, ink)));
        }
    }
    return rgba;
}

void* WindowFrame::create_coverage_texture(std::span<const std::uint8_t> alpha, int width, int height) {
    if (width <= 0 || height <= 0 || alpha.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return nullptr;
    return create_texture(coverage_as_rgba(alpha), width, height);
}

}  // namespace marovela::platform
