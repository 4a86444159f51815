// Windows icons made from the launcher's RGBA pictures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace marovela::platform::windows {

// An icon of `target` pixels a side from a square RGBA picture of `side` pixels
// a side (scaled when the sizes differ): a 32-bit DIB with straight alpha and an
// unused mask. Null when the picture is not such a square or the system refuses;
// the caller destroys it with DestroyIcon.
HICON icon_from_rgba(std::span<const std::uint8_t> rgba, int side, int target);

// A pointer from a square RGBA picture of `side` pixels a side, its hot spot at
// (hot_x, hot_y); null when the picture is not such a square or the system
// refuses. The caller destroys it with DestroyCursor.
HCURSOR cursor_from_rgba(std::span<const std::uint8_t> rgba, int side, int hot_x, int hot_y);

}  // namespace marovela::platform::windows
