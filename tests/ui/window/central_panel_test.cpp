// The central panel's app list in the table view: the table's frame closes above
// the status line, and only the table's body scrolls.
#include "ui/window/central_panel.hpp"

#include "main_window_fixture.hpp"
#include "ui/list/list_catalogue.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace marovela::testing
