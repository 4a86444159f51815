/*
 * Turns a square RGBA picture into a Windows icon or pointer handle. Both public functions go
 * through one helper, which checks and scales the picture, reorders its bytes to BGRA, copies them
 * into a bitmap and has the system build the handle from it.
 */
#include "platform/windows/icon_handle.hpp"

#include "platform/icon_pixels.hpp"

#include <algorithm>
#include <vector>

namespace marovela::platform::windows {

namespace {

// A 32-bit DIB with straight alpha and an unused mask, as an icon or (with its
// hot spot) a pointer.
HICON from_rgba(std::span<const std::uint8_t> rgba, int side, int target, BOOL icon_kind, int hot_x, int hot_y) {
    if (target <= 0 || !is_square_rgba(rgba, side))
        return nullptr;
    const std::vector<std::uint8_t> bgra = rgba_to_bgra(scale_square_rgba(rgba, side, target));
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = target;
    header.bV5Height = -target;  // rows top to bottom
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC dc = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, dc);
    if (colour == nullptr)
        return nullptr;
    // The bitmap holds target * target * 4 bytes, 1024 for a side of 16. Rows of 32-bit pixels
    // need no padding, so one flat copy fills it.
    std::copy(bgra.begin(), bgra.end(), static_cast<std::uint8_t*>(bits));
    HBITMAP mask = CreateBitmap(target, target, 1, 1, nullptr);
    ICONINFO info{icon_kind, static_cast<DWORD>(hot_x), static_cast<DWORD>(hot_y), mask, colour};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so these are deleted whether or not it succeeded.
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

}  // namespace

HICON icon_from_rgba(std::span<const std::uint8_t> rgba, int side, int target) {
    return from_rgba(rgba, side, target, TRUE, 0, 0);
}

// The target equals the side, so the hot spot stays in the picture's own pixels.
HCURSOR cursor_from_rgba(std::span<const std::uint8_t> rgba, int side, int hot_x, int hot_y) {
    return from_rgba(rgba, side, side, FALSE, hot_x, hot_y);
}

}  // namespace marovela::platform::windows
