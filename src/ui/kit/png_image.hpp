// Decoding the PNG pictures built into the program (app icons, brand artwork).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace marovela::ui {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // straight-alpha RGBA, 8 bits a channel, rows top to bottom
};

// The picture's pixels; none when the bytes are not a PNG the reader understands
// or a side is longer than `largest_side`. Any thread.
std::optional<DecodedImage> decode_png(std::span<const std::uint8_t> png, int largest_side = 1024);

}  // namespace marovela::ui
