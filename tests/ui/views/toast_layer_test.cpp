#include "ui/views/toast_layer.hpp"

#include "ui/kit/imgui_harness.hpp"
#include "ui/app/toasts.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace marovela::ui {
namespace {

using testing::ImGuiHarness;

class ToastLayerTest : public ::testing::Test {
protected:
    // One frame at the given reading of the pass's clock, the pointer where asked;
    // answers how soon the frame wants the next. The toolkit's own clock lags far
    // behind, as it does after the window was hidden: it only runs while frames
    // are drawn, and the toasts must not go by it.
    std::optional<double> frame_at(double time, ImVec2 mouse = ImVec2(-1000, -1000), bool down = false) {
        ImGui::GetIO().DeltaTime = 0.01f;
        harness.frame([&] { draw_toasts(app, kDarkPalette, time); }, mouse, down);
        return take_frame_repaint();
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Toast& toast : app.toasts)
            out.push_back(toast.text);
        return out;
    }

    std::vector<AccessRecord> toast_records() const {
        std::vector<AccessRecord> out;
        for (const AccessRecord& record : access_records())
            if (record.role == AccessRole::Button) out.push_back(record);
        return out;
    }

    // One frame of a window as large as the display with one control in it,
    // `id` at `control`, and the toasts over it at `now`; with `ring`, the
    // keyboard's ring shows, as after a key (the pointer would hide it).
    // Answers the window, for the keyboard to be put on the control.
    ImGuiWindow* frame_over_control(const ImRect& control, ImGuiID id, bool ring, double now) {
        ImGuiWindow* area = nullptr;
        ImGui::GetIO().DeltaTime = 0.01f;
        harness.frame([&] {
            if (ring) GImGui->NavDisableHighlight = false;
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("area", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
            area = ImGui::GetCurrentWindow();
            (void)interact(control.Min, control.Max, id, Sense::Click);
            ImGui::End();
            draw_toasts(app, kDarkPalette, now);
        });
        return area;
    }

    // Puts the keyboard, with its ring, on the control `frame_over_control`
    // drew in `area`, and draws a few frames so that the toasts settle.
    void keyboard_on(ImGuiWindow* area, const ImRect& control, ImGuiID id, double now) {
        ImGui::FocusWindow(area);
        ImGui::SetNavID(id, ImGuiNavLayer_Main, 0, ImGui::WindowRectAbsToRel(area, control));
        for (int i = 0; i < 4; ++i) frame_over_control(control, id, /*ring=*/true, now);
    }

    ImGuiHarness harness{ThemeChoice::Dark, ImVec2(800, 600)};
    UiApp app;
};

TEST_F(ToastLayerTest, ToastsExpireByKindOnThePassClock) {
    frame_at(10.0);
    push_toast(app, 10.0, "failed", true);
    push_toast(app, 10.0, "cancelled", false);
    // The next frame is wanted when the next toast expires; in the first frame the
    // toolkit measures the new layer, which shows in the next frame, wanted at once.
    struct Case {
        double time;
        std::vector<std::string> left;
        std::optional<double> next_frame;
    };
    const Case cases[] = {
        {14.4, {"failed", "cancelled"}, 0.0},
        {14.45, {"failed", "cancelled"}, 0.05},
        {14.5, {"failed"}, 3.5},
        {17.9, {"failed"}, 0.1},
        {18.0, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> next_frame = frame_at(c.time);
        ASSERT_EQ(next_frame.has_value(), c.next_frame.has_value()) << c.time;
        if (next_frame) {
            EXPECT_NEAR(*next_frame, *c.next_frame, 1e-4) << c.time;
        }
        EXPECT_EQ(texts(), c.left) << c.time;
        EXPECT_EQ(toast_records().size(), c.left.size()) << c.time;
    }
}

TEST_F(ToastLayerTest, NoToastAsksForNoRepaintAndDrawsNothing) {
    EXPECT_EQ(frame_at(1.0), std::nullopt);
    EXPECT_TRUE(toast_records().empty());
    EXPECT_EQ(ImGui::FindWindowByName("##toasts"), nullptr);
}

TEST_F(ToastLayerTest, StackInTheLowerRightCornerNewestAtTheBottom) {
    frame_at(1.0);
    for (const char* text : {"one", "two", "three"})
        push_toast(app, 1.0, text, false);
    frame_at(1.1);  // the first frame of a window sizes it
    frame_at(1.2);
    const std::vector<AccessRecord> records = toast_records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].label, "one");
    EXPECT_EQ(records[2].label, "three");
    for (const AccessRecord& record : records) {
        EXPECT_FLOAT_EQ(record.max.x, 800 - 20);
        EXPECT_FLOAT_EQ(record.max.x - record.min.x, 380);
    }
    EXPECT_LT(records[0].max.y, records[1].min.y);
    // 6 points of space plus the vertical item spacing between two toasts.
    EXPECT_FLOAT_EQ(records[1].min.y - records[0].max.y, 6 + 2 * ImGui::GetStyle().ItemSpacing.y);
    // The area ends 46 above the bottom, after the last toast's own space.
    EXPECT_FLOAT_EQ(records[2].max.y, 600 - 46 - 6 - ImGui::GetStyle().ItemSpacing.y);
}

TEST_F(ToastLayerTest, ClickingTheMiddleToastRemovesOnlyIt) {
    frame_at(1.0);
    for (const char* text : {"one", "two", "three"})
        push_toast(app, 1.0, text, true);
    frame_at(1.1);
    frame_at(1.2);
    const AccessRecord middle = toast_records().at(1);
    const ImVec2 at((middle.min.x + middle.max.x) / 2, (middle.min.y + middle.max.y) / 2);
    frame_at(1.3, at, false);
    frame_at(1.4, at, true);
    frame_at(1.5, at, false);
    EXPECT_EQ(texts(), (std::vector<std::string>{"one", "three"}));
    EXPECT_DOUBLE_EQ(app.toasts[0].expires_at, 9.0);
    EXPECT_DOUBLE_EQ(app.toasts[1].expires_at, 9.0);
}

