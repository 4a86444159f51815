// A control that the accessibility records mark as covered (below the details
// sheet's scrim, behind a dialog, under a menu) is no keyboard stop: with the
// keyboard left in the window's main area behind the open sheet, Tab and the
// arrows take it into the sheet, never onto the list below the scrim.
#include "keyboard_fixture.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

namespace marovela::testing {
namespace {

TEST_F(KeyboardTest, TabAndTheArrowsSkipTheControlsBelowTheSheetsScrim) {
    installable_piano();
    add_apps({"trackloom"});
    app->selected_app = "marovela-piano";
    for (int i = 0; i < 30; ++i) frame();  // opened, and past its opening motion
    const struct {
        const char* name;
        int key;
        bool shift;
    } cases[] = {{"Tab", kTab, false}, {"Shift+Tab", kTab, true}, {"Down", kDown, false}, {"Up", kUp, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The keyboard left on the list behind the sheet (a part switch, a window
        // that took it): its controls lie covered.
        const ui::AccessRecord* below = nullptr;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.area == ui::AccessArea::Main && record.focusable && record.covered) below = &record;
        ASSERT_NE(below, nullptr) << "no control of the list lies below the scrim";
        ImGui::FocusWindow(ImGui::FindWindowByID(below->area_window));
        frame();
        ImGui::GetIO().KeyShift = c.shift;
        press(c.key);
        ImGui::GetIO().KeyShift = false;
        frame();
        const ui::AccessRecord* held = focused_record();
        ASSERT_NE(held, nullptr) << "no ring";
        EXPECT_FALSE(held->covered) << held->label << " lies below the scrim";
        EXPECT_EQ(held->area, ui::AccessArea::Sheet) << held->label;
    }
}

}  // namespace
}  // namespace marovela::testing
