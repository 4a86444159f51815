// Keeping a restored window placement on a connected monitor; the frames' shared
// default for coverage textures.
#include "platform/window_frame.hpp"

#include <algorithm>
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

void* WindowFrame::create_coverage_texture(std::span<const std::uint8_t> alpha, int width, int height) {
    if (width <= 0 || height <= 0 || alpha.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return nullptr;
    return create_texture(coverage_as_rgba(alpha), width, height);
}

}  // namespace marovela::platform
