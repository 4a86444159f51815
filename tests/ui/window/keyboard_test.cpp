// The keyboard alone through the whole window, with the toolkit's keyboard
// navigation on as the shell turns it on: the arrows reach the controls, Space
// and Enter activate them, the focused control shows its ring, and Escape closes
// a menu before the dialog or sheet under it.
#include "keyboard_fixture.hpp"

#include "ui/kit/palette.hpp"
#include "ui/kit/theme.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace marovela::testing {
namespace {

TEST_F(KeyboardTest, FromTheListTheArrowsReachTheCardsInstallAndSpaceOrEnterOpensTheInstallDialog) {
    installable_piano();
    for (const int key : {kSpace, kEnter}) {
        SCOPED_TRACE(key == kSpace ? "Space" : "Enter");
        app->dialog.reset();
        settle();
        ASSERT_TRUE(reach("Install"));
        (void)submitted();
        press(key);
        ASSERT_TRUE(app->dialog.has_value());
        EXPECT_TRUE(std::holds_alternative<ui::dialogs::Install>(*app->dialog));
        // The install dialog starts on its Install button; a second press installs.
        settle();
        EXPECT_EQ(focused(), "Install");
        press(key);
        EXPECT_FALSE(app->dialog.has_value());
        const std::vector<std::string> sent = submitted();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "Install marovela-piano"), 1);
    }
}

TEST_F(KeyboardTest, TheArrowsReachEveryKindOfControlOfTheList) {
    installable_piano();
    add_apps({"trackloom"});
    settle();
    // The toolbar's buttons, and the cards themselves, their action, menu and
    // link.
    for (const std::string_view label :
         {"Check for updates", "Install", "\u2026", "Website ↗", "Trackloom details", "Marovela Piano details"}) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(reach(label));
    }
    // The card, activated from the keyboard, opens the details sheet.
    ASSERT_TRUE(reach("Marovela Piano details"));
    press(kEnter);
    EXPECT_EQ(app->selected_app, "marovela-piano");
    // Escape closes it, and the keyboard is back on the card.
    for (int i = 0; i < 30; ++i) frame();
    press(kEscape);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FALSE(app->selected_app.has_value());
    EXPECT_EQ(focused(), "Marovela Piano details");
}

// The table scrolls in an area of its own, which the arrows enter as they enter
// the list: the sortable titles and the App cells take the keyboard.
TEST_F(KeyboardTest, TheArrowsReachTheTablesSortableTitlesAndAppCells) {
    app->settings.view = ViewMode::Table;
    add_apps({"trackloom"});
    settle();
    // Along the titles, past the one that doesn't sort.
    ASSERT_TRUE(reach("App"));
    std::vector<std::string> titles{focused()};
    for (int i = 0; i < 5; ++i) {
        press(kRight);
        if (focused() == titles.back()) break;
        titles.push_back(focused());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"App", "Status", "Released"}));
    press(kSpace);
    EXPECT_EQ(app->settings.sort, SortKey::Released);
    ASSERT_TRUE(reach("Trackloom details"));
    press(kSpace);
    EXPECT_EQ(app->selected_app, "trackloom");
    // And back out to the toolbar above.
    app->selected_app.reset();
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_TRUE(reach("Check for updates"));
}

// The dialog that removes an app starts on Cancel, and Space or Enter acts on the
// button that shows the ring. An arrow that finds nothing leaves the keyboard
// where it is: the toolkit would let it wrap around the dialog onto the button
// beside it, and land there only as the next frame starts, which the next key
// press could start.
TEST_F(KeyboardTest, InTheUninstallDialogTheKeyboardStartsOnCancelAndReachesUninstall) {
    installed_piano();
    // Cancel sends nothing; Uninstall, reached by the arrows, confirms.
    for (const bool confirm : {false, true}) {
        for (const int key : {kSpace, kEnter}) {
            SCOPED_TRACE(::testing::Message() << (confirm ? "Uninstall" : "Cancel") << " by "
                                              << (key == kSpace ? "Space" : "Enter"));
            app->dialog = ui::dialogs::Uninstall{"marovela-piano"};
            settle();
            press(kDown);  // the first arrow shows where the keyboard is
            EXPECT_EQ(focused(), "Cancel");
            frame();  // the loop draws again at once after a move
            EXPECT_EQ(focused(), "Cancel");
            if (confirm) {
                ASSERT_TRUE(reach("Uninstall"));
            }
            (void)submitted();
            press(key);
            EXPECT_FALSE(app->dialog.has_value());
            ASSERT_EQ(state->submitted.size(), confirm ? 1u : 0u);
            if (confirm) {
                const auto* uninstall = std::get_if<commands::Uninstall>(&state->submitted.back());
                ASSERT_NE(uninstall, nullptr);
                EXPECT_EQ(uninstall->app_id, "marovela-piano");
            }
            settle();
        }
    }
}

