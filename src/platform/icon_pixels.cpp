/*
 * Reorders and resizes 8-bit RGBA pixels for icons. The two converters only move bytes within each
 * pixel, while the scaler computes an area average in floating point and rounds once at the end.
 * Each function returns a new buffer and leaves its input alone.
 */
#include "platform/icon_pixels.hpp"

#include <algorithm>
#include <cmath>

namespace marovela::platform {

bool is_square_rgba(std::span<const std::uint8_t> rgba, int side) {
    // Widened before multiplying, so a large side doesn't overflow int.
    return side > 0 && rgba.size() == static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4;
}

std::vector<std::uint8_t> rgba_to_argb_network(std::span<const std::uint8_t> rgba) {
    // Rounds down to whole pixels; up to three stray bytes at the end are dropped.
    std::vector<std::uint8_t> argb(rgba.size() / 4 * 4);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        argb[i] = rgba[i + 3];
        argb[i + 1] = rgba[i];
        argb[i + 2] = rgba[i + 1];
        argb[i + 3] = rgba[i + 2];
    }
    return argb;
}

std::vector<std::uint8_t> rgba_to_bgra(std::span<const std::uint8_t> rgba) {
    std::vector<std::uint8_t> bgra(rgba.size() / 4 * 4);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        bgra[i] = rgba[i + 2];
        bgra[i + 1] = rgba[i + 1];
        bgra[i + 2] = rgba[i];
        bgra[i + 3] = rgba[i + 3];
    }
    return bgra;
}

std::vector<std::uint8_t> scale_square_rgba(std::span<const std::uint8_t> rgba, int from, int to) {
    if (to <= 0 || !is_square_rgba(rgba, from))
        return {};
    if (from == to)
        return {rgba.begin(), rgba.end()};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(to) * to * 4);
    // Input pixels per output pixel. From 3 to 2 it is 1.5, so output column 0 takes all of input
    // column 0 and half of column 1.
    const double step = static_cast<double>(from) / to;
    // The share of input cell `cell` inside the output span [lo, hi).
    auto overlap = [](int cell, double lo, double hi) {
        return std::max(0.0, std::min(hi, cell + 1.0) - std::max(lo, static_cast<double>(cell)));
    };
    for (int oy = 0; oy < to; ++oy) {
        const double y0 = oy * step, y1 = (oy + 1) * step;
        for (int ox = 0; ox < to; ++ox) {
            const double x0 = ox * step, x1 = (ox + 1) * step;
            double weight = 0, alpha = 0, red = 0, green = 0, blue = 0;
            // The clamp to `from` keeps a rounding error in the last span from reading past the
            // picture.
            for (int iy = static_cast<int>(y0); iy < std::min(from, static_cast<int>(std::ceil(y1))); ++iy) {
                const double wy = overlap(iy, y0, y1);
                for (int ix = static_cast<int>(x0); ix < std::min(from, static_cast<int>(std::ceil(x1))); ++ix) {
                    const double w = wy * overlap(ix, x0, x1);
                    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(iy) * from + ix) * 4];
                    // Colours are summed times alpha: an opaque red and a transparent cell of
                    // equal weight average to alpha 128 with red still 255.
                    const double a = w * p[3];
                    weight += w;
                    alpha += a;
                    red += a * p[0];
                    green += a * p[1];
                    blue += a * p[2];
                }
            }
            std::uint8_t* q = &out[(static_cast<std::size_t>(oy) * to + ox) * 4];
            auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
            q[3] = weight > 0 ? byte(alpha / weight) : 0;
            // Fully transparent pixels keep the buffer's zeros, which also avoids dividing by
            // zero.
            if (alpha > 0) {
                q[0] = byte(red / alpha);
                q[1] = byte(green / alpha);
                q[2] = byte(blue / alpha);
            }
        }
    }
    return out;
}

}  // namespace marovela::platform
