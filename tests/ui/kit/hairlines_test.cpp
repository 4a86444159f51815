// Hairlines cover exactly one row or column of device pixels, each pixel once,
// whatever fractional coordinates and pixel density they are given.
#include "ui/kit/hairlines.hpp"

#include "ui/kit/fonts.hpp"
#include "ui/kit/imgui_harness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace marovela::ui {
namespace {

using Pixel = std::pair<int, int>;

// The device pixels covered by the filled rectangles of one colour, and how
// often each; a corner off the pixel grid fails the test.
std::map<Pixel, int> covered(const std::vector<ImDrawVert>& vertices, ImU32 colour, float density) {
    std::vector<ImVec2> corners;
    for (const ImDrawVert& vertex : vertices)
        if (vertex.col == colour) corners.emplace_back(vertex.pos.x * density, vertex.pos.y * density);
    EXPECT_EQ(corners.size() % 4, 0u);
    std::map<Pixel, int> counts;
    for (std::size_t i = 0; i + 3 < corners.size(); i += 4) {
        ImVec2 lo = corners[i];
        ImVec2 hi = corners[i];
        for (std::size_t k = i; k < i + 4; ++k) {
            const ImVec2 c = corners[k];
            EXPECT_EQ(c.x, std::round(c.x)) << "a corner between pixels";
            EXPECT_EQ(c.y, std::round(c.y)) << "a corner between pixels";
            lo = ImVec2(std::min(lo.x, c.x), std::min(lo.y, c.y));
            hi = ImVec2(std::max(hi.x, c.x), std::max(hi.y, c.y));
        }
        for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
            for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) ++counts[{x, y}];
    }
    return counts;
}

// The border pixels of the rectangle [x0, x1) x [y0, y1).
std::set<Pixel> outline(int x0, int y0, int x1, int y1) {
    std::set<Pixel> pixels;
    for (int x = x0; x < x1; ++x) pixels.insert({x, y0}), pixels.insert({x, y1 - 1});
    for (int y = y0; y < y1; ++y) pixels.insert({x0, y}), pixels.insert({x1 - 1, y});
    return pixels;
}

std::set<Pixel> span(int x0, int y0, int x1, int y1) {
    std::set<Pixel> pixels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) pixels.insert({x, y});
    return pixels;
}

TEST(Hairlines, CoverOneRowOrColumnOfDevicePixelsOnce) {
    struct Case {
        const char* name;
        float density;
        std::function<void(ImDrawList*, Rgba)> draw;
        std::set<Pixel> expected;
    };
    const Case cases[] = {
        // A rule whose top was computed as line_y + 0.5 lands on one row.
        {"rule", 1, [](ImDrawList* d, Rgba c) { hairline_h(d, 2, 8, 5.4f, c); }, span(2, 5, 8, 6)},
        {"divider", 1, [](ImDrawList* d, Rgba c) { hairline_v(d, 3.6f, 1, 4, c); }, span(4, 1, 5, 4)},
        {"outline", 1, [](ImDrawList* d, Rgba c) { hairline_rect(d, ImVec2(10.3f, 20.6f), ImVec2(16, 25), c); },
         outline(10, 21, 16, 25)},
        {"outline two pixels tall", 1, [](ImDrawList* d, Rgba c) { hairline_rect(d, ImVec2(0, 0), ImVec2(3, 2), c); },
         span(0, 0, 3, 2)},
        {"outline one pixel wide", 1, [](ImDrawList* d, Rgba c) { hairline_rect(d, ImVec2(0, 0), ImVec2(1, 4), c); },
         span(0, 0, 1, 4)},
        // Twice as many device pixels as points: still one device row, half a point.
        {"rule at density 2", 2, [](ImDrawList* d, Rgba c) { hairline_h(d, 0, 2, 1.2f, c); }, span(0, 2, 4, 3)},
        {"outline at density 2", 2,
         [](ImDrawList* d, Rgba c) { hairline_rect(d, ImVec2(1, 1), ImVec2(4, 3.5f), c); }, outline(2, 2, 8, 7)},
    };
    // Translucent, so a pixel painted twice would show darker.
    const Rgba colour{10, 20, 30, 128};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ImGuiHarness harness;
        set_font_density(c.density);
        const auto vertices = harness.frame([&] { c.draw(ImGui::GetWindowDrawList(), colour); });
        set_font_density(1);
        const std::map<Pixel, int> counts = covered(vertices, to_packed(colour), c.density);
        std::set<Pixel> pixels;
        for (const auto& [pixel, count] : counts) {
            EXPECT_EQ(count, 1) << "pixel " << pixel.first << "," << pixel.second << " painted more than once";
            pixels.insert(pixel);
        }
        EXPECT_EQ(pixels, c.expected);
    }
}

}  // namespace
}  // namespace marovela::ui
