// The frame's repaint answer: the soonest request wins, a take leaves none, each
// toolkit context keeps its own, and the toolkit's own motion asks for its frames:
// a window it measures, a modal's backdrop fading in, the caret's blink.
#include "ui/kit/repaint.hpp"

#include "ui/kit/imgui_harness.hpp"
#include "ui/kit/widget_core.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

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
        {std::nullopt, std::numeric_limits<double>::quiet_NaN(), std::nullopt},  // a bad value is no request
        {1.0, std::numeric_limits<double>::quiet_NaN(), 1.0},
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

// A child that lies outside its parent's clip rectangle is hidden by the toolkit in
// every frame; a zoomed window is full of them. Only a top-level window that is
// being measured or fitted asks for frames, and only while it is.
TEST(Repaint, AChildHiddenByItsParentsClipAsksNothingANewFittingWindowAsksUntilFitted) {
    testing::ImGuiHarness harness(ThemeChoice::Dark, ImVec2(144, 100));
    const auto clipped_child = [] {
        ImGui::SetCursorPos(ImVec2(4, 400));
        ImGui::BeginChild("clipped", ImVec2(120, 80));
        ImGui::TextUnformatted("Marovela Piano");
        ImGui::EndChild();
    };
    for (int i = 0; i < 3; ++i) harness.frame(clipped_child);
    const ImGuiWindow* child = nullptr;
    for (const ImGuiWindow* window : GImGui->Windows)
        if ((window->Flags & ImGuiWindowFlags_ChildWindow) != 0) child = window;
    ASSERT_NE(child, nullptr);
    ASSERT_GT(child->HiddenFramesCanSkipItems, 0) << "the toolkit hides the clipped child";
    EXPECT_FALSE(toolkit_still_sizing());
    EXPECT_EQ(take_frame_repaint(), std::nullopt);

    std::vector<bool> asked;
    for (int i = 0; i < 4; ++i) {
        harness.frame([&] {
            clipped_child();
            ImGui::Begin("fits itself", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
            ImGui::TextUnformatted("Uninstall Marovela Piano?");
            ImGui::End();
        });
        asked.push_back(take_frame_repaint() == 0.0);
    }
    EXPECT_EQ(asked, (std::vector<bool>{true, false, false, false}));
}

TEST(Repaint, AModalsBackdropAsksForFramesUntilItIsFullyDimmed) {
    testing::ImGuiHarness harness;
    const auto modal = [] {
        if (!ImGui::IsPopupOpen("modal")) ImGui::OpenPopup("modal");
        if (ImGui::BeginPopupModal("modal", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
            ImGui::TextUnformatted("Release notes");
            ImGui::EndPopup();
        }
    };
    harness.frame(modal);
    int frames = 1;
    while (take_frame_repaint() == 0.0 && frames < 100) {
        harness.frame(modal);
        ++frames;
    }
    EXPECT_EQ(GImGui->DimBgRatio, 1.0f) << "still frames come only once the dim is full";
    // The toolkit raises the dim by 6 per second of frames: 10 frames at 60 Hz.
    EXPECT_LE(frames, 14);
    harness.frame(modal);
    EXPECT_EQ(take_frame_repaint(), std::nullopt);
}

TEST(Repaint, AnActiveTextFieldAsksForTheFrameAtTheCaretsNextBlinkEdgeUnlessTheCaretIsSteady) {
    testing::ImGuiHarness harness;
    std::string text = "piano";
    const auto field = [&] {
        ImGui::SetNextItemWidth(200);
        ImGui::InputText("##search", text.data(), text.size() + 1);
    };
    const auto lit = [] {
        const float clock = GImGui->InputTextState.CursorAnim;
        return clock <= 0 || std::fmod(clock, 1.2f) <= 0.8f;
    };
    harness.frame(field);
    EXPECT_EQ(take_frame_repaint(), std::nullopt) << "an inactive field asks nothing";
    harness.click(
        [&] {
            field();
            return false;
        },
        ImVec2(40, 14));
    ASSERT_EQ(GImGui->InputTextState.ID, GImGui->ActiveId) << "the field is active";
    for (int edge = 0; edge < 6; ++edge) {
        const bool before = lit();
        const std::optional<double> wait = take_frame_repaint();
        ASSERT_TRUE(wait.has_value()) << "edge " << edge;
        ASSERT_GT(*wait, 0) << "edge " << edge;
        ASSERT_LE(*wait, 1.2) << "edge " << edge;
        ImGui::GetIO().DeltaTime = static_cast<float>(*wait);
        harness.frame(field);
        EXPECT_NE(lit(), before) << "edge " << edge;
    }
    ImGui::GetIO().ConfigInputTextCursorBlink = false;
    harness.frame(field);
    EXPECT_EQ(take_frame_repaint(), std::nullopt) << "a steady caret asks nothing";
}

}  // namespace
}  // namespace marovela::ui
