#include "ui/window/dialog_host.hpp"

#include "ui/views/dialog_test_fixture.hpp"

#include <gtest/gtest.h>

namespace marovela::testing {
namespace {

constexpr std::string_view kPiano = "marovela-piano";

class DialogHostTest : public ViewTest {
protected:
    DialogHostTest() {
        make();
        view = [this] { ui::dialog_host(*app, picker); };
    }

    static Notice alert(std::string id, std::string title) {
        Notice notice;
        notice.id = std::move(id);
        notice.title = std::move(title);
        notice.body = "Body of " + notice.title;
        return notice;
    }
};

TEST_F(DialogHostTest, EscapeAndBackdropCloseEveryDialogWithoutSending) {
    const std::vector<ui::Dialog> dialogs = {
        ui::dialogs::Install{std::string(kPiano), "D:\\Apps"},
        ui::dialogs::Replace{std::string(kPiano), "C:\\Apps\\Piano"},
        ui::dialogs::Uninstall{std::string(kPiano)},
        ui::dialogs::Settings{},
    };
    for (const ui::Dialog& dialog : dialogs) {
        for (const bool by_escape : {true, false}) {
            app->dialog = dialog;
            settle();
            ASSERT_TRUE(app->dialog.has_value()) << dialog.index();
            EXPECT_TRUE(app->modal_showing);
            if (by_escape) {
                press_escape();
            } else {
                // Past the double-click time: the second click of a double click
                // belongs to the click that opened the dialog.
                for (int i = 0; i < 20; ++i) frame();
                click_at(ImVec2(5, 5));
            }
            EXPECT_FALSE(app->dialog.has_value()) << dialog.index() << " escape " << by_escape;
            EXPECT_TRUE(sent().empty()) << dialog.index();
            settle();  // the modal is gone from the toolkit too
            EXPECT_FALSE(app->modal_showing);
        }
    }
}

TEST_F(DialogHostTest, EscapeWithAModifierOrAClickInsideKeepsTheDialog) {
    app->dialog = ui::dialogs::Uninstall{std::string(kPiano)};
    settle();
    const ui::AccessRecord* title = find("Uninstall Marovela Piano?");
    ASSERT_NE(title, nullptr);
    click_at(title->min);
    EXPECT_TRUE(app->dialog.has_value());
    ImGui::GetIO().KeyCtrl = true;
    press_escape();
    ImGui::GetIO().KeyCtrl = false;
    frame();
    EXPECT_TRUE(app->dialog.has_value());
}

TEST_F(DialogHostTest, AnAlertClosesOnlyWithOkAndTheNextOneFollows) {
    app->alerts = {alert("a1", "First"), alert("a2", "Second")};
    settle();
    EXPECT_NE(find("First"), nullptr);
    EXPECT_EQ(find("Second"), nullptr);
    press_escape();
    click_at(ImVec2(5, 5));
    EXPECT_NE(find("First"), nullptr);
    EXPECT_TRUE(app->settings.dismissed_notices.empty());

    click("OK");
    EXPECT_EQ(app->settings.dismissed_notices, (std::set<std::string>{"a1"}));
    settle();
    EXPECT_EQ(find("First"), nullptr);
    EXPECT_NE(find("Second"), nullptr);
    click("OK");
    settle();
    EXPECT_FALSE(app->modal_showing);
    EXPECT_EQ(app->settings.dismissed_notices, (std::set<std::string>{"a1", "a2"}));
}

TEST_F(DialogHostTest, AnOpenDialogHoldsBackAlerts) {
    app->alerts = {alert("a1", "First")};
    app->dialog = ui::dialogs::Uninstall{std::string(kPiano)};
    settle();
    EXPECT_EQ(find("First"), nullptr);
    EXPECT_NE(find("Uninstall Marovela Piano?"), nullptr);
}

TEST_F(DialogHostTest, NothingIsDrawnWithoutDialogOrPendingAlert) {
    app->alerts = {alert("a1", "First")};
    app->settings.dismissed_notices.insert("a1");
    settle();
    EXPECT_FALSE(app->modal_showing);
    EXPECT_TRUE(ui::access_records().empty());
}

TEST_F(DialogHostTest, OnlyASafeAlertLinkIsOffered) {
    Notice safe = alert("a1", "First");
    safe.link = "https://example.com/news";
    app->alerts = {safe};
    settle();
    EXPECT_NE(find("Open link"), nullptr);
    app->alerts[0].link = "javascript:alert(1)";
    settle();
    EXPECT_EQ(find("Open link"), nullptr);
}

TEST_F(DialogHostTest, ADialogWhoseAppLeftTheListClosesWithoutDrawing) {
    app->dialog = ui::dialogs::Install{"no-such-app", ""};
    frame();
    EXPECT_FALSE(app->dialog.has_value());
    EXPECT_EQ(find("Install"), nullptr);
    EXPECT_TRUE(sent().empty());
}

TEST_F(DialogHostTest, AFolderPickedInTheInstallDialogLastsIntoTheNextFrames) {
    app->dialog = ui::dialogs::Install{std::string(kPiano), ""};
    picker.answer = "E:\\Music";
    settle();
    click("Browse…");
    settle();
    ASSERT_TRUE(app->dialog.has_value());
    EXPECT_EQ(std::get<ui::dialogs::Install>(*app->dialog).folder, "E:\\Music");
}

}  // namespace
}  // namespace marovela::testing
