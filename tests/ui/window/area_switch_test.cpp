// Ctrl+Tab between the window's areas: a fixed order round the top bar, the main
// area and the status bar, the ring on a control of the area it arrives in, no
// list of windows, and a dim that fades in and out without further input.
#include "keyboard_fixture.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::testing {
namespace {

const std::vector<std::string> kAreas = {"##top-bar", "##central", "##status-bar"};

class AreaSwitchTest : public KeyboardTest {
protected:
    // Ctrl goes down, Tab (with Shift for back) goes down and up, Ctrl is held
    // for `held` more frames and released: the frames as the window loop feeds
    // them, one key event each.
    void ctrl_tab(bool back, int held = 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = true;
        io.KeyShift = back;
        frame();
        io.KeysDown[kTab] = true;
        frame();
        io.KeysDown[kTab] = false;
        frame();
        for (int i = 0; i < held; ++i) frame();
        io.KeyShift = false;
        frame();
        io.KeyCtrl = false;
        frame();
    }

    // The name of the area whose window has the keyboard, or "" for none.
    static std::string area() {
        const ImGuiWindow* window = GImGui->NavWindow;
        return window != nullptr ? window->RootWindow->Name : "";
    }

    // Whether the control with the ring lies in that area's window.
    ::testing::AssertionResult ring_in(const std::string& name) const {
        const ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
        if (window == nullptr) return ::testing::AssertionFailure() << "no window " << name;
        for (const ui::AccessRecord& record : ui::access_records()) {
            if (!record.focused) continue;
            const ImRect rect = window->Rect();
            if (rect.Contains(ImRect(record.min, record.max))) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the ring is on " << record.label << ", outside " << name;
        }
        return ::testing::AssertionFailure() << "no ring in " << name;
    }

    void expect_round(bool back) {
        const int step = back ? -1 : +1;
        std::string at = area();
        std::vector<std::string> visited;
        for (int press = 0; press < 3; ++press) {
            ctrl_tab(back);
            frame();  // the ring is drawn where the keyboard landed
            const auto from = std::find(kAreas.begin(), kAreas.end(), at);
            if (from != kAreas.end()) {
                const auto index = static_cast<int>(from - kAreas.begin());
                EXPECT_EQ(area(), kAreas[static_cast<std::size_t>((index + step + 3) % 3)]) << "from " << at;
            }
            EXPECT_TRUE(ring_in(area()));
            at = area();
            visited.push_back(at);
        }
        std::sort(visited.begin(), visited.end());
        std::vector<std::string> all = kAreas;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(visited, all);
    }

