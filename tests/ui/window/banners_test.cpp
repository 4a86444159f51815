// The self-update banner, the launcher-update dialog, the notice banners and
// the alert dialog as the main window shows them.
#include "main_window_fixture.hpp"
#include "support/zoom_case.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/views/notice_banners.hpp"
#include "ui/views/update_banner.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <vector>

namespace marovela::testing {
namespace {

// The sentence expected for the release that launcher_release() builds. The version 9.1.0 stands
// in both, so they change together: with a stale text here, the checks that the offer is gone
// would pass without proving anything.
constexpr std::string_view kOffer = "Marovela Launcher 9.1.0 is available.";

// The id is what a dismissal records in the settings, so notices in one test need ids of their
// own. The defaults leave the body empty and the link unset, the two things a notice may lack.
Notice notice(std::string id, std::string title, std::string body = "", std::optional<std::string> link = {}) {
    Notice n;
    n.id = std::move(id);
    n.title = std::move(title);
    n.body = std::move(body);
    n.link = std::move(link);
    return n;
}

class BannersTest : public MainWindowTest {
protected:
    // The asset's link and the release page differ on purpose, so a test can tell which of the two
    // was opened. The asset's name has to suit the system the fixture sets up, or the banner would
    // fall back to the page.
    Release launcher_release() {
        Release release = release_of("9.1.0", {"marovela-launcher-9.1.0-windows-x64.msi"});
        release.html_url = "https://www.example.com/releases/9.1.0";
        release.assets[0].download_url = "https://downloads.example/launcher.msi";
        return release;
    }
    // The commands submitted so far, as texts in their order. Cancel is spelled out with its app
    // id, because the tests check whose job is cancelled; every other command goes through
    // describe().
    std::vector<std::string> sent() {
        std::vector<std::string> texts;
        for (const BackendCommand& command : state->submitted) {
            if (const auto* c = std::get_if<commands::Cancel>(&command))
                texts.push_back("Cancel " + c->app_id);
            else
                texts.push_back(describe(command));
        }
        // Emptying the list makes each call report only what was submitted since the last one, so
        // a test can check one click after another.
        state->submitted.clear();
        return texts;
    }
};

TEST_F(BannersTest, TheUpdateBannerOffersTheUpdateUntilDismissed) {
    app->capabilities.can_self_update = true;
    app->launcher_release = launcher_release();
    settle();
    ASSERT_NE(find(kOffer), nullptr);
    EXPECT_NE(find("What's new ↗"), nullptr);
    click("Update and restart");
    EXPECT_EQ(sent(), std::vector<std::string>{"SelfUpdate"});
    click("Dismiss");
    // Checked before the next settle(): the click itself drops the release from the state, and the
    // banner goes because nothing is left to offer.
    EXPECT_FALSE(app->launcher_release.has_value());
    settle();
    EXPECT_EQ(find(kOffer), nullptr);
}

// A launcher download is under way here too, so the dialog is shown to hide the banner even while
// it has progress to report. The job is still set when the dialog closes, and the offer comes back
// with it.
TEST_F(BannersTest, AnOpenDialogHidesTheUpdateBannerButNotTheNotices) {
    app->launcher_release = launcher_release();
    app->notices = {notice("n1", "News")};
    app->dialog = ui::dialogs::Uninstall{"marovela-piano"};
    app->launcher_job = JobProgress::downloading(1, 2);
    settle();
    EXPECT_EQ(find(kOffer), nullptr);
    EXPECT_NE(find("News"), nullptr);
    // A control of the toolbar below the banner: finding it shows that the main area is still
    // drawn behind the dialog, so the offer is missing because it is hidden and not because
    // nothing was recorded.
    EXPECT_NE(find("Check for updates"), nullptr);
    app->dialog.reset();
    settle();
    EXPECT_NE(find(kOffer), nullptr);
}

// The capability is left as the fixture sets it, and the test counts on that being without
// self-update. The click then opens a link and submits no command.
TEST_F(BannersTest, WithoutSelfUpdateTheBannerDownloadsTheFileForThisSystem) {
    app->launcher_release = launcher_release();
    settle();
    click("Download");
    EXPECT_EQ(links, std::vector<std::string>{"https://downloads.example/launcher.msi"});
    EXPECT_TRUE(sent().empty());
    // No file for this system: the release page.
    Release pageless = launcher_release();
    pageless.assets.clear();
    EXPECT_EQ(ui::launcher_download_link(*app, pageless), "https://www.example.com/releases/9.1.0");
    // With the system unknown no file can be picked, so the page is the answer although this
    // release does carry an asset.
    app->platform.os.reset();
    EXPECT_EQ(ui::launcher_download_link(*app, launcher_release()), "https://www.example.com/releases/9.1.0");
}

// The texts and fractions are checked first on self_update_progress() alone, which needs no frame,
// and then a few of them in the drawn banner together with its buttons.
TEST_F(BannersTest, TheRunningSelfUpdateShowsItsProgress) {
    using Phase = JobProgress::Phase;
    struct Case {
        JobProgress job;
        std::string text;
        // Empty where the progress has no measurable share, so that no filled bar can be drawn for
        // it.
        std::optional<float> fraction;
    };
    // Sizes count in steps of 1024: 52,428,800 is 50 x 1,048,576, hence 50 MB, and 1,610,612,736
    // is 1.5 x 1,073,741,824, hence 1.5 GB. Nothing received yet reads as 1 KB, and one byte short
    // of a megabyte as 1024 KB, not 1 MB. A total of 0 gives no fraction, so nothing is divided by
    // it, and reconnecting gives none even with 5 of 10 known.
    const Case cases[] = {
        {JobProgress::downloading(0, 52'428'800), "Downloading 1 KB of 50 MB", 0.0f},
        {JobProgress::downloading(1'048'575, 1'610'612'736), "Downloading 1024 KB of 1.5 GB", 1'048'575.0f / 1'610'612'736},
        {JobProgress::downloading(5, 0), "Downloading…", std::nullopt},
        {JobProgress::reconnecting(5, 10), "Downloading…", std::nullopt},
        {JobProgress::of(Phase::Verifying), "Verifying…", std::nullopt},
        {JobProgress::of(Phase::WaitingForOtherApp), "Waiting for other installs…", std::nullopt},
        {JobProgress::of(Phase::Installing), "Installing, then restarting…", std::nullopt},
        {JobProgress::of(Phase::Removing), "Installing, then restarting…", std::nullopt},
    };
    for (const Case& c : cases) {
        const ui::SelfUpdateProgress progress = ui::self_update_progress(c.job);
        EXPECT_EQ(progress.text, c.text);
        // An assertion rather than an expectation: it ends the test on a mismatch, before the
        // comparison below could read a fraction that is not there.
        ASSERT_EQ(progress.fraction.has_value(), c.fraction.has_value()) << c.text;
        if (c.fraction) {
            EXPECT_FLOAT_EQ(*progress.fraction, *c.fraction);
        }
    }

    app->launcher_release = launcher_release();
    app->launcher_job = JobProgress::downloading(0, 52'428'800);
    settle();
    EXPECT_NE(find("Downloading 1 KB of 50 MB"), nullptr);
    // A running download can be neither dismissed nor cancelled from the banner; the cancel button
    // appears below, once the job waits for another install.
    EXPECT_EQ(find("Dismiss"), nullptr);
    EXPECT_EQ(find("Cancel update"), nullptr);
    app->launcher_job = JobProgress::of(Phase::WaitingForOtherApp);
    settle();
    click("Cancel update");
    // The self-update is cancelled under the launcher's own id, through the same command that
    // carries an app's id.
    EXPECT_EQ(sent(), std::vector<std::string>{"Cancel marovela-launcher"});
}

// The banner's sweeping bar moves on its own, so it asks for frames; a bar that
// the download's reports fill, and the banner without a job, ask for none.
TEST_F(BannersTest, TheSelfUpdateBarAsksForFramesOnlyWhileItSweeps) {
    using Phase = JobProgress::Phase;
    struct Case {
        std::optional<JobProgress> job;
        // What repaint_after must hold once the banner has settled: 0.0 asks for the next frame at
        // once, and empty asks for none, so the pass can sleep.
        std::optional<double> next_frame;
    };
    // The first four jobs have no fraction and so sweep. The download of a known size has one,
    // 0.0, which counts as filled by reports even though the bar is still empty.
    const Case cases[] = {
        {JobProgress::of(Phase::Verifying), 0.0},
        {JobProgress::reconnecting(5, 10), 0.0},
        {JobProgress::of(Phase::WaitingForOtherApp), 0.0},
        {JobProgress::of(Phase::Installing), 0.0},
        {JobProgress::downloading(0, 52'428'800), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    app->launcher_release = launcher_release();
    for (const Case& c : cases) {
        app->launcher_job = c.job;
        settle();
        const std::string what = c.job ? std::string(ui::self_update_progress(*c.job).text) : "no job";
        EXPECT_EQ(repaint_after, c.next_frame) << what;
    }
}

// Both kinds of launcher go through the same two rounds: first Later, then the action. Only the
// question, the action's label and its effect, a command or a link, differ between them.
TEST_F(BannersTest, TheLauncherUpdateDialogClosesWithLaterOrAfterItsAction) {
    for (const bool can_self_update : {true, false}) {
        app->capabilities.can_self_update = can_self_update;
        app->launcher_release = launcher_release();
        app->dialog = ui::dialogs::LauncherUpdate{launcher_release()};
        settle();
        EXPECT_NE(find(can_self_update
                           ? "A new version is available. Would you like to relaunch with the updated version?"
                           : "A new version is available. Download it to replace this version?"),
                  nullptr);
        click("Later");
        EXPECT_FALSE(app->dialog.has_value());
        // Later closes the dialog alone. The release stays in the state, so the banner can go on
        // offering it.
        EXPECT_TRUE(app->launcher_release.has_value());
        EXPECT_TRUE(sent().empty());

        // Later has closed the dialog, so it is opened again to try the other button.
        app->dialog = ui::dialogs::LauncherUpdate{launcher_release()};
        settle();
        // Unlike the commands, which sent() empties, the links pile up until cleared; the
        // comparison below expects exactly one.
        links.clear();
        click(can_self_update ? "Update and restart" : "Download");
        EXPECT_FALSE(app->dialog.has_value());
        if (can_self_update)
            EXPECT_EQ(sent(), std::vector<std::string>{"SelfUpdate"});
        else
            EXPECT_EQ(links, std::vector<std::string>{"https://downloads.example/launcher.msi"});
    }
}

// The limit applies after dismissed notices are left out: of n1 to n5 the first three show, and
// once n1 is dismissed the window moves on to n2, n3 and n4, with n5 still waiting.
TEST_F(BannersTest, AtMostThreeNoticesShowAndADismissalLasts) {
    for (int i = 1; i <= 5; ++i) app->notices.push_back(notice("n" + std::to_string(i), "Title " + std::to_string(i)));
    settle();
    for (const char* shown : {"Title 1", "Title 2", "Title 3"}) EXPECT_NE(find(shown), nullptr) << shown;
    EXPECT_EQ(find("Title 4"), nullptr);
    // In feed order, top to bottom.
    EXPECT_LT(find("Title 1")->min.y, find("Title 2")->min.y);
    EXPECT_LT(find("Title 2")->min.y, find("Title 3")->min.y);
    // Each of the three banners has a button of this name; the click lands on the topmost one, as
    // the recorded id n1 shows.
    click("Dismiss");
    EXPECT_EQ(app->settings.dismissed_notices, (std::set<std::string>{"n1"}));
    settle();
    EXPECT_EQ(find("Title 1"), nullptr);
    EXPECT_NE(find("Title 4"), nullptr);
    EXPECT_EQ(find("Title 5"), nullptr);
    // The same notice carried again by a later feed stays dismissed.
    app->notices.front() = notice("n1", "Title 1 again", "Other body", "https://www.example.com/x");
    settle();
    // Title, body and link are all new and only the id is the same, so the dismissal must go by
    // id.
    EXPECT_EQ(find("Title 1 again"), nullptr);
}

TEST_F(BannersTest, ANoticeShowsWhatItHasAndOffersOnlyASafeLink) {
    app->notices = {notice("a", "", "Only a body"), notice("b", "Only a title", "", "https://www.example.com/news"),
                    notice("c", "Unsafe", "", "javascript:alert(1)")};
    settle();
    EXPECT_NE(find("Only a body"), nullptr);
    EXPECT_NE(find("Only a title"), nullptr);
    int learn_more = 0;
    // Each comparison adds 0 or 1, so this counts the buttons. The count matters because find()
    // would be content with a single one and not notice a second.
    for (const ui::AccessRecord& record : ui::access_records()) learn_more += record.label == "Learn more ↗";
    // Only the second notice may have the button: the first has no link, and the third's is not a
    // web address. This also makes the click below unambiguous.
    EXPECT_EQ(learn_more, 1);
    click("Learn more ↗");
    EXPECT_EQ(links, std::vector<std::string>{"https://www.example.com/news"});
}

// Runs with and without a link, because "Learn more" widens the room the actions take and so
// narrows what is left for the texts.
TEST_F(BannersTest, ANoticesWrappedTextStaysClearOfItsActions) {
    const std::string title = "A title long enough to wrap in a banner of the narrowest main window there is";
    std::string body;
    for (int i = 0; i < 12; ++i) body += "The body of the notice goes on for a while, so that it wraps. ";
    for (const std::optional<std::string>& link :
         {std::optional<std::string>(), std::optional<std::string>("https://www.example.com/n")}) {
        app->notices = {notice("long", title, body, link)};
        for (const ImVec2 window : {kDefaultWindow, ImVec2(824, 760)}) {
            SCOPED_TRACE(::testing::Message() << window.x << (link ? " with a link" : ""));
            resize(window);
            settle();
            const ui::AccessRecord* dismiss = find("Dismiss");
            const ui::AccessRecord* title_text = find(title);
            const ui::AccessRecord* body_text = find(body);
            ASSERT_TRUE(dismiss && title_text && body_text);
            // The left edge of the leftmost action: Dismiss alone, or "Learn more" where there is
            // one. Neither text may reach past it.
            float actions = dismiss->min.x;
            if (const ui::AccessRecord* more = find("Learn more ↗")) actions = std::min(actions, more->min.x);
            EXPECT_EQ(find("Learn more ↗") != nullptr, link.has_value());
            // Guards the test itself: a body that fitted on one line would pass the check below
            // without ever having been pressed against the actions.
            EXPECT_GT(body_text->max.y - body_text->min.y, 40) << "the body did not wrap";
            for (const ui::AccessRecord* text : {title_text, body_text}) EXPECT_LE(text->max.x, actions);
        }
    }
}

// Alerts come one at a time and in order, and an open dialog goes before them. Opening the link or
// clicking the backdrop leaves the alert standing; OK records its id and brings up the next.
TEST_F(BannersTest, AnAlertWaitsForTheOpenDialogAndClosesOnlyWithOk) {
    app->alerts = {notice("al1", "Alert one", "Body one", "https://www.example.com/alert"),
                   notice("al2", "Alert two", "Body two")};
    app->dialog = ui::dialogs::Settings{};
    settle();
    EXPECT_EQ(find("Alert one"), nullptr);
    app->dialog.reset();
    settle();
    ASSERT_NE(find("Alert one"), nullptr);
    click("Open link");
    EXPECT_EQ(links, std::vector<std::string>{"https://www.example.com/alert"});
    for (int i = 0; i < 20; ++i) frame();
    click_at(ImVec2(3, 300));  // the backdrop
    settle();
    EXPECT_NE(find("Alert one"), nullptr);
    click("OK");
    settle();
    EXPECT_EQ(find("Alert one"), nullptr);
    EXPECT_NE(find("Alert two"), nullptr);
    // The second alert has no link, so the button of the first must not linger.
    EXPECT_EQ(find("Open link"), nullptr);
    click("OK");
    settle();
    // Alerts share the set of dismissed ids with the notice banners. Nothing here takes them out
    // of app->alerts; having their ids in the set is what leaves none pending.
    EXPECT_EQ(app->settings.dismissed_notices, (std::set<std::string>{"al1", "al2"}));
    EXPECT_EQ(ui::pending_alert(*app), nullptr);
}

// A window of that size on the screen at that zoom, laid out in points.
class ZoomedBannerTest : public BannersTest, public ::testing::WithParamInterface<ZoomCase> {};

// In a small window zoomed far in, the offer wraps inside the banner, which
// grows to hold it, and the chip, the offer and the actions lie whole inside
// the banner's margins, clear of one another, above the toolbar.
TEST_P(ZoomedBannerTest, TheOfferWrapsInsideTheBannerAndItsActionsStayWhole) {
    const ZoomCase& c = GetParam();
    // The zoom magnifies points, so the room for the layout shrinks by it: 900 x 560 at 2.5 leaves
    // 360 x 224 points.
    resize(ImVec2(c.screen.x / c.zoom, c.screen.y / c.zoom));
    for (const bool can_self_update : {true, false}) {
        SCOPED_TRACE(can_self_update ? "update and restart" : "download");
        app->capabilities.can_self_update = can_self_update;
        app->launcher_release = launcher_release();
        settle();
        // The banner's inside: the panel's lines less its 16-point margins.
        const ImGuiWindow* panel = ImGui::FindWindowByName("##central");
        ASSERT_NE(panel, nullptr);
        const float left = panel->ContentRegionRect.Min.x + 16;
        const float right = panel->ContentRegionRect.Max.x - 16;
        std::vector<const ui::AccessRecord*> parts;
        // The order counts: the action button is taken as parts[3] further down, so a label added
        // before it would shift that index.
        for (const std::string_view label :
             {std::string_view("Update"), kOffer, std::string_view("What's new ↗"),
              std::string_view(can_self_update ? "Update and restart" : "Download"), std::string_view("Dismiss")}) {
            const ui::AccessRecord* part = find(label);
            ASSERT_NE(part, nullptr) << label;
            parts.push_back(part);
        }
        // The toolbar's button stands for the first thing below the banner. Each part must end
        // above its top edge, which fails if the banner does not grow with its wrapped text.
        const ui::AccessRecord* square = find("Check for updates");
        ASSERT_NE(square, nullptr);
        for (const ui::AccessRecord* part : parts) {
            EXPECT_GE(part->min.x, left) << part->label;
            EXPECT_LE(part->max.x, right) << part->label;
            EXPECT_LT(part->max.y, square->min.y) << part->label << " reaches past the banner";
            for (const ui::AccessRecord* other : parts) {
                if (other == part) continue;
                // Two boxes overlap only if their ranges cross both across and down. The
                // comparisons are strict, so boxes that merely touch at an edge pass.
                const bool overlap = part->min.x < other->max.x && other->min.x < part->max.x &&
                                     part->min.y < other->max.y && other->min.y < part->max.y;
                EXPECT_FALSE(overlap) << part->label << " over " << other->label;
            }
        }
        // The action is offered on one line wherever the banner can hold it;
        // a banner narrower than the button puts its words on two lines, the
        // button as wide as the banner and a line taller.
        const ui::AccessRecord* action = parts[3];
        const float whole = ui::text_width(action->label, 0);
        // The width the label needs on one line, or the banner's whole inside where that is less.
        // With 200 points inside, a label of 150 needs a button of at least 150, and a label of
        // 240 one of at least 200.
        EXPECT_GE(action->max.x - action->min.x, std::min(whole, right - left));
        // Compares two yes-or-no answers: the button is taller than 34 points exactly when its
        // label is wider than the banner's inside. A needless second line fails this as surely as
        // a missing one.
        EXPECT_EQ(action->max.y - action->min.y > 34, whole > right - left) << action->max.y - action->min.y;
    }
}

// A notice in a small window zoomed far in keeps its words whole: where the
// room beside "Learn more" and Dismiss is narrower than its longest word, its
// title and body go under them, across the banner, rather than stand one
// letter a line (at 314 % in 720 x 500 the title once read "N", "e", "w"...).
TEST_P(ZoomedBannerTest, ANoticesTextsKeepTheirWordsWholeBesideOrUnderItsActions) {
    const ZoomCase& c = GetParam();
    resize(ImVec2(c.screen.x / c.zoom, c.screen.y / c.zoom));
    const std::string title = "New sound banks for the piano";
    const std::string body = "Three concert grands join the library this week.";
    // The link is given so that both actions stand in the banner, which leaves the texts the least
    // room beside them.
    app->notices = {notice("zoomed", title, body, "https://www.example.com/news")};
    settle();
    const ImGuiWindow* panel = ImGui::FindWindowByName("##central");
    ASSERT_NE(panel, nullptr);
    const float right = panel->ContentRegionRect.Max.x - 14;  // the notice's inner margin
    const ui::AccessRecord* heading = find(title);
    const ui::AccessRecord* text = find(body);
    const ui::AccessRecord* learn = find("Learn more ↗");
    const ui::AccessRecord* dismiss = find("Dismiss");
    ASSERT_TRUE(heading && text && learn && dismiss);
    // As wide as its longest words at least: "library" whole on a line.
    const float word = ui::text_galley(ui::FontFamily::Proportional, 14, "library", 0).size.x;
    // A text box narrower than its longest word would have to break that word. "library" is among
    // the longest words of the body and "banks" among those of the title, each measured in the
    // font its text is compared in.
    EXPECT_GE(text->max.x - text->min.x, word) << "the body stands a few letters a line";
    EXPECT_GE(heading->max.x - heading->min.x, ui::text_galley(ui::FontFamily::Semibold, 14, "banks", 0).size.x)
        << "the title stands a few letters a line";
    // All four parts must keep off the right margin and clear of one another, whichever layout was
    // chosen, so this holds for texts beside the actions as well as under them.
    for (const ui::AccessRecord* part : {heading, text, learn, dismiss}) {
        EXPECT_LE(part->max.x, right) << part->label;
        for (const ui::AccessRecord* other : {heading, text, learn, dismiss}) {
            if (other == part) continue;
            const bool overlap = part->min.x < other->max.x && other->min.x < part->max.x &&
                                 part->min.y < other->max.y && other->min.y < part->max.y;
            EXPECT_FALSE(overlap) << part->label << " over " << other->label;
        }
    }
}

// In points these windows run from about 229 x 159 (720 x 500 at 3.14) to 560 x 380 (1120 x 760 at
// 2), so the cases cover a wide span of banner widths. Both tests above run once for each.
INSTANTIATE_TEST_SUITE_P(Zooms, ZoomedBannerTest,
                         ::testing::Values(ZoomCase{"Short250", ImVec2(900, 560), 2.5f},
                                           ZoomCase{"Narrow250", ImVec2(720, 630), 2.5f},
                                           ZoomCase{"Default300", ImVec2(1120, 760), 3.0f},
                                           ZoomCase{"Narrow300", ImVec2(720, 630), 3.0f},
                                           ZoomCase{"Short300", ImVec2(900, 560), 3.0f},
                                           ZoomCase{"Default200", ImVec2(1120, 760), 2.0f},
                                           ZoomCase{"Middle259", ImVec2(800, 560), 2.59f},
                                           ZoomCase{"Small314", ImVec2(720, 500), 3.14f}),
                         zoom_case_name);

}  // namespace
}  // namespace marovela::testing
