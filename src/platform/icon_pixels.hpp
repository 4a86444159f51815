// Pixel conversions for the launcher's icons. The window and the tray take a
// square picture as 8-bit straight-alpha RGBA (rows top to bottom); each system
// wants it in its own layout and at the sizes its shell draws.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace marovela::platform {

// Whether the bytes hold a square picture of `side` pixels a side.
bool is_square_rgba(std::span<const std::uint8_t> rgba, int side);

// ARGB, 32 bits a pixel in network byte order (A, R, G, B), straight alpha: the
// pixmap of a StatusNotifierItem.
std::vector<std::uint8_t> rgba_to_argb_network(std::span<const std::uint8_t> rgba);

// B, G, R, A bytes with straight alpha: the colour bitmap of a Windows icon made
// from a 32-bit DIB.
std::vector<std::uint8_t> rgba_to_bgra(std::span<const std::uint8_t> rgba);

// The square picture of `from` pixels a side drawn at `to` pixels a side. Each
// output pixel averages the input area it covers, weighted by alpha, so that
// transparent pixels lend no colour to the edges. Empty when the input is not a
// square of `from` pixels or a side is not positive.
std::vector<std::uint8_t> scale_square_rgba(std::span<const std::uint8_t> rgba, int from, int to);

}  // namespace marovela::platform
