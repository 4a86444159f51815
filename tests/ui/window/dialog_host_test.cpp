/*
 * Runs ui::dialog_host frame after frame as the fixture's view and checks which modal it shows,
 * what closes it and where it lies. A test puts a dialog in app->dialog or notices in app->alerts,
 * lets frames pass, then reads the app state, the accessibility records and the toolkit's modal
 * window. Escape or a press on the backdrop empties app->dialog, while an alert stays in
 * app->alerts and counts as closed once its id is in settings.dismissed_notices. An open dialog
 * goes before waiting alerts, which show one at a time.
 */
#include "ui/window/dialog_host.hpp"

#include "ui/views/dialog_frame.hpp"
#include "ui/views/dialog_test_fixture.hpp"

#include "ui/kit/repaint.hpp"
#include "ui/views/notice_banners.hpp"

#include <gtest/gtest.h>

namespace marovela::testing {
namespace {

constexpr std::string_view kHostPiano = "marovela-piano";

class DialogHostTest : public ViewTest {
protected:
    DialogHostTest() {
        make();
        // The lambda reads the picker and the app anew in each frame, so a test can change either
        // between frames.
        view = [this] { ui::dialog_host(*app, picker); };
    }

    static Notice alert(std::string id, std::string title) {
        Notice notice;
        notice.id = std::move(id);
        notice.title = std::move(title);
        // Built from the notice's own title, because the parameter has been moved from by now.
        notice.body = "Body of " + notice.title;
        return notice;
    }
};

TEST_F(DialogHostTest, EscapeAndBackdropCloseEveryDialogWithoutSending) {
    // Four dialogs, each closed in two ways, make eight passes.
    const std::vector<ui::Dialog> dialogs = {
        ui::dialogs::Install{std::string(kHostPiano), "D:\\Apps"},
        ui::dialogs::Replace{std::string(kHostPiano), "C:\\Apps\\Piano"},
        ui::dialogs::Uninstall{std::string(kHostPiano)},
        ui::dialogs::Settings{},
    };
    for (const ui::Dialog& dialog : dialogs) {
        for (const bool by_escape : {true, false}) {
            app->dialog = dialog;
            settle();
            // Checked before the closing input, since a dialog that had closed by itself would
            // otherwise pass the checks below.
            ASSERT_TRUE(app->dialog.has_value()) << dialog.index();
            EXPECT_TRUE(app->modal_showing);
            if (by_escape) {
                press_escape();
            } else {
                // Past the double-click time: the second click of a double click
                // belongs to the click that opened the dialog.
                for (int i = 0; i < 20; ++i) frame();
                // Five points from the window's corner lies outside the centred dialog, so the
                // click lands on the backdrop.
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
    app->dialog = ui::dialogs::Uninstall{std::string(kHostPiano)};
    settle();
    const ui::AccessRecord* title = find("Uninstall Marovela Piano?");
    ASSERT_NE(title, nullptr);
    // The corner of the title's own record is a point sure to lie inside the dialog.
    click_at(title->min);
    EXPECT_TRUE(app->dialog.has_value());
    ImGui::GetIO().KeyCtrl = true;
    press_escape();
    ImGui::GetIO().KeyCtrl = false;
    // One more frame with Ctrl up again, so that a close put off to the next frame would show as
    // well.
    frame();
    EXPECT_TRUE(app->dialog.has_value());
}

TEST_F(DialogHostTest, AnAlertClosesOnlyWithOkAndTheNextOneFollows) {
    app->alerts = {alert("a1", "First"), alert("a2", "Second")};
    settle();
    EXPECT_NE(find("First"), nullptr);
    EXPECT_EQ(find("Second"), nullptr);
    // Both ways that close a dialog are tried on the alert, and neither may hide it or record its
    // id.
    press_escape();
    click_at(ImVec2(5, 5));
    EXPECT_NE(find("First"), nullptr);
    EXPECT_TRUE(app->settings.dismissed_notices.empty());

    click("OK");
    // The id must be recorded by the click itself; only the change to the second alert is given
    // more frames.
    EXPECT_EQ(app->settings.dismissed_notices, (std::set<std::string>{"a1"}));
    settle();
    EXPECT_EQ(find("First"), nullptr);
    EXPECT_NE(find("Second"), nullptr);
    click("OK");
    settle();
    EXPECT_FALSE(app->modal_showing);
    EXPECT_EQ(app->settings.dismissed_notices, (std::set<std::string>{"a1", "a2"}));
}

// No input follows the alert: the window loop may draw no frame after the first
// one that shows it, so that frame must already be right.
TEST_F(DialogHostTest, AnAlertIsCentredAndAsTallAsItsContentOnItsFirstVisibleFrame) {
    Notice long_one = alert("a1", "A long title that takes more than one line in a dialog of this width, surely");
    long_one.body = "A body long enough to wrap several times in the dialog. " + std::string(40, 'x') + " " +
                    "And then a few more words so that the wrapping shows in the height.";
    long_one.link = "https://example.com/news";
    for (const ImVec2 display : {ImVec2(800, 600), ImVec2(720, 500), ImVec2(1400, 900)}) {
        SCOPED_TRACE(::testing::Message() << display.x << " x " << display.y);
        ImGui::GetIO().DisplaySize = display;
        for (const Notice& shown : {alert("a2", "Short"), long_one}) {
            // The OK click at the end of each pass dismisses the alert's id, and the same two ids
            // return for the next display size, where they would otherwise stay hidden.
            app->settings.dismissed_notices.clear();
            app->alerts = {shown};
            const ImGuiWindow* modal = nullptr;
            // The modal may take up to four frames to appear, but the loop stops at the first one
            // that shows it, so the checks measure that frame and not a settled one.
            for (int i = 0; i < 4 && modal == nullptr; ++i) {
                frame();
                modal = shown_modal();
            }
            ASSERT_NE(modal, nullptr) << shown.id;
            const ui::AccessRecord* ok = find("OK");
            ASSERT_NE(ok, nullptr);
            EXPECT_NEAR(modal->Pos.x + modal->Size.x / 2, display.x / 2, 1) << shown.id;
            EXPECT_NEAR(modal->Pos.y + modal->Size.y / 2, display.y / 2, 1) << shown.id;
            EXPECT_NEAR(modal->Size.x, ui::dialog_width() + 2 * ui::kDialogMargin, 1) << shown.id;
            // OK is the lowest control, so one margin below it must be the modal's lower edge: a
            // height left from other content would fail here.
            EXPECT_NEAR(modal->Pos.y + modal->Size.y, ok->max.y + ui::kDialogMargin, 1) << shown.id;
            click("OK");  // the next case opens the modal afresh
            settle();
        }
    }
}

// A dialog whose window changes size is right in the first frame after, and asks
// for no frame once it has settled.
TEST_F(DialogHostTest, EveryDialogFollowsTheWindowAtOnceAndThenRests) {
    const std::vector<ui::Dialog> dialogs = {
        ui::dialogs::Install{std::string(kHostPiano), "D:\\Apps"},
        ui::dialogs::Uninstall{std::string(kHostPiano)},
        ui::dialogs::Settings{},
    };
    for (const ui::Dialog& dialog : dialogs) {
        ImGui::GetIO().DisplaySize = ImVec2(1120, 760);
        app->dialog = dialog;
        settle();
        // The dialog settles at 1120 x 760 first, so the two sizes test a shrinking window and
        // then a growing one.
        for (const ImVec2 display : {ImVec2(720, 500), ImVec2(1120, 760)}) {
            SCOPED_TRACE(::testing::Message() << dialog.index() << " at " << display.x << " x " << display.y);
            ImGui::GetIO().DisplaySize = display;
            // A single frame: the width and the horizontal centre must be right at once, while the
            // vertical centre is checked after the dialog has come to rest.
            frame();
            const ImGuiWindow* modal = shown_modal();
            ASSERT_NE(modal, nullptr);
            EXPECT_NEAR(modal->Pos.x + modal->Size.x / 2, display.x / 2, 1);
            EXPECT_LE(modal->Size.x, display.x - 40);
            // The settings sheet has motion of its own in this fixture; the others
            // come to rest once the backdrop's dim has faded in.
            if (!std::holds_alternative<ui::dialogs::Settings>(dialog)) {
                int frames = 0;
                // Each round draws a frame and goes on if that frame asked for another. The cap of
                // 120 turns a dialog that never rests into a failure instead of an endless loop.
                for (frame(); ui::take_frame_repaint() && frames < 120; ++frames) frame();
                EXPECT_LT(frames, 120) << "still asking for frames";
            } else {
                for (int i = 0; i < 3; ++i) frame();
            }
            // The toolkit keeps a window's object between frames, so the pointer taken above now
            // gives the latest position.
            EXPECT_NEAR(modal->Pos.y + modal->Size.y / 2, display.y / 2, 1);
        }
        app->dialog.reset();
        settle();
    }
}

// The press that closes a dialog by its backdrop, and the second press of its
// double click, never reach the control under the backdrop.
TEST_F(DialogHostTest, ADoubleClickOnTheBackdropClosesTheDialogAndNothingUnderIt) {
    Notice news = alert("n1", "News");
    app->notices = {news};
    view = [this] {
        ui::notice_banners(*app);
        ui::dialog_host(*app, picker);
    };
    settle();
    const ui::AccessRecord* dismiss = find("Dismiss");
    ASSERT_NE(dismiss, nullptr);
    // Taken while no dialog is open; the point must lie outside the dialog for the presses below
    // to hit its backdrop.
    const ImVec2 at((dismiss->min.x + dismiss->max.x) / 2, (dismiss->min.y + dismiss->max.y) / 2);
    app->dialog = ui::dialogs::Uninstall{std::string(kHostPiano)};
    for (int i = 0; i < 20; ++i) frame();
    ASSERT_TRUE(app->modal_showing);
    // The pointer arrives with the button up, so the next frame counts as a new press.
    frame(at, false);
    frame(at, true);
    // The press alone closes the dialog, before any release.
    EXPECT_FALSE(app->dialog.has_value());
    frame(at, false);
    frame(at, true);
    frame(at, false);
    settle();
    EXPECT_TRUE(app->settings.dismissed_notices.empty());
    EXPECT_NE(find("News"), nullptr);

    // Once the double click is over, the control answers again.
    for (int i = 0; i < 20; ++i) frame(at);
    click_at(at);
    EXPECT_EQ(app->settings.dismissed_notices, (std::set<std::string>{"n1"}));
}

TEST_F(DialogHostTest, AnOpenDialogHoldsBackAlerts) {
    app->alerts = {alert("a1", "First")};
    app->dialog = ui::dialogs::Uninstall{std::string(kHostPiano)};
    settle();
    EXPECT_EQ(find("First"), nullptr);
    EXPECT_NE(find("Uninstall Marovela Piano?"), nullptr);
}

TEST_F(DialogHostTest, NothingIsDrawnWithoutDialogOrPendingAlert) {
    app->alerts = {alert("a1", "First")};
    app->settings.dismissed_notices.insert("a1");
    settle();
    EXPECT_FALSE(app->modal_showing);
    // The view draws nothing but the host, so no records at all means that it drew nothing.
    EXPECT_TRUE(ui::access_records().empty());
}

TEST_F(DialogHostTest, OnlyASafeAlertLinkIsOffered) {
    Notice safe = alert("a1", "First");
    safe.link = "https://example.com/news";
    app->alerts = {safe};
    settle();
    EXPECT_NE(find("Open link"), nullptr);
    // The alert stays open with the same id while its link changes, so the button must follow the
    // link as it now stands.
    app->alerts[0].link = "javascript:alert(1)";
    settle();
    EXPECT_EQ(find("Open link"), nullptr);
}

TEST_F(DialogHostTest, ADialogWhoseAppLeftTheListClosesWithoutDrawing) {
    app->dialog = ui::dialogs::Install{"no-such-app", ""};
    // One frame is enough: the dialog must close in the very frame that finds no such app.
    frame();
    EXPECT_FALSE(app->dialog.has_value());
    EXPECT_EQ(find("Install"), nullptr);
    EXPECT_TRUE(sent().empty());
}

TEST_F(DialogHostTest, AFolderPickedInTheInstallDialogLastsIntoTheNextFrames) {
    app->dialog = ui::dialogs::Install{std::string(kHostPiano), ""};
    picker.answer = "E:\\Music";
    settle();
    click("Browse…");
    // More frames after the pick, because a folder written to a copy of the dialog that lives for
    // one frame would be lost by now.
    settle();
    ASSERT_TRUE(app->dialog.has_value());
    EXPECT_EQ(std::get<ui::dialogs::Install>(*app->dialog).folder, "E:\\Music");
}

}  // namespace
}  // namespace marovela::testing
