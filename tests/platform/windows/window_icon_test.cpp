// The Windows icons made from the launcher's RGBA pictures: the pixels an icon
// holds, and the icons the window answers WM_GETICON with.
#include "platform/window_frame.hpp"
#include "platform/windows/icon_handle.hpp"
#include "support/real_window.hpp"

#include <windows.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <vector>

namespace marovela::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The icon's colour bitmap as B, G, R, A rows top to bottom, and its side.
Bytes icon_pixels(HICON icon, int& side) {
    ICONINFO info{};
    // On failure the result is empty and `side` keeps the caller's value, so callers start it at
    // 0.
    if (!GetIconInfo(icon, &info))
        return {};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
    side = bitmap.bmWidth;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = bitmap.bmWidth;
    // A negative height asks GetDIBits for the top row first; a positive one would give the bottom
    // row first.
    format.bmiHeader.biHeight = -bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so 2 x 2 pixels take exactly 16 bytes.
    Bytes out(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight * 4);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, bitmap.bmHeight, out.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // GetIconInfo makes copies of both bitmaps for its caller, who must delete them; the icon
    // itself stays untouched.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return out;
}

TEST(WindowsIcon, HoldsThePictureAsStraightAlphaBgraTopRowFirst) {
    // 2 x 2: red, half-transparent green / blue, transparent.
    const Bytes rgba = {255, 0, 0, 255, 0, 200, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0};
    HICON icon = windows::icon_from_rgba(rgba, 2, 2);
    ASSERT_NE(icon, nullptr);
    int side = 0;
    // Red and blue swap places in each pixel. The half-transparent green stays 200; multiplied by
    // its alpha of 128 it would be about 100.
    EXPECT_EQ(icon_pixels(icon, side), (Bytes{0, 0, 255, 255, 0, 200, 0, 128, 255, 0, 0, 255, 0, 0, 0, 0}));
    EXPECT_EQ(side, 2);
    DestroyIcon(icon);
}

TEST(WindowsIcon, IsDrawnAtTheSizeAskedAndRefusesAWrongPicture) {
    Bytes rgba;
    for (int i = 0; i < 64 * 64; ++i)
        rgba.insert(rgba.end(), {10, 20, 30, 255});
    // With one colour throughout, scaling 64 down to 16 leaves every pixel the same, so checking
    // the first is enough.
    HICON icon = windows::icon_from_rgba(rgba, 64, 16);
    ASSERT_NE(icon, nullptr);
    int side = 0;
    const Bytes pixels = icon_pixels(icon, side);
    EXPECT_EQ(side, 16);
    ASSERT_EQ(pixels.size(), 16u * 16u * 4u);
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{30, 20, 10, 255}));
    DestroyIcon(icon);

    // 63 x 63 x 4 is 15876 bytes, but the picture holds 16384.
    EXPECT_EQ(windows::icon_from_rgba(rgba, 63, 16), nullptr) << "the bytes are not a 63 x 63 square";
    EXPECT_EQ(windows::icon_from_rgba(rgba, 64, 0), nullptr);
}

TEST(WindowsIcon, TheWindowAnswersWithItsSmallAndBigIcons) {
    FrameOptions options;
    options.title = "icon test";
    options.visible = false;
    for (int i = 0; i < 256 * 256; ++i)
        options.icon_rgba.insert(options.icon_rgba.end(), {121, 84, 214, 255});
    options.icon_size = 256;
    // The frame's renderer works in the toolkit's current context.
    ImGuiContext* context = ImGui::CreateContext();
    // Declared before the frame, so it is destroyed after it, also when a failed assertion leaves
    // the test early.
    struct Destroy {
        ImGuiContext* context;
        ~Destroy() { ImGui::DestroyContext(context); }
    } destroy{context};
    auto frame = open_window_frame(options);
    if (!frame)
        MAROVELA_NO_WINDOW("no window here: " << frame.error());
    HWND window = FindWindowW(nullptr, L"icon test");
    ASSERT_NE(window, nullptr);
    for (const WPARAM kind : {ICON_SMALL, ICON_BIG}) {
        // This handle still belongs to the window, so unlike the icons made above it is not
        // destroyed here.
        auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, kind, 0));
        ASSERT_NE(icon, nullptr) << kind;
        int side = 0;
        const Bytes pixels = icon_pixels(icon, side);
        // The expected side comes from the system, since the small and big icon sizes can differ
        // between machines.
        EXPECT_EQ(side, GetSystemMetrics(kind == ICON_SMALL ? SM_CXSMICON : SM_CXICON)) << kind;
        ASSERT_GE(pixels.size(), 4u);
        EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{214, 84, 121, 255})) << kind;
    }
    // Lets the frame go while the ImGui context its renderer uses still exists.
    frame->reset();
}

}  // namespace
}  // namespace marovela::platform
