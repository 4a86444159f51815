// The central panel's app list in the table view: the table's frame closes above
// the status line, and only the table's body scrolls; and the panel's side
// margins in a narrow window.
#include "ui/window/central_panel.hpp"

#include "main_window_fixture.hpp"
#include "ui/list/list_catalogue.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace marovela::testing {
namespace {

class TableViewTest : public MainWindowTest {
protected:
    TableViewTest() {
        use_list_catalogue(*app);
        app->settings.view = ViewMode::Table;
    }

    // The active window whose name ends with the part and a child's "_<id>".
    static const ImGuiWindow* window_named(const char* part) {
        for (const ImGuiWindow* window : GImGui->Windows) {
            const char* found = window->Active ? std::strstr(window->Name, part) : nullptr;
            if (found != nullptr && std::strchr(found, '/') == nullptr) return window;
        }
        return nullptr;
    }
};

TEST_F(TableViewTest, TheTableEndsAboveTheStatusLineAndOnlyItsBodyScrolls) {
    struct Case {
        ImVec2 window;
        bool body_scrolls;  // the table's own rows overflow
    };
    // Eight rows of 62 under a 42-point header need 538 points.
    const Case cases[] = {{kDefaultWindow, false}, {ImVec2(1120, 600), true}};
    for (const Case& c : cases) {
        resize(c.window);
        settle();
        const ImGuiWindow* list = window_named("##app-list");
        const ImGuiWindow* table = window_named("apps-table");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(table, nullptr);
        // The list area reaches the status line and does not scroll itself.
        EXPECT_FLOAT_EQ(list->Pos.y + list->Size.y, c.window.y - 34) << c.window.y;
        EXPECT_FLOAT_EQ(list->ScrollMax.y, 0) << c.window.y;
        // The table's frame closes 16 points and the spacing above the list's end.
        const float spacing = ImGui::GetStyle().ItemSpacing.y;
        EXPECT_FLOAT_EQ(table->Pos.y + table->Size.y, list->Pos.y + list->Size.y - 16 - 2 * spacing) << c.window.y;
        EXPECT_EQ(table->ScrollMax.y > 0, c.body_scrolls) << c.window.y;
    }
}

// The main area's side margins keep 20 points in a window of room and give
// way in a narrow one (a small window zoomed far in), never below 8 nor to a
// part of a point, and never wider in a narrower window.
TEST(MainAreaSideMargin, NarrowsWithTheWindowDownToEight) {
    struct Case {
        float width;
        float least;
        float most;
    };
    // 720 pixels at 100 %, 259 %, 314 %, 400 % and 500 %, and less.
    const Case cases[] = {{720, 20, 20}, {278, 20, 20}, {229, 20, 20}, {180, 9, 19}, {144, 8, 8}, {0, 8, 8}};
    float last = 20;
    for (const Case& c : cases) {
        const float side = ui::main_area_side_margin(c.width);
        EXPECT_GE(side, c.least) << c.width;
        EXPECT_LE(side, c.most) << c.width;
        EXPECT_EQ(side, std::floor(side)) << c.width;
        EXPECT_LE(side, last) << c.width;
        last = side;
    }
}

}  // namespace
}  // namespace marovela::testing
