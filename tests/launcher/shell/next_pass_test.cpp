// When the window loop runs its next pass: the decision table, and the real window
// run pass by pass as the loop runs it, on a fake clock, until it rests.
#include "launcher/shell/next_pass.hpp"

#include "ui/list/list_catalogue.hpp"
#include "ui/window/main_window_fixture.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>
#include <string>

namespace marovela {
namespace {

TEST(NextPass, WaitingInputAFedPassAndANewLayoutRunAtOnceElseTheUiAnswerStands) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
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
        {"an answer that is not a number is none", {.repaint_after = kNaN}, std::nullopt},
        {"events still wait", {.events_waiting = true}, 0.0},
        {"events wait though the UI asked for later", {.events_waiting = true, .repaint_after = 60.0}, 0.0},
        {"input fed: one more pass to settle hover and focus", {.fed_input = true}, 0.0},
        {"the layout changed", {.layout_changed = true}, 0.0},
        {"the layout changed though the UI asked for later", {.layout_changed = true, .repaint_after = 0.25}, 0.0},
        {"minimised: nothing drawn, the tick's timer stands", {.drawn = false, .repaint_after = 60.0}, 60.0},
        {"minimised: an at-once request waits to be shown", {.drawn = false, .repaint_after = 0.0}, std::nullopt},
        {"minimised: fed input draws nothing more", {.drawn = false, .fed_input = true}, std::nullopt},
        {"minimised: events still wait", {.drawn = false, .events_waiting = true}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(next_pass_wait(c.end), c.wait) << c.name;
}

TEST(NextPass, OnlyAShownWindowWithADrawingAreaDraws) {
    EXPECT_TRUE(pass_draws(true, 1120, 760));
    EXPECT_FALSE(pass_draws(true, 0, 0)) << "minimised";
    EXPECT_FALSE(pass_draws(true, 1120, 0));
    EXPECT_FALSE(pass_draws(false, 1120, 760)) << "hidden in the tray";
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

// The time between two passes that run at once: one frame of a 60 Hz screen.
constexpr double kFrameSeconds = 1.0 / 60;

// The main window driven as the window loop drives it, without the frame: each
// pass draws only into a drawing area, the layout and the UI's answer decide the
// next, and the toolkit's clock advances by the time between drawn passes.
class LoopPasses : public testing::MainWindowTest {
protected:
    explicit LoopPasses(ImVec2 display = testing::kDefaultWindow) : MainWindowTest(display), area(display) {}

    // One pass, `elapsed` seconds after the one before; answers its wait.
    std::optional<double> pass(double elapsed) {
        since_frame += elapsed;
        PassEnd end;
        end.drawn = pass_draws(true, area.x, area.y);
        if (end.drawn) {
            ImGuiIO& io = ImGui::GetIO();
            io.DisplaySize = area;
            io.DeltaTime = static_cast<float>(std::max(since_frame, 1e-4));
            since_frame = 0;
            frame(pointer, held);
            ++frames;
            end.layout_changed = layout_unsettled(watch, PassLayout{area.x, area.y, 1, 1, 1}, false);
            end.repaint_after = repaint_after;
        }
        return next_pass_wait(end);
    }

    struct Rest {
        int passes = 0;                // passes run at once, the first included
        std::optional<double> wait;    // what the loop then waits for: none is asleep
    };

    // Passes without input while the loop runs them at once, up to `limit`.
    Rest run_until_rest(int limit = 200) {
        Rest rest{1, pass(kFrameSeconds)};
        while (rest.wait == 0.0 && rest.passes < limit) {
            rest.wait = pass(kFrameSeconds);
            ++rest.passes;
        }
        return rest;
    }

    // The open modal's rectangle as the toolkit placed it in the last pass.
    static ImRect sheet() {
        const ImGuiContext& g = *GImGui;
        if (g.OpenPopupStack.empty() || g.OpenPopupStack.back().Window == nullptr)
            return ImRect();
        return g.OpenPopupStack.back().Window->Rect();
    }

    ImVec2 area;  // the drawing area as the frame reports it, in points
    ImVec2 pointer{-1000, -1000};
    bool held = false;  // the left button
    double since_frame = 0;
    int frames = 0;
    LayoutWatch watch;
};

// The settings sheet fits itself to its content over its first passes and is
// centred with its size from the pass before, so its appearance and a resize
// settle only in later passes; the loop must run them without input, then sleep.
TEST_F(LoopPasses, TheSettingsSheetSettlesCentredWhenItAppearsAndAfterAResizeThenTheLoopSleeps) {
    // The sheet is 64 narrower than the window, at most 1000 wide.
    app->dialog = ui::dialogs::Settings{};
    Rest rest = run_until_rest();
    ASSERT_EQ(rest.wait, std::nullopt) << "asleep after " << rest.passes << " passes";
    ASSERT_NEAR(sheet().Min.x, 60, 1) << "the sheet that just appeared has fitted itself and is centred";
    ASSERT_NEAR(sheet().Max.x, 1060, 1);

    struct Case {
        ImVec2 window;
        float left;
    };
    const Case cases[] = {{{824, 760}, 32}, {{1000, 560}, 32}, {{1300, 800}, 150}, {{760, 520}, 32}};
    for (const Case& c : cases) {
        const std::string size = std::to_string(int(c.window.x)) + " x " + std::to_string(int(c.window.y));
        area = c.window;
        rest = run_until_rest();
        EXPECT_GE(rest.passes, 2) << size;
        EXPECT_EQ(rest.wait, std::nullopt) << size << ": asleep, not cut off after " << rest.passes << " passes";
        EXPECT_NEAR(sheet().Min.x, c.left, 1) << size;
        EXPECT_NEAR(sheet().Max.x, c.window.x - c.left, 1) << size;
        EXPECT_NEAR((sheet().Min.y + sheet().Max.y) / 2, c.window.y / 2, 1) << size;
    }
}

// A feed check keeps the toolbar's spinner asking for frames at once; minimised,
// the window shows nothing, so nothing may be drawn and the loop must sleep until
// it is shown again, which then draws at once.
TEST_F(LoopPasses, AMinimisedWindowDrawsNothingAndSleepsThoughSomethingMoves) {
    app->check_running = true;
    EXPECT_EQ(run_until_rest(20).passes, 20) << "the spinner turns while the window is shown";
    const int drawn = frames;
    area = ImVec2(0, 0);
    const Rest rest = run_until_rest();
    EXPECT_LE(rest.passes, 2);
    EXPECT_EQ(rest.wait, std::nullopt);
    EXPECT_EQ(frames, drawn) << "a minimised window draws no frame";

    area = testing::kDefaultWindow;
    EXPECT_EQ(pass(30.0), 0.0) << "shown again, the spinner goes on at once";
    EXPECT_EQ(frames, drawn + 1);
}

// At rest the loop sleeps within a few passes, whatever the pointer rests on and
// however little room the zoom leaves.
TEST_F(LoopPasses, AStillWindowSleepsWithThePointerRestingInsideIt) {
    testing::use_list_catalogue(*app);  // the card grid; the built-in catalogue shows the range view
    settle();
    const ui::AccessRecord* card = find("Marovela Piano details");
    ASSERT_NE(card, nullptr);
    // The pointer came to rest on a card; no move follows, since the frame drops a
    // move to the position already known, so no pass is fed input.
    pointer = centre(*card);
    const Rest rest = run_until_rest();
    EXPECT_EQ(rest.wait, std::nullopt) << "still awake after " << rest.passes << " passes";
    EXPECT_EQ(pass(0), std::nullopt) << "a pass without input leaves it asleep";
}

// Zoomed to 5.0 in a 720 x 500 window, the window is 144 x 100 points: the list's
// child windows lie outside their parents' clip rectangles, and the toolkit hides
// them in every frame. That hiding is no sizing; the loop must not spin on it.
class ZoomedLoopPasses : public LoopPasses {
protected:
    ZoomedLoopPasses() : LoopPasses(ImVec2(720 / 5.0f, 500 / 5.0f)) {}
};

TEST_F(ZoomedLoopPasses, AWindowZoomedToFiveAtItsSmallestSleeps) {
    settle();
    bool clipped_child = false;
    for (const ImGuiWindow* window : GImGui->Windows)
        clipped_child = clipped_child || (window->Active && (window->Flags & ImGuiWindowFlags_ChildWindow) != 0 &&
                                          window->HiddenFramesCanSkipItems > 0);
    ASSERT_TRUE(clipped_child) << "the case needs a child that the toolkit hides for its clipping";
    const Rest rest = run_until_rest();
    EXPECT_LE(rest.passes, 3);
    EXPECT_EQ(rest.wait, std::nullopt);
}

// The toolkit fades a modal's backdrop in by the frame's time; with the pointer
// still, the passes must go on until the dim is full, and then stop.
TEST_F(LoopPasses, AModalsBackdropDimsFullyWithoutInputThenTheLoopSleeps) {
    settle();
    app->dialog = ui::dialogs::Uninstall{"marovela-piano"};
    const Rest rest = run_until_rest();
    ASSERT_NE(ImGui::GetTopMostPopupModal(), nullptr);
    EXPECT_EQ(GImGui->DimBgRatio, 1.0f) << "the backdrop is fully dimmed";
    EXPECT_EQ(rest.wait, std::nullopt) << "and the loop sleeps";
}

// A click on a dialog's backdrop closes it, and the rest of the click is kept
// from what lay under the dialog until the button is up. Held 2 s, the press
// draws its own frame and the one after the input, and then the loop sleeps
// until the release, which is input again.
TEST_F(LoopPasses, ABackdropPressHeldTwoSecondsDrawsOnlyAFewFrames) {
    settle();
    app->dialog = ui::dialogs::Uninstall{"marovela-piano"};
    ASSERT_EQ(run_until_rest().wait, std::nullopt);
    ASSERT_NE(ImGui::GetTopMostPopupModal(), nullptr);
    pointer = ImVec2(30, 300);  // beside the dialog
    ASSERT_EQ(pass(1.0), std::nullopt);
    const int before = frames;

    held = true;
    // The press is input: the loop runs the pass after it at once.
    (void)pass(kFrameSeconds);
    EXPECT_FALSE(app->dialog.has_value()) << "the backdrop closes the dialog";
    std::optional<double> wait = 0.0;
    for (double clock = 0; wait && clock < 2.0 && frames - before < 50;) {
        const double step = std::max(*wait, kFrameSeconds);
        clock += step;
        wait = pass(step);
    }
    EXPECT_LE(frames - before, 3) << "frames drawn while the button was held";
    EXPECT_EQ(wait, std::nullopt) << "the loop sleeps until the release";

    held = false;
    std::optional<double> after_release = pass(2.0);  // the release, 2 s after the press
    const Rest rest = after_release == 0.0 ? run_until_rest() : Rest{1, after_release};
    EXPECT_EQ(rest.wait, std::nullopt) << "once the button is up and the double-click time over, the loop rests";
    EXPECT_FALSE(app->swallow_click_since.has_value()) << "the shield is gone";
}

// The toolkit's caret is lit for 0.8 s of every 1.2 s of the field's own clock.
bool caret_lit() {
    const float clock = GImGui->InputTextState.CursorAnim;
    return clock <= 0 || std::fmod(clock, 1.2f) <= 0.8f;
}

// With the search field focused and nothing else moving, the loop wakes only when
// the caret turns on or off, and every wake turns it.
TEST_F(LoopPasses, AFocusedFieldWakesTheLoopOnlyAtTheCaretsBlinkEdges) {
    settle();
    const ui::AccessRecord* square = find("Check for updates");
    ASSERT_NE(square, nullptr);
    pointer = ImVec2(testing::kDefaultWindow.x - 20 - 100, (square->min.y + square->max.y) / 2);
    click_at(pointer);
    ASSERT_NE(GImGui->ActiveId, 0u);
    ASSERT_EQ(GImGui->InputTextState.ID, GImGui->ActiveId) << "the search field is active";

    Rest rest = run_until_rest();
    ASSERT_TRUE(rest.wait.has_value()) << "the loop must wake for the caret";
    int wakes = 0, lit = 0, dark = 0;
    for (double clock = 0; clock < 10 && rest.wait;) {
        const bool before = caret_lit();
        clock += *rest.wait;
        rest.wait = pass(*rest.wait);
        ++wakes;
        EXPECT_NE(caret_lit(), before) << "wake " << wakes << " turned the caret";
        (caret_lit() ? lit : dark)++;
        ASSERT_TRUE(rest.wait.has_value()) << "the caret froze after " << wakes << " wakes";
        EXPECT_GT(*rest.wait, 0.3) << "no pass at once in between";
        EXPECT_LT(*rest.wait, 0.81);
    }
    // Two edges in every 1.2 s.
    EXPECT_GE(wakes, 15);
    EXPECT_LE(wakes, 17);
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);
}

}  // namespace
}  // namespace marovela
