// The action button's row: its choice in every state, its labels at each width
// threshold, and its widths.
#include "ui/list/action_row.hpp"

#include "../app/ui_app_fixture.hpp"

namespace marovela::testing {
namespace {

using ui::ActionClick;
using ui::ActionRowKind;
using ui::ActionWidget;

// Asks ui::action_row and its width helpers what the row should show and compares the returned
// values, without drawing anything. The width tests need only numbers. The others prepare an
// entry's release, job or kept download through the fixture and pass the status in directly.
// Together they fix the order of precedence: a job comes before a kept download, which comes
// before the status, while a build that does not install offers a download link. Sizes are written
// in kMiB so that the labels come out as round figures.
constexpr std::uint64_t kMiB = 1024 * 1024;

// Sets up a Windows build that installs apps, with one ordinary app and one plug-in. Tests that
// need another platform or build change these values after SetUp.
class ActionRowTest : public UiAppTest {
protected:
    void SetUp() override {
        make();
        add_apps({"qiv-piano"});  // a plug-in
        app->platform.os = Os::Windows;
        app->capabilities.installs_apps = true;
    }
    ui::AppEntry& piano() { return entry("marovela-piano"); }
    // Replaces the entry's release with version 2.0.0, the number that the update labels expect.
    // The asset list may stay empty where the status alone decides the row.
    void offer(std::string_view id, std::vector<std::string> assets = {}) {
        entry(id).release = ui::UiReleaseState::from(release_state(release_of("2.0.0", std::move(assets))));
    }
    ui::ActionRow row(AppStatus status, float avail = 300, std::string_view id = "marovela-piano") {
        return ui::action_row(*app, entry(id), status, avail, 8);
    }
};

// Each widget follows the row down to a square, so that a narrow card's row
// keeps to the card (its label cut) rather than reach past it.
TEST(ActionWidths, FollowTheAvailableWidthDownToASquare) {
    // With squares of 34 and spacing 8, main is 204 - 42 = 162, resume is 204 - 2 * 42 = 120 and
    // bar is 4 less, 116. At 10 all three would be negative, so they stop at 34.
    EXPECT_EQ(ui::action_widths(204, 8), (ui::ActionWidths{162, 120, 116}));
    EXPECT_EQ(ui::action_widths(140, 8), (ui::ActionWidths{98, 56, 52}));
    EXPECT_EQ(ui::action_widths(10, 8), (ui::ActionWidths{34, 34, 34}));
    EXPECT_EQ(ui::action_widths(0, 8), (ui::ActionWidths{34, 34, 34}));
}

// The least row whose buttons, the "…" last, all lie inside it whichever row
// it shows.
TEST(ActionWidths, TheNarrowestRowIsTheLeastThatHoldsEveryRowsWidgets) {
    for (const float spacing : {0.0f, 8.0f, 12.0f}) {
        // One line for each kind of row: the main widget with one square, the resume button with
        // two, and the bar with two and its extra 4. The 0.01 absorbs float rounding.
        const auto fits = [&](float avail) {
            const ui::ActionWidths w = ui::action_widths(avail, spacing);
            return w.main + spacing + ui::kActionSquare <= avail + 0.01f &&
                   w.resume + 2 * (spacing + ui::kActionSquare) <= avail + 0.01f &&
                   w.bar + 2 * (spacing + ui::kActionSquare) + 4 <= avail + 0.01f;
        };
        // The bar row sets the limit. At spacing 8 it needs 34 + 2 * 42 + 4 = 122; at 121 the bar
        // is already down to its square and the row sticks out by 1.
        const float narrowest = ui::narrowest_action_row(spacing);
        EXPECT_TRUE(fits(narrowest)) << "spacing " << spacing;
        EXPECT_FALSE(fits(narrowest - 1)) << "spacing " << spacing;
    }
}

// A card keeps room for the squares of the row it shows: the main widget and
// the "…" of a status row, the bar, Pause and Cancel of a download.
TEST(ActionWidths, TheLeastRowHoldsItsOwnSquares) {
    // Neither row sets a kind, so the buttons switched on are all that tells the two apart. This
    // one needs 2 * 34 + 8 = 76.
    ui::ActionRow status;
    status.menu_button = true;
    EXPECT_EQ(ui::least_action_row(status, 8), 2 * ui::kActionSquare + 8);
    ui::ActionRow download;
    download.pause_button = true;
    download.cancel_button = "Cancel download";
    // Three squares, two gaps and the extra 4 make 122, the same as the narrowest row that fits
    // every kind.
    EXPECT_EQ(ui::least_action_row(download, 8), 3 * ui::kActionSquare + 2 * 8 + 4);
    EXPECT_EQ(ui::least_action_row(download, 8), ui::narrowest_action_row(8));
}

TEST_F(ActionRowTest, StatusRowFollowsTheStatus) {
    // The two flags prepare the entry: download_ready turns a plain offer into a retry, and
    // check_failed turns "Not available" into "Offline".
    struct Case {
        const char* name;
        AppStatus status;
        std::string_view id;
        bool download_ready;
        bool check_failed;
        ActionWidget widget;
        std::string label;
        std::string hover;
        ActionClick click;
    };
    const std::string still_here = "The download is still here. It's checked again, then installed.";
    const Case cases[] = {
        {"checking", AppStatus::Checking, "marovela-piano", false, false, ActionWidget::Inactive, "Checking…", "",
         ActionClick::None},
        {"install", AppStatus::Available, "marovela-piano", false, false, ActionWidget::Button, "Install", "",
         ActionClick::RequestInstall},
        {"retry install", AppStatus::Available, "marovela-piano", true, false, ActionWidget::Button, "Retry install",
         still_here, ActionClick::RequestInstall},
        {"open", AppStatus::UpToDate, "marovela-piano", false, false, ActionWidget::Button, "Open", "",
         ActionClick::Launch},
        {"open, versions unknown", AppStatus::Installed, "marovela-piano", false, false, ActionWidget::Button, "Open",
         "", ActionClick::Launch},
        {"a plug-in never opens", AppStatus::UpToDate, "qiv-piano", false, false, ActionWidget::Inactive,
         "Installed", "", ActionClick::None},
        {"a plug-in, versions unknown", AppStatus::Installed, "qiv-piano", false, false, ActionWidget::Inactive,
         "Installed", "", ActionClick::None},
        {"update", AppStatus::UpdateAvailable, "marovela-piano", false, false, ActionWidget::Button, "Update to 2.0.0",
         "", ActionClick::RequestInstall},
        {"retry update", AppStatus::UpdateAvailable, "marovela-piano", true, false, ActionWidget::Button,
         "Retry update to 2.0.0", still_here, ActionClick::RequestInstall},
        {"offline", AppStatus::NotAvailableHere, "marovela-piano", false, true, ActionWidget::Inactive, "Offline", "",
         ActionClick::None},
        {"not available", AppStatus::NotAvailableHere, "marovela-piano", false, false, ActionWidget::Inactive,
         "Not available", "", ActionClick::None},
        {"coming soon", AppStatus::ComingSoon, "marovela-piano", false, false, ActionWidget::Inactive, "Coming soon",
         "", ActionClick::None},
    };
    for (const Case& c : cases) {
        ui::AppEntry& e = entry(c.id);
        // The release and download_ready are set afresh for each case, as the cases share two
        // entries and would otherwise inherit what an earlier one left.
        if (c.check_failed)
            e.release = ui::UiReleaseState{ui::UiReleaseState::Kind::CheckFailed, std::nullopt, "offline"};
        else
            offer(c.id);
        e.download_ready = c.download_ready;
        const ui::ActionRow r = row(c.status, 204, c.id);
        EXPECT_EQ(r.kind, ActionRowKind::Status) << c.name;
        EXPECT_EQ(r.widget, c.widget) << c.name;
        EXPECT_EQ(r.label, c.label) << c.name;
        EXPECT_EQ(r.hover, c.hover) << c.name;
        EXPECT_EQ(r.click, c.click) << c.name;
        // 204 less one square and one gap, since a status row has only the "…" beside its main
        // widget.
        EXPECT_EQ(r.width, 162) << c.name;
        EXPECT_TRUE(r.menu_button) << c.name;
        EXPECT_FALSE(r.cancel_button) << c.name;
        EXPECT_FALSE(r.pause_button) << c.name;
    }
}

TEST_F(ActionRowTest, UpdateWithoutAKnownReleaseNamesNoVersion) {
    // No release is offered first, so there is no version to add and the label ends after "Update
    // to ".
    EXPECT_EQ(row(AppStatus::UpdateAvailable).label, "Update to ");
}

TEST_F(ActionRowTest, AKeptDownloadGivesTheResumeRowWhateverTheStatus) {
    struct Case {
        float avail;
        std::uint64_t done, total;
        std::string label;
        std::string hover;
    };
    // R = avail - 84.
    const Case cases[] = {
        {204, 42 * kMiB, 100 * kMiB, "Resume", "42 MB of 100 MB downloaded"},
        {233.9f, 42 * kMiB, 100 * kMiB, "Resume", "42 MB of 100 MB downloaded"},
        {234, 42 * kMiB, 100 * kMiB, "Resume \u00B7 42%", "42 MB of 100 MB downloaded"},
        {303.9f, 42 * kMiB, 100 * kMiB, "Resume \u00B7 42%", "42 MB of 100 MB downloaded"},
        {304, 42 * kMiB, 100 * kMiB, "Resume download \u00B7 42%", "42 MB of 100 MB downloaded"},
        {304, 42 * kMiB, 0, "Resume download", "42 MB downloaded"},
        {234, 42 * kMiB, 0, "Resume", "42 MB downloaded"},
    };
    // These three statuses would give quite different rows by themselves, so equal results show
    // that the kept download overrides them.
    for (AppStatus status : {AppStatus::Checking, AppStatus::UpToDate, AppStatus::Available}) {
        for (const Case& c : cases) {
            piano().kept_download = std::pair(c.done, c.total);
            const ui::ActionRow r = row(status, c.avail);
            EXPECT_EQ(r.kind, ActionRowKind::Resume) << c.avail;
            EXPECT_EQ(r.widget, ActionWidget::Button);
            EXPECT_EQ(r.label, c.label) << c.avail;
            EXPECT_EQ(r.hover, c.hover) << c.avail;
            EXPECT_EQ(r.click, ActionClick::RequestInstall);
            EXPECT_FLOAT_EQ(r.width, std::max(c.avail - 84, 90.0f));
            EXPECT_EQ(r.cancel_button, "Discard download");
            EXPECT_FALSE(r.pause_button);
            EXPECT_TRUE(r.menu_button);
        }
    }
}

TEST_F(ActionRowTest, DownloadLabelsFollowTheBarWidth) {
    struct Case {
        JobProgress job;
        float avail;  // B = avail - 88
        std::string label;
        std::optional<float> fraction;
    };
    // The bar text grows in steps: B = 150 (avail 238) adds the amount done, and B = 200 (avail
    // 288) adds the leading word. 559 of 1331 is 0.41998, shown as 42%, and 1331 / 1024 gives the
    // 1.3 GB. While reconnecting, the amounts wait for B = 200. An unknown total leaves the
    // fraction empty.
    const Case cases[] = {
        {JobProgress::downloading(559 * kMiB, 1331 * kMiB), 204, "42% of 1.3 GB", 559.0f / 1331},
        {JobProgress::downloading(12 * kMiB, 50 * kMiB), 237.9f, "24% of 50 MB", 0.24f},
        {JobProgress::downloading(12 * kMiB, 50 * kMiB), 238, "12 MB of 50 MB \u00B7 24%", 0.24f},
        {JobProgress::downloading(12 * kMiB, 50 * kMiB), 287.9f, "12 MB of 50 MB \u00B7 24%", 0.24f},
        {JobProgress::downloading(12 * kMiB, 50 * kMiB), 288, "Downloading 12 MB of 50 MB \u00B7 24%", 0.24f},
        {JobProgress::downloading(340 * kMiB, 0), 204, "340 MB", std::nullopt},
        {JobProgress::downloading(340 * kMiB, 0), 288, "Downloading 340 MB", std::nullopt},
        {JobProgress::reconnecting(12 * kMiB, 50 * kMiB), 287.9f, "Reconnecting…", 0.24f},
        {JobProgress::reconnecting(12 * kMiB, 50 * kMiB), 288, "Reconnecting… 12 MB of 50 MB", 0.24f},
        {JobProgress::reconnecting(12 * kMiB, 0), 288, "Reconnecting… 12 MB", std::nullopt},
    };
    for (const Case& c : cases) {
        piano().job = c.job;
        piano().kept_download = std::pair(kMiB, 2 * kMiB);  // a running job outranks a kept download
        const ui::ActionRow r = row(AppStatus::Available, c.avail);
        EXPECT_EQ(r.kind, ActionRowKind::Job) << c.label;
        EXPECT_EQ(r.widget, ActionWidget::Progress) << c.label;
        EXPECT_EQ(r.label, c.label);
        EXPECT_FLOAT_EQ(r.width, std::max(c.avail - 88, 100.0f)) << c.label;
        // Stops the test on a mismatch, because the next step reads both fractions and neither may
        // be empty there.
        ASSERT_EQ(r.fraction.has_value(), c.fraction.has_value()) << c.label;
        if (c.fraction) {
            EXPECT_FLOAT_EQ(*r.fraction, *c.fraction) << c.label;
        }
        EXPECT_TRUE(r.pause_button) << c.label;
        EXPECT_EQ(r.cancel_button, "Cancel download") << c.label;
        EXPECT_FALSE(r.menu_button) << c.label;
    }
}

TEST_F(ActionRowTest, PhasesWithoutTransferShowASweepOfTheMainWidth) {
    // Only waiting for another app can be cancelled; the other phases expect no cancel button at
    // all.
    struct Case {
        JobProgress::Phase phase;
        std::string label;
        std::optional<std::string> cancel;
    };
    const Case cases[] = {
        {JobProgress::Phase::Verifying, "Verifying checksum…", std::nullopt},
        {JobProgress::Phase::WaitingForOtherApp, "Waiting for another app…", "Cancel"},
        {JobProgress::Phase::Installing, "Installing…", std::nullopt},
        {JobProgress::Phase::Removing, "Removing…", std::nullopt},
    };
    for (const Case& c : cases) {
        // A job made from a phase alone carries no byte counts, hence no fraction and no Pause.
        piano().job = JobProgress::of(c.phase);
        const ui::ActionRow r = row(AppStatus::UpToDate, 204);
        EXPECT_EQ(r.label, c.label);
        // The main width, 204 - 42, and not the bar's 116: these rows have one square beside them
        // at most, the Cancel of the waiting phase.
        EXPECT_EQ(r.width, 162) << c.label;
        EXPECT_FALSE(r.fraction) << c.label;
        EXPECT_FALSE(r.pause_button) << c.label;
        EXPECT_EQ(r.cancel_button, c.cancel) << c.label;
        EXPECT_FALSE(r.menu_button) << c.label;
    }
}

TEST_F(ActionRowTest, ABuildThatDoesNotInstallOffersTheDownloadLink) {
    app->capabilities.installs_apps = false;
    piano().kept_download = std::pair(kMiB, 2 * kMiB);  // ignored here
    offer("marovela-piano", {"marovela-piano-2.0.0-windows-x64.msi"});
    // UpToDate would read "Open" in an installing build, so the download label shows that the
    // capability is looked at before the status.
    ui::ActionRow r = row(AppStatus::UpToDate, 204);
    EXPECT_EQ(r.kind, ActionRowKind::Download);
    EXPECT_EQ(r.widget, ActionWidget::Button);
    EXPECT_EQ(r.label, "Download for Windows");
    EXPECT_EQ(r.click, ActionClick::OpenLink);
    EXPECT_EQ(r.link, "https://downloads.example/x");
    EXPECT_EQ(r.width, 162);
    EXPECT_TRUE(r.menu_button);
    EXPECT_FALSE(r.cancel_button);

    // These two statuses keep their own labels even where nothing is installed, as there is no
    // download to offer yet.
    EXPECT_EQ(row(AppStatus::Checking).label, "Checking…");
    EXPECT_EQ(row(AppStatus::ComingSoon).label, "Coming soon");

    // Without a known system no asset can be matched, so the same release that gave a link above
    // now gives an inactive label.
    app->platform.os = std::nullopt;
    r = row(AppStatus::UpToDate);
    EXPECT_EQ(r.widget, ActionWidget::Inactive);
    EXPECT_EQ(r.label, "Not available");

    app->platform.os = Os::Linux;  // the release has nothing for Linux
    r = row(AppStatus::Available);
    EXPECT_EQ(r.widget, ActionWidget::Inactive);
    EXPECT_EQ(r.label, "Not available");
    EXPECT_EQ(r.click, ActionClick::None);
}

}  // namespace
}  // namespace marovela::testing
