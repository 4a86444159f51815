// The per-pass tick: the order of its steps, refresh and check timing, every event
// rule, job outcomes, notifications and the quit request.
#include "ui/app/ui_app_fixture.hpp"

#include <functional>

namespace marovela::testing {
namespace {

using ui::UiApp;
namespace dialogs = ui::dialogs;

// Without a version the record carries no install at all, which reports that the app isn't there.
// That differs from installed_at(std::nullopt), an install whose version is unknown.
events::InstallRecord record_event(std::string_view app_id, std::optional<std::string_view> version) {
    return {std::string(app_id), version ? std::optional(installed_at(*version)) : std::nullopt};
}

// The version text goes into both the release and its one asset name: "marovela-piano" with
// "2.0.0" gives "marovela-piano-2.0.0-windows-x64-portable.zip". It has to parse, because
// release_of dereferences the parse result without a check. Tests that need another source or a
// release state other than Release build the event themselves.
events::AppRelease release_event(std::string_view app_id, std::string_view version) {
    return {release_state(release_of(version, {std::string(app_id) + "-" + std::string(version) +
                                               "-windows-x64-portable.zip"})),
            std::string(app_id), ReleaseSource::ReleaseFeed};
}

// JobFailed is the event for every way a job ends, success and cancellation included; this helper
// builds the one whose outcome is a failure with the given text.
events::JobFailed failure(std::string_view app_id, std::string_view text) {
    return {JobOutcome::failure(std::string(text)), std::string(app_id)};
}

// Pins the order of a pass: preferences first, then the refresh, then the check. Each case gets a
// new app from make(), but the backend state is shared, so submitted() also has to empty the list
// for the next case.
TEST_F(UiAppTest, APassSubmitsItsCommandsInTheOrderOfItsSteps) {
    struct Case {
        const char* name;
        std::function<void(UiApp&)> before;  // runs after make(), before the pass
        std::vector<std::string> expected;
    };
    // Copied into a local so that the case lambdas can capture it by value. No pass in this test
    // moves the clock, so the one value holds for all cases.
    const std::int64_t now = state->now;
    // The very first pass asks for a check whatever the settings say, and the timed rule then
    // decides separately. With no last check both ask, hence two CheckFeed entries; a check 60 s
    // ago or CheckEvery::Never silences just the timed one.
    const Case cases[] = {
        {"first pass, never checked: configure, the first check, then the due check",
         [](UiApp&) {}, {"Configure", "CheckFeed(auto)", "CheckFeed(auto)"}},
        {"first pass, checked a minute ago", [now](UiApp& t) { t.settings.last_check = now - 60; },
         {"Configure", "CheckFeed(auto)"}},
        {"first pass, checks switched off",
         [](UiApp& t) { t.settings.check_every = CheckEvery::Never; }, {"Configure", "CheckFeed(auto)"}},
        {"later pass with new preferences, a due refresh and a due check",
         [now](UiApp& t) {
             // Marks the start-up check as done, so that the single CheckFeed expected here can
             // come from the timed rule alone.
             t.first_pass_done = true;
             // Configure is sent when the preferences differ from the ones sent last. The stored
             // defaults differ from the settings once prereleases is switched on in the next line;
             // in the last case they still match, so nothing is sent.
             t.last_prefs = BackendPrefs{};
             t.settings.prereleases = true;
             // Exactly 300 s is already due. The window counts as focused before and during this
             // pass, so the five-minute limit applies and not the shorter one after a refocus.
             t.last_refresh = now - 300;
             t.settings.last_check = now - 300;
         },
         {"Configure", "Refresh", "CheckFeed(auto)"}},
        {"later pass with nothing due",
         [now](UiApp& t) {
             t.first_pass_done = true;
             t.last_prefs = BackendPrefs{};
             t.last_refresh = now - 10;
             t.settings.last_check = now - 10;
         },
         {}},
    };
    for (const Case& c : cases) {
        make();
        c.before(*app);
        pass();
        EXPECT_EQ(submitted(), c.expected) << c.name;
        ASSERT_TRUE(last_repaint_after) << c.name;
        // With nothing left to wake for sooner, the pass asks for its next repaint after a minute,
        // whether or not it submitted commands.
        EXPECT_EQ(*last_repaint_after, 60.0) << c.name;
    }
}

// The limit is 30 s when the window goes from unfocused to focused in this pass and 300 s in the
// other three transitions, losing the focus included. The rows sit on both sides of each limit: 29
// and 30, 299 and 300.
TEST_F(UiAppTest, RefreshesThirtySecondsAfterARefocusAndEveryFiveMinutesOtherwise) {
    struct Case {
        bool focused_before;
        std::optional<bool> focused_now;
        std::int64_t elapsed;
        bool refresh;
    };
    const Case cases[] = {
        {false, true, 29, false}, {false, true, 30, true},  {true, true, 299, false},
        {true, true, 300, true},  {false, false, 299, false}, {false, false, 300, true},
        {true, false, 300, true}, {false, std::nullopt, 30, true},  // unknown focus counts as focused
        {true, true, -3600, true},  // the clock was set back: due at once
    };
    for (const Case& c : cases) {
        Settings settings;
        // Keeps the timed check out of the later pass, so that Refresh is the only command the
        // elapsed time can bring.
        settings.check_every = CheckEvery::Never;
        make(settings);
        // The first pass uses up Configure and the start-up check, and the submitted() after it
        // throws them away. Without this they would show up beside the Refresh under test.
        pass();
        submitted();
        // Set after the first pass, because each pass stores the focus it was given and that one
        // ran focused. The clock moves next; it isn't put back between cases, which is harmless as
        // each case measures from its own new app.
        app->window_focused = c.focused_before;
        state->now += c.elapsed;
        pass({}, c.focused_now);
        const std::vector<std::string> expected = c.refresh ? std::vector<std::string>{"Refresh"}
                                                            : std::vector<std::string>{};
        EXPECT_EQ(submitted(), expected) << c.focused_before << " -> " << c.focused_now.value_or(true) << " after "
                                         << c.elapsed;
        EXPECT_EQ(app->window_focused, c.focused_now.value_or(true));
        if (c.refresh) {
            EXPECT_EQ(app->last_refresh, state->now);
        }
    }
}

// The chosen interval makes no difference to when a check is due here: Day and FourHours are both
// due at 300 s, and Day is not at 299 s. Only Never switches the rule off, and a running check
// holds it back even when none was ever finished.
TEST_F(UiAppTest, ChecksAutomaticallyOnTheFiveMinuteRuleUnlessSwitchedOffOrRunning) {
    struct Case {
        CheckEvery every;
        std::optional<std::int64_t> last_check_age;
        bool running;
        bool check;
    };
    const Case cases[] = {
        {CheckEvery::Hour, std::nullopt, false, true},  {CheckEvery::Day, 299, false, false},
        {CheckEvery::FourHours, 300, false, true},      {CheckEvery::Day, 300, false, true},
        {CheckEvery::Never, std::nullopt, false, false}, {CheckEvery::Hour, std::nullopt, true, false},
        {CheckEvery::Hour, -86400, false, true},  // a last check in the future counts as due
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.check_every = c.every;
        // An age of -86400 puts the last check a day ahead of the clock. Treating that as due
        // keeps a clock that was set back from blocking checks for a whole day.
        if (c.last_check_age)
            settings.last_check = state->now - *c.last_check_age;
        make(settings);
        // Takes the start-up check out of the picture, and the fresh last_refresh in the next line
        // does the same for Refresh. Configure remains in each expected list, since a new app has
        // no preferences on record as sent.
        app->first_pass_done = true;
        app->last_refresh = state->now;
        app->check_running = c.running;
        pass();
        const std::vector<std::string> expected =
            c.check ? std::vector<std::string>{"Configure", "CheckFeed(auto)"} : std::vector<std::string>{"Configure"};
        EXPECT_EQ(submitted(), expected) << static_cast<int>(c.every) << " age " << c.last_check_age.value_or(-1);
    }
}

// The test queues no event saying that a check started or finished, so neither a running check nor
// a last check time can hold the next request back. The app has to remember when it last asked.
TEST_F(UiAppTest, AnAutomaticCheckThatNeverStartsIsAskedForAgainOnlyAfterFiveMinutes) {
    make();
    app->first_pass_done = true;
    pass();
    EXPECT_EQ(submitted(), (std::vector<std::string>{"Configure", "CheckFeed(auto)"}));
    // Each refusal wakes the UI; the passes it causes must not ask again.
    for (int i = 0; i < 5; ++i) {
        // Five rounds of 10 s stay well inside the 300 s wait, so each must submit nothing
        // although the last check is still unset and would count as due by itself.
        state->now += 10;
        pass({failure("marovela-piano", "secure connections aren't available on this system")});
        EXPECT_EQ(submitted(), std::vector<std::string>{});
    }
    // Now 350 s have passed since the request, which makes the check due again. The refresh is due
    // by the same clock and comes first in the order of the steps.
    state->now += 300;
    pass();
    EXPECT_EQ(submitted(), (std::vector<std::string>{"Refresh", "CheckFeed(auto)"}));
}

// A failed check is kept out only while a release is known. The known release also keeps its
// source: the failure comes from GitHub, yet the entry still says ReleaseFeed.
TEST_F(UiAppTest, AFailedCheckNeverHidesAKnownRelease) {
    make();
    pass({release_event("marovela-piano", "2.0.0")});
    ReleaseState failed;
    failed.kind = ReleaseState::Kind::CheckFailed;
    failed.message = "the feed couldn't be read";
    pass({events::AppRelease{failed, "marovela-piano", ReleaseSource::GitHub}});
    EXPECT_EQ(entry("marovela-piano").release.kind, ui::UiReleaseState::Kind::Release);
    EXPECT_EQ(entry("marovela-piano").source, ReleaseSource::ReleaseFeed);

    // NoRelease is a real answer and does replace the known release. This step is needed before
    // the second failure: once no release is known, there is nothing to protect and the failure's
    // message is stored.
    ReleaseState none;
    none.kind = ReleaseState::Kind::NoRelease;
    pass({events::AppRelease{none, "marovela-piano", ReleaseSource::ReleaseFeed}});
    EXPECT_EQ(entry("marovela-piano").release.kind, ui::UiReleaseState::Kind::NoRelease);
    pass({events::AppRelease{failed, "marovela-piano", ReleaseSource::ReleaseFeed}});
    EXPECT_EQ(entry("marovela-piano").release.message, "the feed couldn't be read");
}

// The launcher's own install record is in the list too: the launcher has an id but no entry, so
// its record must not land on an app, nor may an unknown id add one.
TEST_F(UiAppTest, EventsForAppsOutsideTheListChangeNoEntry) {
    make();
    // A copy, not a reference: the pass works on the entries in place, and a reference would
    // compare the entry with itself.
    const ui::AppEntry before = entry("marovela-piano");
    pass({release_event("trackloom", "1.0.0"), record_event("trackloom", "1.0.0"),
          events::Progress{JobProgress::of(JobProgress::Phase::Installing), "trackloom"},
          events::DownloadFlag{"trackloom", true}, events::KeptDownload{std::pair<std::uint64_t, std::uint64_t>{1, 2}, "trackloom"},
          events::InstallRecord{std::string(ui::kLauncherId), installed_at("1.0.0")}});
    const ui::AppEntry& after = entry("marovela-piano");
    EXPECT_EQ(after.release, before.release);
    EXPECT_EQ(after.installed, before.installed);
    EXPECT_EQ(after.job, before.job);
    EXPECT_FALSE(after.download_ready);
    EXPECT_FALSE(after.local_known);
    EXPECT_EQ(app->apps.size(), 1u);
}

// Four kinds of event for one app land in separate fields of its entry within a single pass,
// without overwriting each other.
TEST_F(UiAppTest, RecordsJobsDownloadsAndInstallsOfAnApp) {
    make();
    pass({record_event("marovela-piano", "1.0.0"),
          events::Progress{JobProgress::downloading(10, 100), "marovela-piano"},
          events::KeptDownload{std::pair<std::uint64_t, std::uint64_t>{10, 100}, "marovela-piano"},
          events::DownloadFlag{"marovela-piano", true}});
    const ui::AppEntry& piano = entry("marovela-piano");
    EXPECT_TRUE(piano.local_known);
    ASSERT_TRUE(piano.installed);
    EXPECT_EQ(piano.installed->version, parse_version_lenient("1.0.0"));
    EXPECT_EQ(piano.job, JobProgress::downloading(10, 100));
    EXPECT_EQ(piano.kept_download, (std::pair<std::uint64_t, std::uint64_t>{10, 100}));
    EXPECT_TRUE(piano.download_ready);
    // An empty install record removes the install but leaves local_known set. The flag tells
    // "looked and found nothing" apart from "not looked yet", which is how an entry starts.
    pass({events::InstallRecord{"marovela-piano", std::nullopt}});
    EXPECT_FALSE(entry("marovela-piano").installed);
    EXPECT_TRUE(entry("marovela-piano").local_known);
}

// The dialog needs all of these: a version that differs from the stored one, an update that won't
// happen by itself, no other dialog and no launcher job. Automatic updates count only if the
// launcher is able to update itself, so the second row opens the dialog although they are on.
TEST_F(UiAppTest, ALauncherReleaseOpensItsDialogOnlyWhenNewAndNotUpdatedAutomatically) {
    struct Case {
        const char* name;
        std::optional<std::string_view> stored;
        std::string_view offered;
        bool auto_update, can_self_update, dialog_open, job_running;
        bool opens;
    };
    // The comparison takes in build metadata: a stored 1.0.0 and an offered 1.0.0+7 are different
    // versions, so the dialog opens. Version ordering that ignores metadata would fail this row.
    const Case cases[] = {
        {"first offer, automatic updates off", std::nullopt, "1.0.0", false, true, false, false, true},
        {"first offer, cannot update itself", std::nullopt, "1.0.0", true, false, false, false, true},
        {"first offer, updated automatically", std::nullopt, "1.0.0", true, true, false, false, false},
        {"the same version again", "1.0.0", "1.0.0", false, true, false, false, false},
        {"a version differing only in build metadata", "1.0.0", "1.0.0+7", false, true, false, false, true},
        {"another dialog is open", std::nullopt, "1.0.0", false, true, true, false, false},
        {"the update runs already", std::nullopt, "1.0.0", false, true, false, true, false},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.auto_update_v2 = c.auto_update;
        make(settings);
        // Changed after make(), when the app already holds its own copy of the capabilities. The
        // expectation after the pass fails if the event goes by that older copy.
        state->capabilities.can_self_update = c.can_self_update;  // read again on the event
        if (c.stored)
            app->launcher_release = release_of(*c.stored);
        if (c.dialog_open)
            app->dialog = dialogs::Settings{};
        if (c.job_running)
            app->launcher_job = JobProgress::of(JobProgress::Phase::Verifying);
        pass({events::LauncherRelease{release_of(c.offered)}});
        EXPECT_EQ(app->capabilities.can_self_update, c.can_self_update) << c.name;
        // The offered release is stored in each case, also when no dialog opens.
        ASSERT_TRUE(app->launcher_release) << c.name;
        EXPECT_EQ(to_string(app->launcher_release->version), c.offered) << c.name;
        // A dialog being present isn't enough: in the row with another dialog open, the settings
        // dialog is still there, so the kind has to be checked.
        const bool opened = app->dialog && std::holds_alternative<dialogs::LauncherUpdate>(*app->dialog);
        EXPECT_EQ(opened, c.opens) << c.name;
    }
}

// Progress under the launcher's id goes to launcher_job and not to an app entry. It also means
// that the update is under way, so the dialog offering it has no more use.
TEST_F(UiAppTest, LauncherProgressClosesTheLauncherUpdateDialog) {
    make();
    app->dialog = dialogs::LauncherUpdate{release_of("2.0.0")};
    pass({events::Progress{JobProgress::downloading(1, 10), std::string(ui::kLauncherId)}});
    EXPECT_FALSE(app->dialog);
    EXPECT_EQ(app->launcher_job, JobProgress::downloading(1, 10));
    EXPECT_FALSE(entry("marovela-piano").job);
}

// Unlike a launcher release, which waits behind an open dialog, this question takes the place of
// whatever is open. The app id and path must arrive unchanged, as the dialog is all that holds
// them here.
TEST_F(UiAppTest, ConfirmReplaceReplacesTheOpenDialog) {
    make();
    app->dialog = dialogs::Notes{"marovela-piano"};
    pass({events::ConfirmReplace{"marovela-piano", "C:\\Apps\\Piano"}});
    ASSERT_TRUE(app->dialog);
    const auto* replace = std::get_if<dialogs::Replace>(&*app->dialog);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->app_id, "marovela-piano");
    EXPECT_EQ(replace->path, "C:\\Apps\\Piano");
}

// The outcome's kind picks the toast. A cancellation is worded by what the job was doing, so the
// phase must be read before the job is cleared: Removing and WaitingForOtherApp give "Uninstall
// cancelled", while Downloading or no job gives "Download cancelled". A cancelled install is
// worded by download_ready instead.
TEST_F(UiAppTest, AJobOutcomeClearsTheJobAndShowsTheRightToast) {
    using Phase = JobProgress::Phase;
    struct Case {
        const char* name;
        std::string app_id;
        std::optional<Phase> phase;
        bool download_ready;
        JobOutcome outcome;
        std::optional<std::string> toast;  // none: no toast
        bool error;
    };
    const std::string piano = "marovela-piano";
    const std::string launcher(ui::kLauncherId);
    // A pause the user asked for is silent, but this one arrives as a failure with its own text,
    // so it is shown as an error and stays for the longer time.
    const std::string paused_by_itself =
        "The download paused because the connection keeps dropping. Press Resume to continue where it stopped.";
    const Case cases[] = {
        {"success", piano, Phase::Installing, false, JobOutcome::succeeded("Marovela Piano installed: 2.0.0"),
         "Marovela Piano installed: 2.0.0", false},
        {"paused", piano, Phase::Downloading, false, JobOutcome::paused(), std::nullopt, false},
        {"paused by itself", piano, Phase::Reconnecting, false, JobOutcome::failure(paused_by_itself), paused_by_itself,
         true},
        {"cancelled while downloading", piano, Phase::Downloading, false, JobOutcome::cancelled(), "Download cancelled",
         false},
        {"cancelled without a job", piano, std::nullopt, false, JobOutcome::cancelled(), "Download cancelled", false},
        {"cancelled while removing", piano, Phase::Removing, false, JobOutcome::cancelled(), "Uninstall cancelled",
         false},
        {"cancelled while waiting for the app", piano, Phase::WaitingForOtherApp, false, JobOutcome::cancelled(),
         "Uninstall cancelled", false},
        {"the launcher's update cancelled", launcher, std::nullopt, false, JobOutcome::cancelled(), "Update cancelled",
         false},
        {"install cancelled, download kept", piano, Phase::Verifying, true, JobOutcome::install_cancelled(),
         "Install cancelled. The download is kept for the next try.", false},
        {"install cancelled", piano, Phase::Verifying, false, JobOutcome::install_cancelled(), "Install cancelled",
         false},
        {"an error", piano, Phase::Installing, false,
         JobOutcome::failure("the download doesn't match its published checksum"),
         "the download doesn't match its published checksum", true},
        // The kind decides, not the words: a failure that reads like a stop is still shown.
        {"a failure worded like a stop", piano, Phase::Installing, false, JobOutcome::failure("cancelled"), "cancelled",
         true},
    };
    for (const Case& c : cases) {
        make();
        if (c.app_id == piano) {
            entry(piano).job = c.phase ? std::optional(JobProgress::of(*c.phase)) : std::nullopt;
            entry(piano).download_ready = c.download_ready;
        } else {
            // The launcher has no entry, so its job is set here and the row's phase is unused. Its
            // phase is Downloading, yet the toast says "Update cancelled": the launcher's id takes
            // precedence over the phase.
            app->launcher_job = JobProgress::of(Phase::Downloading);
        }
        pass({events::JobFailed{c.outcome, c.app_id}});
        EXPECT_FALSE(entry(piano).job) << c.name;
        EXPECT_FALSE(app->launcher_job) << c.name;
        if (!c.toast) {
            EXPECT_TRUE(app->toasts.empty()) << c.name;
            // The case ends here, since there is no toasts[0] to look at.
            continue;
        }
        ASSERT_EQ(app->toasts.size(), 1u) << c.name;
        EXPECT_EQ(app->toasts[0].text, *c.toast) << c.name;
        EXPECT_EQ(app->toasts[0].error, c.error) << c.name;
        // Lifetimes count from the pass's ui_time of 100: an error expires at 108, anything else
        // at 104.5.
        EXPECT_DOUBLE_EQ(app->toasts[0].expires_at, ui_time + (c.error ? 8.0 : 4.5)) << c.name;
    }
}

// The toast is held back only if the dialog and the failure name the same app. With the dialog
// switched to trackloom, the same failure for the piano app is toasted.
TEST_F(UiAppTest, AnErrorForTheAppWhoseReplaceDialogIsOpenIsNotToasted) {
    make();
    app->dialog = dialogs::Replace{"marovela-piano", "C:\\Apps"};
    pass({failure("marovela-piano", "couldn't write C:\\Apps")});
    EXPECT_TRUE(app->toasts.empty());
    app->dialog = dialogs::Replace{"trackloom", "C:\\Apps"};
    pass({failure("marovela-piano", "couldn't write C:\\Apps")});
    EXPECT_EQ(app->toasts.size(), 1u);
}

// The event carries either an error text or the bytes, and the entry under the pair of app id and
// picture name becomes Failed or Loaded to match. A failure isn't final: a later success under the
// same key replaces it.
TEST_F(UiAppTest, PicturesTakeTheLatestResult) {
    make();
    pass({events::Picture{std::string("no such picture"), "marovela-piano", "lesson"}});
    const auto key = std::pair<std::string, std::string>{"marovela-piano", "lesson"};
    ASSERT_TRUE(std::holds_alternative<ui::pictures::Failed>(app->pictures.at(key)));
    pass({events::Picture{std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}, "marovela-piano", "lesson"}});
    const auto* loaded = std::get_if<ui::pictures::Loaded>(&app->pictures.at(key));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(*loaded->bytes, (std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}));
}

