// The settings sheet zoomed with the keyboard on one of its controls: where the
// zoom takes the sheet from scrolling only its body to scrolling as a whole (a
// small window zoomed far in), or back, the keyboard stays on its control and
// the control shows whole in view.
#include "keyboard_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marovela::testing {
namespace {

struct SheetZoomCase {
    const char* name;
    ImVec2 from;  // the window's size in points before the zoom
    ImVec2 to;    // and after
    const char* control;
    bool from_end = false;  // reached by End, then Left or Up, rather than down the sheet
};

void PrintTo(const SheetZoomCase& c, std::ostream* out) { *out << c.name; }

class SettingsZoomTest : public KeyboardTest, public ::testing::WithParamInterface<SheetZoomCase> {
protected:
    SettingsZoomTest() : KeyboardTest(GetParam().from) {}

    // The control's record shows whole in the view of the window it lies in
    // and of every window around it.
    static bool shows_whole(const ui::AccessRecord& r) {
        return r.visible_min.y <= r.min.y + 1 && r.visible_max.y >= r.max.y - 1 && r.max.y > r.min.y;
    }
};

TEST_P(SettingsZoomTest, TheKeyboardStaysOnItsControlInView) {
    app->dialog = ui::dialogs::Settings{};
    for (int i = 0; i < 30; ++i) frame();
    if (GetParam().from_end) {
        press(kEnd);
        // Quit lies left of Done, or above it where the footer stacks them.
        if (focused() != GetParam().control) press(kLeft);
        if (focused() != GetParam().control) press(kUp);
        ASSERT_EQ(focused(), GetParam().control);
    } else {
        ASSERT_TRUE(reach(GetParam().control));
    }

    resize(GetParam().to);
    for (int i = 0; i < 30; ++i) frame();
    const ui::AccessRecord* now = focused_record();
    ASSERT_NE(now, nullptr) << "no control shows the ring";
    EXPECT_EQ(now->label, GetParam().control);
    EXPECT_TRUE(shows_whole(*now)) << now->label << " at " << now->min.y << ".." << now->max.y << " shows "
                                   << now->visible_min.y << ".." << now->visible_max.y;
}

// 1120 x 760 at 200 % scrolls only the body, at 400 % the whole sheet.
const ImVec2 kBodyScrolls(560, 380);
const ImVec2 kWholeScrolls(280, 190);

INSTANTIATE_TEST_SUITE_P(
    Zooms, SettingsZoomTest,
    ::testing::Values(SheetZoomCase{"ABodyControlZoomedIn", kBodyScrolls, kWholeScrolls, "Check for updates"},
                      SheetZoomCase{"ABodyControlZoomedOut", kWholeScrolls, kBodyScrolls, "Check for updates"},
                      SheetZoomCase{"TheFootersQuitZoomedIn", kBodyScrolls, kWholeScrolls, "Quit Marovela Launcher",
                                    true},
                      SheetZoomCase{"TheFootersDoneZoomedOut", kWholeScrolls, kBodyScrolls, "Done", true}),
    [](const ::testing::TestParamInfo<SheetZoomCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marovela::testing