// The toolkit lands a move it found in one frame only as the next frame starts
// (and one that wrapped around a menu a frame later still). Space pressed before
// the ring has moved acts on the control that shows the ring, never on the one
// the late move would have landed on.
TEST_F(KeyboardTest, SpaceRightAfterAnArrowActsOnTheControlThatShowsTheRing) {
    installed_piano();
    app->selected_app = "marovela-piano";
    for (int i = 0; i < 30; ++i) frame();  // the sheet opened, and past its opening motion
    // The ring on the sheet menu's last entry; Down wraps to the first,
    // "Release notes", two frames later.
    ASSERT_TRUE(reach("\u2026"));
    press(kSpace);
    ASSERT_TRUE(menu_open());
    ASSERT_TRUE(reach("Hide App"));
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(focused(), "Hide App");
    hold({kDown});
    hold({});
    EXPECT_EQ(focused(), "Hide App");
    hold({kSpace});
    hold({});
    EXPECT_FALSE(app->dialog.has_value()) << "the release notes opened";
    EXPECT_TRUE(app->settings.hidden.contains("marovela-piano"));
}

// In the list the move lands one frame later, a frame the loop draws at once.
TEST_F(KeyboardTest, SpaceRightAfterAnArrowInTheListActsOnTheControlThatShowsTheRing) {
    installable_piano();
    settle();
    ASSERT_TRUE(reach("Install"));
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_NE(repaint_after, 0.0);  // a still frame doesn't ask for the next at once
    hold({kRight});  // the move to the "…" beside it is found in this frame
    EXPECT_EQ(focused(), "Install");
    // The frame that found the move asks for the next at once, where it lands.
    EXPECT_EQ(repaint_after, 0.0);
    hold({kSpace});
    hold({});
    EXPECT_FALSE(menu_open());
    ASSERT_TRUE(app->dialog.has_value());
    EXPECT_TRUE(std::holds_alternative<ui::dialogs::Install>(*app->dialog));
}

// A dialog or alert that appears on its own (a reply of the backend, an alert
// from the feed) gets the keyboard as it shows; Space or Enter pressed in that
// same frame was meant for what lay there before, and the dialog ignores it.
TEST_F(KeyboardTest, ADialogThatAppearsAsAKeyGoesDownIgnoresThatKey) {
    installed_piano();
    int alerts = 0;
    const auto raise_alert = [&] {
        Notice alert;
        alert.id = "alert-" + std::to_string(++alerts);
        alert.title = "Service notice";
        alert.body = "Downloads pause tonight.";
        app->alerts.push_back(alert);
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<bool()> shown;
        std::string first;  // where the dialog puts the keyboard
    };
    const std::vector<Case> cases = {
        {"alert", raise_alert, [&] { return find("OK") != nullptr; }, "OK"},
        {"uninstall dialog", [&] { app->dialog = ui::dialogs::Uninstall{"marovela-piano"}; },
         [&] { return app->dialog.has_value(); }, "Cancel"},
    };
    for (const Case& c : cases) {
        for (const int key : {kSpace, kEnter}) {
            SCOPED_TRACE(::testing::Message() << c.name << " and " << (key == kSpace ? "Space" : "Enter"));
            settle();
            ASSERT_TRUE(reach("Check for updates"));
            c.open();
            hold({});  // drawn once, unseen, to be measured
            hold({key});
            hold({});
            settle();
            EXPECT_TRUE(c.shown());
            EXPECT_TRUE(state->submitted.empty());
            EXPECT_EQ(focused(), c.first);
            // Cleared for the next case: the alert by its OK, the dialog by Escape.
            press(kDown);
            press(kEnter);
            press(kEscape);
            settle();
            app->dialog.reset();
            (void)submitted();
        }
    }
}