// The typed code belongs to one sign-in step. It is dropped when the address the code went to
// changes or the sign-in completes, but kept when only the message changes, so that a mistyped
// code can be corrected. The choice to use another address is reset under the same condition.
TEST_F(UiAppTest, AnAccountChangeEmptiesTheCodeOnlyWhenTheSignInMovedOn) {
    struct Case {
        const char* name;
        AccountSnapshot before, after;
        bool cleared;
    };
    const Case cases[] = {
        {"a code was sent", {}, {std::nullopt, "a@example.com"}, true},
        {"sent to another address", {std::nullopt, "a@example.com"}, {std::nullopt, "b@example.com"}, true},
        {"signed in", {std::nullopt, "a@example.com"}, {"a@example.com", "a@example.com"}, true},
        {"still waiting for the same code", {std::nullopt, "a@example.com"},
         {std::nullopt, "a@example.com", "that code isn't right"}, false},
    };
    for (const Case& c : cases) {
        make();
        // The earlier snapshot is set directly, so that the one event in the pass is the only
        // change and is compared with exactly this state.
        app->account = c.before;
        app->code_text = "123456";
        app->use_other_address = true;
        pass({events::Account{c.after}});
        EXPECT_EQ(app->code_text.empty(), c.cleared) << c.name;
        EXPECT_EQ(app->use_other_address, !c.cleared) << c.name;
        EXPECT_EQ(app->account, c.after) << c.name;
    }
}

