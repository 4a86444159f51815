// Where a menu opens from its button: below, above, or pushed back inside the
// window, never past an edge, and never wider than the window.
#include "ui/kit/popup_placement.hpp"

#include "ui/kit/imgui_harness.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cfloat>

namespace marovela::ui {
namespace {

TEST(PopupPosition, KeepsTheWholeMenuInsideTheWindow) {
    struct Case {
        const char* name;
        Response anchor;
        ImVec2 size;
        ImVec2 expected;
    };
    const ImVec2 display(800, 600);
    const Case cases[] = {
        {"fits below", {{100, 100}, {134, 134}}, {200, 300}, {100, 136}},
        {"just fits below", {{100, 264}, {134, 298}}, {200, 300}, {100, 300}},
        {"flips above", {{100, 400}, {134, 434}}, {200, 300}, {100, 98}},
        {"at the right edge", {{780, 100}, {800, 134}}, {200, 300}, {600, 136}},
        {"wider than the window", {{50, 100}, {84, 134}}, {900, 100}, {0, 136}},
        // Neither side has room: the side with more, pushed back in.
        {"more room below", {{100, 200}, {134, 234}}, {200, 500}, {100, 100}},
        {"more room above", {{100, 380}, {134, 414}}, {200, 500}, {100, 0}},
        {"taller than the window", {{100, 200}, {134, 234}}, {200, 700}, {100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImVec2 at = popup_position(c.anchor, c.size, display, 2);
        EXPECT_FLOAT_EQ(at.x, c.expected.x);
        EXPECT_FLOAT_EQ(at.y, c.expected.y);
    }
}

// A menu whose caller asks for more width than the window has (a 200-point
// menu in a small window zoomed far in) keeps to the window.
TEST(PlacePopup, AMenuIsNoWiderThanTheWindow) {
    testing::ImGuiHarness harness(ThemeChoice::Dark, ImVec2(150, 300));
    bool opened = false;
    const auto menu = [&] {
        const Response anchor = allocate(ImVec2(34, 34), widget_id("menu-button"), Sense::Click);
        if (!opened) ImGui::OpenPopup("menu");
        opened = true;
        ImGui::SetNextWindowSizeConstraints(ImVec2(200, 0), ImVec2(FLT_MAX, FLT_MAX));
        place_popup("menu", anchor, 0);
        if (ImGui::BeginPopup("menu")) {
            ImGui::Selectable("Open the app's folder");
            ImGui::EndPopup();
        }
    };
    for (int i = 0; i < 4; ++i) harness.frame(menu);
    const ImGuiWindow* popup = nullptr;
    for (const ImGuiWindow* window : GImGui->Windows)
        if ((window->Flags & ImGuiWindowFlags_Popup) != 0 && window->Active) popup = window;
    ASSERT_NE(popup, nullptr);
    EXPECT_LE(popup->Size.x, 150);
    EXPECT_GE(popup->Pos.x, 0);
    EXPECT_LE(popup->Pos.x + popup->Size.x, 150);
}

}  // namespace
}  // namespace marovela::ui