TEST_F(KeyboardTest, EscapeClosesAnOpenMenuFirstAndLeavesTheDialogOrSheetUnderIt) {
    installed_piano();
    struct Case {
        const char* name;
        std::function<void()> open_under;  // opens the dialog or sheet
        std::string opener;                // opens the menu over it
        std::function<bool()> under_open;
    };
    const std::vector<Case> cases = {
        {"settings drop-down", [&] { app->dialog = ui::dialogs::Settings{}; }, "Language",
         [&] { return app->dialog.has_value(); }},
        {"sheet's menu", [&] { app->selected_app = "marovela-piano"; }, "\u2026",
         [&] { return app->selected_app.has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open_under();
        for (int i = 0; i < 30; ++i) frame();  // opened, and past any opening motion
        ASSERT_TRUE(c.under_open());
        // The menu opens by the keyboard: Space on its opener.
        ASSERT_TRUE(reach(c.opener));
        press(kSpace);
        ASSERT_TRUE(menu_open());
        press(kEscape);
        EXPECT_FALSE(menu_open());
        EXPECT_TRUE(c.under_open());
        for (int i = 0; i < 30; ++i) frame();
        EXPECT_TRUE(c.under_open());
        // The next Escape closes what lay under the menu.
        press(kEscape);
        EXPECT_FALSE(c.under_open());
        for (int i = 0; i < 30; ++i) frame();
    }
}

TEST_F(KeyboardTest, AnAlertStillClosesOnlyByItsOk) {
    Notice alert;
    alert.id = "alert-1";
    alert.title = "Service notice";
    alert.body = "Downloads pause tonight.";
    app->alerts.push_back(alert);
    settle();
    ASSERT_NE(find("OK"), nullptr);
    press(kEscape);
    press(kEscape);
    ASSERT_NE(find("OK"), nullptr);
    press(kDown);
    EXPECT_EQ(focused(), "OK");
    press(kEnter);
    settle();
    EXPECT_EQ(find("OK"), nullptr);
}

// The ring of a focused button: 2 points wide, 3 points outside the button, in
// the theme's accent text colour.
TEST_F(KeyboardTest, TheFocusedButtonShowsTheRingOfTheKit) {
    installable_piano();
    for (const ThemeChoice theme : {ThemeChoice::Dark, ThemeChoice::Light}) {
        SCOPED_TRACE(theme == ThemeChoice::Dark ? "dark" : "light");
        app->settings.theme = theme;
        settle();
        ASSERT_TRUE(reach("Install"));
        const ui::AccessRecord* button = find("Install");
        ASSERT_NE(button, nullptr);
        // The toolkit draws a 2-point line as a band 4 points wide whose outer
        // point on each side fades to nothing: the band runs 2 to 6 points out,
        // its visible stroke 3 to 5.
        const ImU32 ring = ui::to_packed(ui::effective_palette().accent_text);
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        std::vector<float> side_xs;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l) {
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
                if (v.col != ring) continue;
                if (v.pos.x < button->min.x - 8 || v.pos.x > button->max.x + 8 || v.pos.y < button->min.y - 8 ||
                    v.pos.y > button->max.y + 8)
                    continue;
                left = std::min(left, v.pos.x);
                right = std::max(right, v.pos.x);
                top = std::min(top, v.pos.y);
                bottom = std::max(bottom, v.pos.y);
                if (v.pos.y > button->min.y + 8 && v.pos.y < button->max.y - 8) side_xs.push_back(v.pos.x);
            }
        }
        EXPECT_NEAR(left, button->min.x - 6, 0.01);
        EXPECT_NEAR(right, button->max.x + 6, 0.01);
        EXPECT_NEAR(top, button->min.y - 6, 0.01);
        EXPECT_NEAR(bottom, button->max.y + 6, 0.01);
        // Along the straight sides the band runs from 2 to 6 points out.
        ASSERT_FALSE(side_xs.empty());
        const auto at = [](float x, float want) { return std::abs(x - want) < 0.01f; };
        for (const float x : side_xs) {
            const bool on_left = at(x, button->min.x - 6) || at(x, button->min.x - 2);
            const bool on_right = at(x, button->max.x + 2) || at(x, button->max.x + 6);
            EXPECT_TRUE(on_left || on_right) << x << " for a button from " << button->min.x << " to " << button->max.x;
        }
        press(kEscape);  // the focus goes
        EXPECT_EQ(focused(), "");
    }
}

}  // namespace
}  // namespace marovela::testing
