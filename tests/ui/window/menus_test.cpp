// The main window's popup menus open inside the window: the app card's "…" menu
// and the sort menu, at the window sizes where they once ran past its edge; and
// Home and End take the keyboard to a menu's first and last entries.
#include "keyboard_fixture.hpp"
#include "main_window_fixture.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace marovela::testing {
namespace {

class MenusTest : public MainWindowTest {
protected:
    // The piano app installed with a release to update to, so that its menu
    // holds every entry it can.
    void installed_piano() {
        ui::AppEntry& e = entry("marovela-piano");
        e.local_known = true;
        e.installed = installed_at("1.0.0");
        e.release = ui::UiReleaseState::from(
            release_state(release_of("2.0.0", {"marovela-piano-2.0.0-windows-x64-portable.zip"})));
    }

    // The open menu's window, or null when no menu is open.
    static const ImGuiWindow* open_menu() {
        const ImGuiContext& g = *GImGui;
        if (g.OpenPopupStack.empty()) return nullptr;
        const ImGuiWindow* popup = g.OpenPopupStack.back().Window;
        return popup != nullptr && popup->Active ? popup : nullptr;
    }

    // Opens the menu of the item with that label and checks that the whole menu,
    // and each of its entries, lies inside the window.
    void expect_menu_inside(std::string_view opener, std::string_view last_entry) {
        settle();
        click(opener);
        settle();
        const ImGuiWindow* menu = open_menu();
        ASSERT_NE(menu, nullptr) << opener << " opened no menu";
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        const ImRect inside(ImVec2(0, 0), display);
        EXPECT_TRUE(inside.Contains(menu->Rect()))
            << "menu at " << menu->Pos.x << "," << menu->Pos.y << " size " << menu->Size.x << "x" << menu->Size.y;
        const ui::AccessRecord* last = find(last_entry);
        ASSERT_NE(last, nullptr) << last_entry;
        EXPECT_TRUE(menu->Rect().Contains(ImRect(last->min, last->max))) << last_entry;
        EXPECT_LE(last->max.y, display.y) << last_entry;
        // A click beside the menu closes it.
        click_at(ImVec2(display.x * 0.5f, 12));
        ASSERT_EQ(open_menu(), nullptr);
    }
};

TEST_F(MenusTest, TheCardMenuOfTheFirstRowOpensInsideTheWindow) {
    installed_piano();
    // Announcements above the list, as the maker's feed carries them, bring the
    // first row of cards down near the window's bottom edge.
    for (const char* id : {"news", "more-news"}) {
        Notice news;
        news.id = id;
        news.title = "New sound banks for the piano";
        news.body = "Three concert grands join the library this week.";
        app->notices.push_back(news);
    }
    for (const ImVec2 window : {kDefaultWindow, ImVec2(824, 760)}) {
        SCOPED_TRACE(::testing::Message() << window.x << "x" << window.y);
        resize(window);
        expect_menu_inside("\u2026", "Hide App");
    }
}

TEST_F(MenusTest, TheSortMenuOpensInsideAShortWindow) {
    add_apps({"trackloom"});
    for (const ImVec2 window : {kDefaultWindow, ImVec2(1120, 170)}) {
        SCOPED_TRACE(::testing::Message() << window.x << "x" << window.y);
        resize(window);
        expect_menu_inside("Name (A–Z)", "Frequently used");
    }
}

// Home and End in an open menu or drop-down list go to its first and last
// entries, from wherever the keyboard is in it, past the separators; the
// toolkit's own stopped at an entry in the middle.
TEST_F(KeyboardTest, HomeAndEndInAMenuGoToItsFirstAndLastEntries) {
    installed_piano();
    add_apps({"trackloom"});
    struct Case {
        const char* name;
        std::function<void()> open;  // with the keyboard, the menu's opener
    };
    const auto open_with = [&](const char* opener) {
        for (int i = 0; i < 60 && focused() != opener; ++i) press(kTab);
        ASSERT_EQ(focused(), opener);
        press(kSpace);
        for (int i = 0; i < 3; ++i) frame();
        ASSERT_TRUE(menu_open()) << opener;
    };
    const Case cases[] = {
        {"the sheet's \u2026 menu",
         [&] {
             app->selected_app = "marovela-piano";
             for (int i = 0; i < 30; ++i) frame();
             open_with("\u2026");
         }},
        {"the sort menu", [&] { open_with("Name (A–Z)"); }},
        {"the Language drop-down",
         [&] {
             app->dialog = ui::dialogs::Settings{};
             for (int i = 0; i < 30; ++i) frame();
             open_with("Language");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        c.open();
        if (HasFatalFailure()) return;
        std::vector<std::string> entries;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.area == ui::AccessArea::Menu && record.focusable) entries.push_back(record.label);
        ASSERT_GE(entries.size(), 3u);
        press(kDown);  // off the first entry, or the one it opened on
        for (int round = 0; round < 2; ++round) {
            press(kEnd);
            for (int i = 0; i < 3; ++i) frame();
            EXPECT_EQ(focused(), entries.back());
            press(kHome);
            for (int i = 0; i < 3; ++i) frame();
            EXPECT_EQ(focused(), entries.front());
        }
        EXPECT_TRUE(menu_open());
        press(kEscape);
        app->dialog.reset();
        app->selected_app.reset();
        for (int i = 0; i < 30; ++i) frame();
    }
}

}  // namespace
}  // namespace marovela::testing
