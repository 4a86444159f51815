// When the window loop runs its next pass, and a resize that settles without input.
#include "launcher/shell/next_pass.hpp"

#include "ui/window/main_window_fixture.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>


namespace marovela {
namespace {

TEST(NextPass, WaitingInputAFedPassAndANewLayoutRunAtOnceElseTheUiAnswerStands) {
    struct Case {
        const char* name;
        PassEnd end;
        std::optional<double> wait;
    };
    const Case cases[] = {
        {"nothing asked: sleep until input or a wake", {}, std::nullopt},
        {"the UI asks for a pass at once", {.repaint_after = 0.0}, 0.0},
        {"the UI asks for a pass within 50 ms", {.repaint_after = 0.05}, 0.05},
        {"the UI's 60 s tick", {.repaint_after = 60.0}, 60.0},
        {"a negative answer is at once", {.repaint_after = -1.0}, 0.0},
        {"events still wait", {.events_waiting = true}, 0.0},
        {"events wait though the UI asked for later", {.events_waiting = true, .repaint_after = 60.0}, 0.0},
        {"input fed: one more pass to settle hover and focus", {.fed_input = true}, 0.0},
        {"the layout changed", {.layout_changed = true}, 0.0},
        {"the layout changed though the UI asked for later", {.layout_changed = true, .repaint_after = 0.25}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(next_pass_wait(c.end), c.wait) << c.name;
}

TEST(NextPass, ALayoutCountsAsChangedOnTheFirstPassAndWhenSizeScaleOrFontsChange) {
    LayoutWatch watch;
    const PassLayout start{1120, 760, 1, 1, 1};
    EXPECT_TRUE(watch.changed(start, false)) << "the first pass";
    EXPECT_FALSE(watch.changed(start, false));
    PassLayout narrower = start;
    narrower.width = 824;
    EXPECT_TRUE(watch.changed(narrower, false));
    EXPECT_FALSE(watch.changed(narrower, false));
    PassLayout denser = narrower;
    denser.dpi_scale = 1.5f;
    denser.toolkit_scale = 1.5f;
    EXPECT_TRUE(watch.changed(denser, false)) << "the window moved to a denser monitor";
    EXPECT_TRUE(watch.changed(denser, true)) << "the fonts were rebuilt";
    EXPECT_FALSE(watch.changed(denser, false));
}

// The settings sheet fits itself to its content over its first passes and is
// centred with its size from the pass before, so its appearance and a resize
// settle only in later passes; the loop must run them without waiting for input.
class ResizeSettles : public testing::MainWindowTest {
protected:
    // Passes as the window loop runs them without input, until it would sleep.
    int run_until_asleep() {
        int passes = 0;
        std::optional<double> wait = 0.0;
        while (wait == 0.0 && passes < 100) {
            frame();
            PassEnd end;
            const ImVec2 display = ImGui::GetIO().DisplaySize;
            end.layout_changed =
                watch.changed(PassLayout{display.x, display.y, 1, 1, 1}, false) || toolkit_still_fitting();
            end.repaint_after = repaint_after;
            wait = next_pass_wait(end);
            ++passes;
        }
        return passes;
    }

    // The open modal's rectangle as the toolkit placed it in the last pass.
    static ImRect sheet() {
        const ImGuiContext& g = *GImGui;
        if (g.OpenPopupStack.empty() || g.OpenPopupStack.back().Window == nullptr)
            return ImRect();
        return g.OpenPopupStack.back().Window->Rect();
    }

    LayoutWatch watch;
};

TEST_F(ResizeSettles, TheSettingsSheetSettlesCentredWhenItAppearsAndAfterAResizeWithoutInput) {
    // The sheet is 64 narrower than the window, at most 1000 wide.
    app->dialog = ui::dialogs::Settings{};
    run_until_asleep();
    ASSERT_NEAR(sheet().Min.x, 60, 1) << "the sheet that just appeared has fitted itself and is centred";
    ASSERT_NEAR(sheet().Max.x, 1060, 1);

    struct Case {
        ImVec2 window;
        float left;
    };
    const Case cases[] = {{{824, 760}, 32}, {{1000, 560}, 32}, {{1300, 800}, 150}, {{760, 520}, 32}};
    for (const Case& c : cases) {
        resize(c.window);
        EXPECT_GE(run_until_asleep(), 2) << c.window.x << " x " << c.window.y;
        EXPECT_NEAR(sheet().Min.x, c.left, 1) << c.window.x << " x " << c.window.y;
        EXPECT_NEAR(sheet().Max.x, c.window.x - c.left, 1) << c.window.x << " x " << c.window.y;
        EXPECT_NEAR((sheet().Min.y + sheet().Max.y) / 2, c.window.y / 2, 1) << c.window.x << " x " << c.window.y;
    }
}

}  // namespace
}  // namespace marovela
