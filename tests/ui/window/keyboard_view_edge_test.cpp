// The keyboard where the view no longer lines up with its controls: the wheel
// moved the list away from the ring, the list ends in cells without a control,
// a view is shorter than a control, the window is small and zoomed. Each case
// is a fault a keyboard user met; the sizes are the window's pixels divided by
// its zoom, as the shell gives the toolkit its points.
#include "keyboard_fixture.hpp"

#include "ui/app/toasts.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace marovela::testing {
namespace view_edge {

ImVec2 points(float width, float height, float zoom) { return ImVec2(width / zoom, height / zoom); }

// The child window whose name holds `part`, drawn in the last frame.
ImGuiWindow* child_area(std::string_view part) {
    ImGuiWindow* found = nullptr;
    for (ImGuiWindow* window : GImGui->Windows)
        if ((window->Flags & ImGuiWindowFlags_ChildWindow) && window->WasActive &&
            std::string_view(window->Name).find(part) != std::string_view::npos)
            found = window;
    return found;
}

bool seen(const ui::AccessRecord& record) {
    return record.visible_max.x > record.visible_min.x && record.visible_max.y > record.visible_min.y;
}

std::string placed(const ui::AccessRecord* record) {
    if (record == nullptr) return "no ring";
    return record->label + " at " + std::to_string(record->min.y) + ".." + std::to_string(record->max.y) +
           (seen(*record) ? "" : " (hidden)");
}

struct EdgeSize {
    const char* name;
    ImVec2 display;
};

class EdgeTest : public KeyboardTest {
protected:
    explicit EdgeTest(ImVec2 display) : KeyboardTest(display) {}

    // The demo feed: its announcement above the list, the piano's card, then
    // the maker's other apps as cells that hold no control.
    void demo_feed(bool installed) {
        if (installed)
            installed_piano();
        else
            installable_piano();
        show_welcome_banner();
        app->settings.view = ViewMode::Grid;
        settle();
        for (int i = 0; i < 30; ++i) frame();
    }

    static ImGuiWindow* list() { return child_area("##app-list"); }

    // The wheel turned over the list until it is at its end, and a few frames more.
    void wheel_list_to_end() {
        ImGuiWindow* area = list();
        ASSERT_NE(area, nullptr);
        for (int i = 0; i < 200 && area->Scroll.y < area->ScrollMax.y; ++i)
            frame(area->InnerClipRect.GetCenter(), false, -1);
        for (int i = 0; i < 3; ++i) frame();
        ASSERT_GE(area->Scroll.y, area->ScrollMax.y) << "the list never reached its end";
    }

    // The control with the ring, when the ring shows on it.
    static const ui::AccessRecord* ring_shown() {
        const ui::AccessRecord* now = focused_record();
        return now != nullptr && seen(*now) ? now : nullptr;
    }
};

// Down after the wheel took the list to its end, away from the ring, never
// moves the ring above the list's view, where it starts from: not onto the
// announcement's Dismiss, nor does Enter then dismiss it; the Up that follows
// never moves the ring below where it starts.
class DownAfterWheelTest : public EdgeTest, public ::testing::WithParamInterface<EdgeSize> {
protected:
    DownAfterWheelTest() : EdgeTest(GetParam().display) {}
};

TEST_P(DownAfterWheelTest, DownAfterTheListIsWheeledToItsEndNeverGoesUp) {
    demo_feed(/*installed=*/false);
    ASSERT_TRUE(reach("Install"));
    wheel_list_to_end();
    ASSERT_EQ(ring_shown(), nullptr) << "Install still shows at the list's end";
    const float top = list()->InnerClipRect.Min.y;
    const std::size_t notices = app->notices.size();

    press(kDown);
    for (int i = 0; i < 3; ++i) frame();
    const ui::AccessRecord* now = ring_shown();
    if (now != nullptr) {
        EXPECT_GE(now->min.y, top - 0.5f) << "Down went above the list's view, to " << placed(now);
    }
    press(kEnter);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(app->notices.size(), notices) << "Enter after Down dismissed the announcement";
    EXPECT_FALSE(app->dialog.has_value()) << "Enter after Down acted on a control out of view";

    now = ring_shown();
    const float start = now != nullptr ? now->max.y : list()->InnerClipRect.Max.y;
    const std::string from = placed(now);
    press(kUp);
    for (int i = 0; i < 3; ++i) frame();
    now = ring_shown();
    if (now != nullptr) {
        EXPECT_LE(now->max.y, start + 0.5f) << "Up from " << from << " went down, to " << placed(now);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DownAfterWheelTest,
                         ::testing::Values(EdgeSize{"Default", points(1120, 760, 1)},
                                           EdgeSize{"Small", points(900, 560, 1)},
                                           EdgeSize{"DefaultZoom146", points(1120, 760, 1.46f)},
                                           EdgeSize{"SmallZoom146", points(900, 560, 1.46f)}),
                         [](const ::testing::TestParamInfo<EdgeSize>& info) { return std::string(info.param.name); });

}  // namespace view_edge
}  // namespace marovela::testing
