// The frame's repaint answer: the soonest request wins, a take leaves none, each
// toolkit context keeps its own, and a window the toolkit measures asks for the
// frame that shows it.
#include "ui/kit/repaint.hpp"

#include "ui/kit/imgui_harness.hpp"
#include "ui/kit/widget_core.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace marovela::ui {
namespace {

TEST(Repaint, TheSoonestRequestWins) {
    struct Case {
        std::optional<double> answer;
        double seconds;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {std::nullopt, 2.5, 2.5},
        {1.0, 2.5, 1.0},
        {2.5, 1.0, 1.0},
        {2.5, 0, 0.0},
        {std::nullopt, -3, 0.0},  // a time already past is at once
        {std::nullopt, std::numeric_limits<double>::quiet_NaN(), 0.0},
        {0.0, 60, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sooner_repaint(c.answer, c.seconds), c.expected) << c.seconds;
}

TEST(Repaint, ATakeAnswersTheFrameOnceAndEachContextKeepsItsOwn) {
    testing::ImGuiHarness first;
    ImGuiContext* const a = ImGui::GetCurrentContext();
    testing::ImGuiHarness second;
    ImGuiContext* const b = ImGui::GetCurrentContext();
    request_frame_after(3);
    request_frame_after(0.5);
    request_frame_after(7);
    ImGui::SetCurrentContext(a);
    EXPECT_EQ(take_frame_repaint(), std::nullopt);
    request_frame_after(9);
    ImGui::SetCurrentContext(b);
    EXPECT_EQ(take_frame_repaint(), 0.5);
    EXPECT_EQ(take_frame_repaint(), std::nullopt);
    ImGui::SetCurrentContext(a);
    EXPECT_EQ(take_frame_repaint(), 9.0);
}

TEST(Repaint, ADestroyedContextTakesItsRequestsAlong) {
    {
        testing::ImGuiHarness gone;
        request_frame_at_once();
    }
    // A new context may get the old one's address; it starts without requests.
    testing::ImGuiHarness fresh;
    EXPECT_EQ(take_frame_repaint(), std::nullopt);
}

// A tooltip is measured in its first frame and shows in the next, which must
// come without the pointer moving again.
TEST(Repaint, ANewTooltipAsksForTheFrameThatShowsIt) {
    testing::ImGuiHarness harness;
    const Response hovered{ImVec2(10, 10), ImVec2(60, 30), /*hovered=*/true};
    const auto tip = [&] { tooltip_on_hover(hovered, "Couldn't check for updates"); };
    harness.frame([] {});
    EXPECT_EQ(take_frame_repaint(), std::nullopt);
    harness.frame(tip);
    EXPECT_EQ(take_frame_repaint(), 0.0);
    harness.frame(tip);
    EXPECT_EQ(take_frame_repaint(), std::nullopt);
    harness.frame([] {});
    EXPECT_EQ(take_frame_repaint(), std::nullopt);
}

}  // namespace
}  // namespace marovela::ui