    // Frames for as long as the pass asks for the next at once; at most `limit`.
    int frames_while_asked(int limit = 400) {
        int frames = 0;
        while (repaint_after == 0.0 && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
};

// From a fresh start, three presses visit the three areas, each the one after
// (or before) the last in the fixed order, with the ring on one of its controls.
TEST_F(AreaSwitchTest, CtrlTabGoesRoundTheAreasInTheirOrderEachArrivingWithItsRing) {
    settle();
    expect_round(/*back=*/false);
}

TEST_F(AreaSwitchTest, CtrlShiftTabGoesRoundTheOtherWay) {
    settle();
    expect_round(/*back=*/true);
}

// Back into the main area, whose list the wheel scrolled while the keyboard was
// in the status bar, Ctrl+Tab arrives on the control last used there, which
// went out of view: it scrolls into view with its ring.
TEST_F(AreaSwitchTest, CtrlTabIntoAScrolledPartScrollsItsLastControlIntoView) {
    resize(ImVec2(900, 560));
    every_app_installable();
    settle();
    for (int press = 0; press < 3 && area() != "##central"; ++press) ctrl_tab(false);
    ASSERT_EQ(area(), "##central");
    for (int i = 0; i < 8 && (focused_record() == nullptr || focused_record()->label != "Install"); ++i) press(kDown);
    ASSERT_EQ(focused(), "Install");
    const ImGuiID held = GImGui->NavId;
    ctrl_tab(false);
    ASSERT_EQ(area(), "##status-bar");
    ImGuiWindow* list = nullptr;
    for (ImGuiWindow* window : GImGui->Windows)
        if (window->WasActive && std::string_view(window->Name).find("##app-list") != std::string_view::npos)
            list = window;
    ASSERT_NE(list, nullptr);
    ImGui::SetScrollY(list, list->ScrollMax.y);
    for (int i = 0; i < 3; ++i) frame();
    ctrl_tab(true);
    frame();
    ASSERT_EQ(area(), "##central");
    const ui::AccessRecord* ring = focused_record();
    ASSERT_NE(ring, nullptr) << "no ring";
    EXPECT_TRUE(GImGui->NavWindow->InnerClipRect.Contains(ImRect(ring->min, ring->max)))
        << ring->label << " is out of view";
    EXPECT_EQ(GImGui->NavId, held) << ring->label;
}

// The top bar takes the keyboard on its settings button, not on the window's
// close button beside it, and Enter there opens the settings.
TEST_F(AreaSwitchTest, TheTopBarTakesTheKeyboardOnItsSettingsButton) {
    settle();
    for (int press = 0; press < 3 && area() != "##top-bar"; ++press) ctrl_tab(false);
    ASSERT_EQ(area(), "##top-bar");
    frame();
    EXPECT_EQ(focused(), "Settings");
    press(kEnter);
    ASSERT_TRUE(app->dialog.has_value());
    EXPECT_TRUE(std::holds_alternative<ui::dialogs::Settings>(*app->dialog));
}

// Where the system draws the caption, the settings button stands in the window's
// corner: the tooltip of the button reached by keyboard lies wholly inside the
// window in every frame it shows, its first included, since the window may rest
// on any of them.
TEST_F(AreaSwitchTest, TheSettingsTooltipReachedByKeyboardStaysInsideTheWindow) {
    host.kind = ui::DesktopKind::Other;
    settle();
    for (int press = 0; press < 3 && area() != "##top-bar"; ++press) ctrl_tab(false);
    ASSERT_EQ(area(), "##top-bar");
    const float width = ImGui::GetIO().DisplaySize.x;
    int shown = 0;
    for (int i = 0; i < 6; ++i) {
        frame();
        const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
        if (tooltip == nullptr || !tooltip->Active || tooltip->Hidden) continue;
        ++shown;
        EXPECT_GE(tooltip->Pos.x, 0) << "frame " << i;
        EXPECT_LE(tooltip->Pos.x + tooltip->Size.x, width) << "frame " << i;
    }
    EXPECT_GT(shown, 0);
    EXPECT_EQ(focused(), "Settings");
}

// Held for a second, the switch dims the window behind the area it stands on but
// lists no windows; released, the dim fades out with no input, the frames asked
// for by the pass alone, and then the pass sleeps.
TEST_F(AreaSwitchTest, TheDimFadesInAndOutWithoutInputAndNoListShows) {
    settle();
    ASSERT_EQ(repaint_after, std::nullopt);
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = true;
    frame();
    io.KeysDown[kTab] = true;
    frame();
    io.KeysDown[kTab] = false;
    // Held with no input: the switch keeps asking for frames while its dim comes in.
    frame();
    const int fading_in = frames_while_asked();
    EXPECT_LT(fading_in, 400);
    EXPECT_EQ(GImGui->DimBgRatio, 1.0f);
    EXPECT_NE(GImGui->NavWindowingTarget, nullptr);
    const ImGuiWindow* list = ImGui::FindWindowByName("###NavWindowingList");
    EXPECT_TRUE(list == nullptr || !list->Active) << "the toolkit's list of windows shows";
    EXPECT_EQ(repaint_after, std::nullopt) << "a full dim held still asks for frames";

    io.KeyCtrl = false;
    frame();
    EXPECT_EQ(GImGui->NavWindowingTarget, nullptr);
    const int fading_out = frames_while_asked();
    EXPECT_LT(fading_out, 400);
    EXPECT_EQ(GImGui->DimBgRatio, 0.0f);
    EXPECT_EQ(GImGui->NavWindowingTargetAnim, nullptr);
    EXPECT_EQ(repaint_after, std::nullopt);
}

// A dialog opened by keyboard while the dim still fades out (here the settings,
// by Enter on the button the switch landed on, 50 ms after Ctrl went up, Ctrl
// held long enough for the dim to show) holds the dim full as its own backdrop:
// the pass asks for frames only until the switch's outline has faded, and then
// sleeps with the dialog open.
TEST_F(AreaSwitchTest, ADialogOpenedWhileTheDimFadesOutLetsThePassSleep) {
    settle();
    for (int press = 0; press < 3 && area() != "##top-bar"; ++press) ctrl_tab(false, /*held=*/30);
    ASSERT_EQ(area(), "##top-bar");
    ASSERT_EQ(ImGui::GetIO().DeltaTime, 1.0f / 60);
    for (int i = 0; i < 2; ++i) frame();  // with the release's frame, 50 ms
    ASSERT_NE(GImGui->NavWindowingTargetAnim, nullptr) << "the dim has already gone";
    press(kEnter);
    ASSERT_TRUE(app->dialog.has_value());
    EXPECT_LT(frames_while_asked(), 400);
    EXPECT_EQ(repaint_after, std::nullopt);
    EXPECT_TRUE(app->dialog.has_value());
}

}  // namespace
}  // namespace marovela::testing
