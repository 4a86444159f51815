// The launcher's own icon pictures, decoded from the brand mark built into the
// program: the window's icon and the tray's picture.
#pragma once

#include "ui/kit/png_image.hpp"

#include <optional>

namespace marovela {

inline constexpr int kWindowIconSide = 256;
inline constexpr int kTrayIconSide = 64;

// The brand mark as a square RGBA picture of `side` pixels a side, taken from the
// embedded picture drawn at exactly that size; none when there is no such
// picture or it does not decode to that size.
std::optional<ui::DecodedImage> launcher_icon(int side);

}  // namespace marovela