// Loading the feed doesn't end the check: it still counts as running after FeedLoaded, until
// FeedCheckFinished arrives. That event also brings the time stored as the last check, and its
// outcome is kept as a number, 3 for Unreachable.
TEST_F(UiAppTest, FeedCheckEventsTrackTheRunningCheckAndItsOutcome) {
    make();
    pass({events::FeedCheckStarted{}, events::FeedLoaded{{Notice{std::nullopt, "n1", "Title", "Body", std::nullopt}},
                                                         {}}});
    EXPECT_TRUE(app->check_running);
    ASSERT_EQ(app->notices.size(), 1u);
    EXPECT_EQ(app->notices[0].id, "n1");
    pass({events::FeedCheckFinished{std::nullopt, 1'767'000'000, FeedCheckOutcome::Unreachable}});
    EXPECT_FALSE(app->check_running);
    EXPECT_EQ(app->settings.last_check, 1'767'000'000);
    EXPECT_EQ(app->feed_check_outcome, 3);
}

// The request is used up by the pass that makes it: the flag is down again afterwards, so a second
// pass leaves the host's count at 1.
TEST_F(UiAppTest, QuitForSelfUpdateAsksTheHostToQuitInTheSamePass) {
    make();
    pass({events::QuitForSelfUpdate{}});
    EXPECT_EQ(host.quit_requests, 1);
    EXPECT_FALSE(app->quit_requested);
    pass();
    EXPECT_EQ(host.quit_requests, 1);
}

// The app is made in SetUp with trackloom added. A test here must not call make() again, because
// the new app would list the piano app alone.
class UpdateNotifications : public UiAppTest {
protected:
    void SetUp() override {
        make();
        add_apps({"trackloom"});
    }
    // An update takes both halves, an installed 1.0.0 and a newer release. Queued together they
    // make it known within one pass.
    std::vector<BackendEvent> update_of(std::string_view app_id, std::string_view version) {
        return {record_event(app_id, "1.0.0"), release_event(app_id, version)};
    }
};

// The version is also stored under the app's id in the settings, which is what stops it from being
// announced again.
TEST_F(UpdateNotifications, OneUpdateNamesTheAppAndItsVersion) {
    pass(update_of("marovela-piano", "2.0.0"));
    ASSERT_EQ(host.notifications.size(), 1u);
    EXPECT_EQ(host.notifications[0].first, "Marovela Piano 2.0.0 is available");
    EXPECT_EQ(host.notifications[0].second, "Open Marovela Launcher to update.");
    EXPECT_EQ(app->settings.notified.at("marovela-piano"), "2.0.0");
}

TEST_F(UpdateNotifications, SeveralUpdatesInOnePassMakeOneNotification) {
    auto events = update_of("marovela-piano", "2.0.0");
    // Both pairs go into one vector because the notification is put together after all events of a
    // pass. Two passes would give two notifications with one app each.
    for (BackendEvent& event : update_of("trackloom", "3.1.0"))
        events.push_back(std::move(event));
    pass(std::move(events));
    ASSERT_EQ(host.notifications.size(), 1u);
    EXPECT_EQ(host.notifications[0].first, "2 updates are available");
    EXPECT_EQ(host.notifications[0].second, "Marovela Piano 2.0.0, Trackloom 3.1.0");
}

// A version counts as announced even if notifications were off when it appeared. So 2.0.0 stays
// silent after they are switched on, and 2.1.0 is the first one shown.
TEST_F(UpdateNotifications, EachVersionIsAnnouncedOnceEvenWhileNotificationsAreOff) {
    app->settings.notify = false;
    pass(update_of("marovela-piano", "2.0.0"));
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_EQ(app->settings.notified.at("marovela-piano"), "2.0.0");
    app->settings.notify = true;
    pass(update_of("marovela-piano", "2.0.0"));
    EXPECT_TRUE(host.notifications.empty());
    pass(update_of("marovela-piano", "2.1.0"));
    ASSERT_EQ(host.notifications.size(), 1u);
    EXPECT_EQ(host.notifications[0].first, "Marovela Piano 2.1.0 is available");
}

// A hidden app's update isn't noted as announced either, unlike one that arrives while
// notifications are off.
TEST_F(UpdateNotifications, HiddenAppsAndPassesWithoutChangesAnnounceNothing) {
    app->settings.hidden.insert("trackloom");
    pass(update_of("trackloom", "3.1.0"));
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_FALSE(app->settings.notified.contains("trackloom"));
    // Progress alone changes nothing: an update that is already known stays unannounced
    // until a pass that changes something.
    entry("marovela-piano").local_known = true;
    // The install and the release are written straight into the entry. Sent as events they would
    // count as changes and set off the very announcement that must not come.
    entry("marovela-piano").installed = installed_at("1.0.0");
    entry("marovela-piano").release = ui::UiReleaseState::from(release_event("marovela-piano", "2.0.0").state);
    pass({events::Progress{JobProgress::of(JobProgress::Phase::Verifying), "marovela-piano"}});
    EXPECT_TRUE(host.notifications.empty());
}

}  // namespace
}  // namespace marovela::testing
