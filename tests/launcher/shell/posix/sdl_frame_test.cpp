// The Linux frame over a real X display: the pointer shape a frame asks for is
// the cursor SDL shows, made once per shape. Without a display (a plain test
// run) it skips itself; ctest runs the suite again under a virtual X server.
#include "platform/window_frame.hpp"
#include "support/real_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <memory>

namespace marovela {
namespace {

using platform::PointerShape;

class SdlFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // Without an X display SDL falls back to its offscreen driver, whose GL
        // stack leaks on its own and has no pointer anyway.
        if (std::getenv("DISPLAY") == nullptr)
            MAROVELA_NO_WINDOW("no X display here");
        platform::FrameOptions options;
        options.title = "sdl frame test";
        options.visible = false;
        auto opened = platform::open_window_frame(options);
        if (!opened)
            MAROVELA_NO_WINDOW("no display here: " << opened.error());
        frame = std::move(*opened);
    }
    void TearDown() override {
        frame.reset();
        ImGui::DestroyContext(context);
    }

    ImGuiContext* context = ImGui::CreateContext();
    std::unique_ptr<platform::WindowFrame> frame;
};

TEST_F(SdlFrame, EachPointerShapeShowsACursorOfItsOwnKeptForTheNextTime) {
    // SDL's stand-in drivers for a machine without a display have no pointer.
    if (SDL_GetCursor() == nullptr)
        MAROVELA_NO_WINDOW("no pointer with the video driver " << SDL_GetCurrentVideoDriver());
    SDL_Cursor* const system_default = SDL_GetCursor();
    const PointerShape shapes[] = {PointerShape::Arrow,     PointerShape::TextBeam,   PointerShape::Hand,
                                   PointerShape::ResizeAll, PointerShape::ResizeNS,   PointerShape::ResizeEW,
                                   PointerShape::ResizeNESW, PointerShape::ResizeNWSE, PointerShape::NotAllowed,
                                   PointerShape::ZoomIn};
    std::vector<SDL_Cursor*> shown;
    for (PointerShape shape : shapes) {
        frame->set_pointer_shape(shape);
        SDL_Cursor* cursor = SDL_GetCursor();
        ASSERT_NE(cursor, nullptr);
        EXPECT_NE(cursor, system_default) << static_cast<int>(shape);
        for (SDL_Cursor* other : shown)
            EXPECT_NE(cursor, other) << "shape " << static_cast<int>(shape) << " looks like another";
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
        shown.push_back(cursor);
    }
    frame->set_pointer_shape(PointerShape::Hand);
    EXPECT_EQ(SDL_GetCursor(), shown[2]) << "the hand made the first time is shown again";

    frame->set_pointer_shape(PointerShape::None);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    frame->set_pointer_shape(PointerShape::TextBeam);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "the pointer comes back after none";
    EXPECT_EQ(SDL_GetCursor(), shown[1]);
}

}  // namespace
}  // namespace marovela
