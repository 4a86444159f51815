// The pixel conversions behind the window and tray icons: byte orders for the
// tray protocols and the scaling to the sizes the shells draw.
#include "platform/icon_pixels.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace marovela::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One input with the output expected from both conversions, so each row checks the pair on the
// same pixels. For {200, 100, 50, 128} the tray order moves alpha to the front, giving 128, 200,
// 100, 50, while the icon order only swaps red and blue, giving 50, 100, 200, 128.
struct OrderCase {
    std::string name;
    Bytes rgba;
    Bytes argb;  // network byte order
    Bytes bgra;
};

TEST(IconPixels, ReordersEachPixelForTheTrayAndTheWindowsIcon) {
    const std::vector<OrderCase> cases = {
        {"opaque red", {255, 0, 0, 255}, {255, 255, 0, 0}, {0, 0, 255, 255}},
        {"opaque blue", {0, 0, 255, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"half-transparent colour keeps straight alpha", {200, 100, 50, 128}, {128, 200, 100, 50}, {50, 100, 200, 128}},
        {"fully transparent keeps its colour bytes", {10, 20, 30, 0}, {0, 10, 20, 30}, {30, 20, 10, 0}},
        {"two pixels keep their order",
         {1, 2, 3, 4, 5, 6, 7, 8},
         {4, 1, 2, 3, 8, 5, 6, 7},
         {3, 2, 1, 4, 7, 6, 5, 8}},
        {"no pixels", {}, {}, {}},
        {"a partial pixel at the end is dropped", {1, 2, 3, 4, 9, 9}, {4, 1, 2, 3}, {3, 2, 1, 4}},
    };
    for (const OrderCase& c : cases) {
        EXPECT_EQ(rgba_to_argb_network(c.rgba), c.argb) << c.name;
        EXPECT_EQ(rgba_to_bgra(c.rgba), c.bgra) << c.name;
    }
}

// Repeats one pixel side * side times, so solid(2, red) is 16 bytes. The pixel must be four bytes
// long for the result to be a valid square.
Bytes solid(int side, Bytes pixel) {
    Bytes out;
    for (int i = 0; i < side * side; ++i)
        out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

struct ScaleCase {
    std::string name;
    Bytes rgba;
    // Side lengths in pixels, so a valid input holds from * from * 4 bytes. Twelve bytes with a
    // side of 2 fall short of the 16 needed, and the expected result is empty.
    int from, to;
    Bytes expected;
};

TEST(IconPixels, ScalesBySharingOutEachInputPixel) {
    const Bytes red{255, 0, 0, 255}, clear{0, 0, 0, 0}, white{255, 255, 255, 255};
    // 2 x 2: red, transparent black / transparent black, white.
    const Bytes quarter = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255};
    // Colours are weighted by alpha. Shrinking quarter to one pixel averages alpha to (255 + 0 + 0
    // + 255) / 4 = 127.5, rounded to 128. Red is full in both visible pixels and stays 255; green
    // comes from white alone, 255 * 255 / 510 = 127.5, also 128. A plain average over four pixels
    // would darken green to about 64.
    const std::vector<ScaleCase> cases = {
        {"the same size is a copy", quarter, 2, 2, quarter},
        {"a solid picture stays solid", solid(4, red), 4, 2, solid(2, red)},
        {"transparent pixels lend no colour", quarter, 2, 1, {255, 128, 128, 128}},
        {"all transparent stays transparent", solid(3, clear), 3, 1, {0, 0, 0, 0}},
        {"a size that does not divide weighs partial pixels",
         {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255,
          0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255,
          0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255},
         3, 2,
         // Left column: 1 black + 0.5 white of 1.5; right: 1.5 white.
         {85, 85, 85, 255, 255, 255, 255, 255, 85, 85, 85, 255, 255, 255, 255, 255}},
        {"upscaling repeats pixels", red, 1, 2, solid(2, red)},
        {"a picture that is not the stated square gives nothing", Bytes(12, 255), 2, 1, {}},
        {"a size of zero gives nothing", white, 1, 0, {}},
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(scale_square_rgba(c.rgba, c.from, c.to), c.expected) << c.name;
}

// The halves differ in colour so that an output flipped upside down would start with blue and
// fail. Each output pixel covers a 2 x 2 block inside one half, so no colours mix and the expected
// values are exact.
TEST(IconPixels, ScalingKeepsRowsTopToBottom) {
    // 4 x 4: the top half red, the bottom half blue, down to 2 x 2.
    Bytes picture;
    // Rows are the outer loop, which puts the top row first in memory.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.insert(picture.end(), {static_cast<std::uint8_t>(y < 2 ? 255 : 0), 0,
                                           static_cast<std::uint8_t>(y < 2 ? 0 : 255), 255});
    EXPECT_EQ(scale_square_rgba(picture, 4, 2),
              (Bytes{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
}

}  // namespace
}  // namespace marovela::platform