TEST_F(ToastLayerTest, AnEmptyToastStillDrawsItsFrameAndSquare) {
    frame_at(1.0);
    push_toast(app, 1.0, "", true);
    frame_at(1.1);
    frame_at(1.2);
    ASSERT_EQ(toast_records().size(), 1u);
    ImGuiWindow* window = ImGui::FindWindowByName("##toasts");
    ASSERT_NE(window, nullptr);
    const std::vector<ImDrawVert> vertices(window->DrawList->VtxBuffer.begin(), window->DrawList->VtxBuffer.end());
    EXPECT_TRUE(testing::has_colour(vertices, to_packed(kDarkPalette.danger)));
    EXPECT_TRUE(testing::has_colour(vertices, to_packed(kDarkPalette.window_fill)));
    EXPECT_TRUE(testing::has_colour(vertices, to_packed(kDarkPalette.border)));
    EXPECT_FALSE(testing::has_colour(vertices, to_packed(kDarkPalette.positive)));
}

// The stack makes way for the control with the keyboard's ring: above it where
// the control lies under the stack's corner, below or beside it where there is
// no room above, and back in the corner once nothing lies under it.
TEST_F(ToastLayerTest, TheStackMakesWayForTheControlWithTheKeyboardsRing) {
    const struct {
        const char* name;
        ImRect control;
        bool in_corner;
    } cases[] = {
        {"under the corner", ImRect(560, 520, 700, 548), false},
        {"across the window's height", ImRect(600, 30, 700, 590), false},
        {"away from the corner", ImRect(60, 60, 200, 90), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.toasts.clear();
        push_toast(app, 1.0, "Couldn't open the app", true);
        push_toast(app, 1.0, "The app was removed", false);
        const ImGuiID id = ImHashStr(c.name);
        keyboard_on(frame_over_control(c.control, id, /*ring=*/false, 1.5), c.control, id, 1.5);
        const ImGuiWindow* layer = ImGui::FindWindowByName("##toasts");
        ASSERT_NE(layer, nullptr);
        const ImRect stack(layer->Pos, ImVec2(layer->Pos.x + layer->Size.x, layer->Pos.y + layer->Size.y));
        EXPECT_FALSE(stack.Overlaps(c.control)) << "the stack at " << stack.Min.x << "," << stack.Min.y;
        EXPECT_EQ(stack.Max.x == 800 - 20 && stack.Max.y == 600 - 46, c.in_corner)
            << "the stack at " << stack.Min.x << "," << stack.Min.y;
    }
}

// The stack clear of the ring's control at the window's foot, as one of its
// two toasts goes: in that very frame the one left lies where it stays, inside
// the window and above the control, not at the taller stack's top (which in a
// short window zoomed in lay above the window's edge).
TEST_F(ToastLayerTest, AsAToastGoesTheOneLeftLiesWhereItStays) {
    ImGui::GetIO().DisplaySize = ImVec2(800, 220);
    const ImRect control(600, 185, 700, 215);
    const ImGuiID id = ImHashStr("control");
    push_toast(app, 1.0, "Couldn't open the app", false);
    push_toast(app, 2.0, "The app was removed", false);
    keyboard_on(frame_over_control(control, id, /*ring=*/false, 2.1), control, id, 2.1);
    ASSERT_EQ(toast_records().size(), 2u);
    const double gone = 1.0 + kToastSeconds + 0.1;  // the first toast's time is up
    frame_over_control(control, id, /*ring=*/true, gone);
    const std::vector<AccessRecord> left = toast_records();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].label, "The app was removed");
    EXPECT_GE(left[0].min.y, 0);
    EXPECT_LE(left[0].max.y, control.Min.y);
    frame_over_control(control, id, /*ring=*/true, gone);
    const std::vector<AccessRecord> settled = toast_records();
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(left[0].min.y, settled[0].min.y) << "the toast left moved a frame after the other went";
}

// A small window zoomed far in: a long toast alone is cut to the window's
// height, and of a long and a short one only the newest shows; the wheel over
// the stack moves nothing out of the window.
TEST_F(ToastLayerTest, ToastsTallerThanTheWindowStayInsideIt) {
    const std::string long_text(600, 'x');
    const struct {
        const char* name;
        std::vector<std::string> texts;
        std::vector<std::string> shown;
    } cases[] = {
        {"a long toast alone", {long_text}, {long_text}},
        {"a long and a short one", {long_text, "The app was removed"}, {"The app was removed"}},
        {"a short and a long one", {"The app was removed", long_text}, {long_text}},
    };
    ImGui::GetIO().DisplaySize = ImVec2(225, 156.25f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.toasts.clear();
        for (const std::string& text : c.texts) push_toast(app, 1.0, text, false);
        frame_at(1.1);
        frame_at(1.2);
        for (int i = 0; i < 3; ++i) {
            ImGui::GetIO().MouseWheel = -3;
            frame_at(1.3, ImVec2(150, 100));
        }
        frame_at(1.4, ImVec2(150, 100));
        std::vector<std::string> shown;
        for (const AccessRecord& record : toast_records()) {
            shown.push_back(record.label);
            EXPECT_GE(record.min.x, 0);
            EXPECT_GE(record.min.y, 0);
            EXPECT_LE(record.max.x, 225);
            EXPECT_LE(record.max.y, 156.25f);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(texts(), c.texts);  // the older toast waits, not dropped
    }
}

}  // namespace
}  // namespace marovela::ui
