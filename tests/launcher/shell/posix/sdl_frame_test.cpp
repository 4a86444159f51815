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
#include <string>
#include <vector>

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

// The frame's events as short words, for comparing whole sequences.
std::vector<std::string> describe_events(const std::vector<platform::FrameEvent>& events) {
    namespace fe = platform::frame_event;
    std::vector<std::string> words;
    for (const platform::FrameEvent& event : events) {
        if (const auto* b = std::get_if<fe::PointerButton>(&event))
            words.push_back((b->down ? "down" : "up") + std::to_string(b->button));
        else if (const auto* k = std::get_if<fe::Key>(&event))
            words.push_back("key" + std::to_string(k->key) + (k->down ? "+" : "-"));
        else if (std::holds_alternative<fe::PointerLeft>(event))
            words.emplace_back("left");
        else if (const auto* f = std::get_if<fe::Focus>(&event))
            words.emplace_back(f->focused ? "focus+" : "focus-");
    }
    return words;
}

SDL_Event button_event(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

SDL_Event shift_released() {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = SDLK_LSHIFT;
    event.key.keysym.mod = KMOD_NONE;
    return event;
}

SDL_Event focus_lost() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return event;
}

// SDL tells of a focus loss after releasing the keys itself, but leaves a held
// button down and reports its release later, wherever the pointer then is. The
// frame cancels the press as every frame does: the pointer leaves and the button
// comes up before the focus goes, and SDL's own release is dropped.
TEST_F(SdlFrame, AFocusLossWithAButtonHeldCancelsThePress) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> sdl;
        std::vector<std::string> frame;
    };
    const Case cases[] = {
        {"a press held as the focus goes",
         {button_event(true), shift_released(), focus_lost(), button_event(false)},
         {"down0", "key17-", "left", "up0", "focus-"}},
        {"a click, then the focus goes", {button_event(true), button_event(false), focus_lost()},
         {"down0", "up0", "focus-"}},
    };
    for (const Case& c : cases) {
        (void)frame->wait_events(0);
        for (SDL_Event event : c.sdl)
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        EXPECT_EQ(describe_events(frame->wait_events(0)), c.frame) << c.name;
    }
}

}  // namespace
}  // namespace marovela
