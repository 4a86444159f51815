// The install action, the visible list, the user's check, the preferences sync and
// automatic updates.
#include "ui/app/app_actions.hpp"
#include "ui/app/ui_app_fixture.hpp"

#include <functional>

namespace marovela::testing {
namespace {

using ui::UiApp;
namespace dialogs = ui::dialogs;

// Checks the actions behind the app list against the commands they submit and the ids they show. A
// test builds the app with make(), puts entries into a chosen state with known() or by hand, calls
// one action and compares either visible_app_ids() or the texts from submitted(). Reading
// submitted() also empties it, so each expectation covers only what was submitted since the last
// read. Settings and platform facts that the app starts from are set before make().
std::string portable(std::string_view id, std::string_view version) {
    return std::string(id) + "-" + std::string(version) + "-windows-x64-portable.zip";
}

class AppActions : public UiAppTest {
protected:
    // The app installed at `installed` (or not installed), with a release at `latest`.
    void known(std::string_view id, std::optional<std::string_view> installed, std::string_view latest,
               std::optional<std::int64_t> published_at = std::nullopt) {
        // Replaces the installed copy and the release but leaves the entry's job and download flag
        // alone, so a test can call it again to publish a newer version. The only asset is a
        // Windows x64 portable ZIP.
        ui::AppEntry& e = entry(id);
        e.local_known = true;
        e.installed = installed ? std::optional(installed_at(*installed)) : std::nullopt;
        e.release = ui::UiReleaseState::from(release_state(release_of(latest, {portable(id, latest)}, published_at)));
    }
};

// The folder dialog needs three things at once: the build installs apps, the app isn't installed
// yet, and the system isn't FreeBSD. When one of them fails, the request goes straight to the
// backend.
TEST_F(AppActions, InstallOpensTheFolderDialogOnlyForAnAppThatIsNotInstalled) {
    struct Case {
        const char* name;
        Os os;
        bool installs_apps;
        bool installed;
        std::optional<std::string> per_app_folder;
        std::optional<std::string> dialog_folder;  // none: Install submitted at once
    };
    const Case cases[] = {
        {"not installed, no folder of its own", Os::Windows, true, false, std::nullopt, ""},
        {"not installed, a folder of its own", Os::Linux, true, false, "D:\\Music", "D:\\Music"},
        {"installed", Os::Windows, true, true, "D:\\Music", std::nullopt},
        {"no installs in place", Os::Windows, false, false, std::nullopt, std::nullopt},
        {"FreeBSD", Os::FreeBsd, true, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        state->platform.os = c.os;
        state->capabilities.installs_apps = c.installs_apps;
        Settings settings;
        // The common root is set in all rows, so a row with a folder of its own shows that this
        // folder wins: the dialog gets D:\Music and not E:\Root.
        settings.install_locations.root = "E:\\Root";
        if (c.per_app_folder)
            settings.install_locations.per_app["marovela-piano"] = *c.per_app_folder;
        make(settings);
        // Another dialog is open beforehand, so finding Install afterwards proves that the request
        // replaced it and didn't just fill an empty place.
        app->dialog = dialogs::Notes{"marovela-piano"};
        if (c.installed)
            entry("marovela-piano").installed = installed_at("1.0.0");
        ui::request_install(*app, "marovela-piano");
        if (c.dialog_folder) {
            ASSERT_TRUE(app->dialog) << c.name;
            const auto* install = std::get_if<dialogs::Install>(&*app->dialog);
            ASSERT_NE(install, nullptr) << c.name;
            EXPECT_EQ(install->folder, *c.dialog_folder) << c.name;
            // Opening the dialog must not submit anything; the install waits for the user's
            // answer.
            EXPECT_EQ(submitted(), std::vector<std::string>{}) << c.name;
        } else {
            EXPECT_EQ(submitted(), std::vector<std::string>{"Install marovela-piano"}) << c.name;
        }
    }
}

// The hidden app is installed and has an update, so it would match All, Installed and Updates too.
// It may turn up only under Hidden, which shows that hiding is decided before the status.
TEST_F(AppActions, FiltersByStatusAndKeepsHiddenAppsApart) {
    make();
    add_apps({"trackloom", "qiv-organ", "qiv-brass"});
    known("marovela-piano", "1.0.0", "2.0.0");  // update available
    known("trackloom", "1.0.0", "1.0.0");       // up to date
    known("qiv-organ", std::nullopt, "1.0.0");  // available
    known("qiv-brass", "1.0.0", "2.0.0");       // update available, but hidden
    app->settings.hidden.insert("qiv-brass");
    const std::pair<Filter, std::vector<std::string_view>> cases[] = {
        {Filter::All, {"marovela-piano", "trackloom", "qiv-organ"}},
        {Filter::Installed, {"marovela-piano", "trackloom"}},
        {Filter::Updates, {"marovela-piano"}},
        {Filter::NotInstalled, {"qiv-organ"}},
        {Filter::Hidden, {"qiv-brass"}},
    };
    for (const auto& [filter, expected] : cases) {
        app->settings.filter = filter;
        app->settings.view = ViewMode::Table;  // catalogue order, no grouping
        EXPECT_EQ(ui::visible_app_ids(*app), expected) << static_cast<int>(filter);
    }
}

// Blanks around the text are cut and case is ignored, so "  PIANO \t" finds both pianos by name. A
// text of blanks alone counts as no search and keeps the whole list, while a word found nowhere
// gives an empty one.
TEST_F(AppActions, SearchesNamesThenTaglinesIgnoringCaseAndSurroundingBlanks) {
    make();
    add_apps({"trackloom", "qiv-piano", "qiv-organ"});
    app->settings.view = ViewMode::Table;
    const std::pair<std::string, std::vector<std::string_view>> cases[] = {
        {"  PIANO \t", {"marovela-piano", "qiv-piano"}},
        {"mixing", {"trackloom"}},  // only in the tagline
        {"ORGANS", {"qiv-organ"}},  // "Tonewheel and pipe organs"
        {"harp", {}},
        {"   ", {"marovela-piano", "trackloom", "qiv-piano", "qiv-organ"}},
    };
    for (const auto& [search, expected] : cases) {
        app->search_text = search;
        EXPECT_EQ(ui::visible_app_ids(*app), expected) << '"' << search << '"';
    }
}

// Status isn't a key the grid offers, so it falls back to the name. The installed QIV Organ and
// Trackloom come first by name, then Marovela Piano and QIV Piano, which aren't installed.
TEST_F(AppActions, TheGridSortsByNameWithInstalledAppsFirstForKeysItDoesNotOffer) {
    make();
    add_apps({"trackloom", "qiv-piano", "qiv-organ"});
    known("marovela-piano", std::nullopt, "1.0.0");
    known("trackloom", "1.0.0", "1.0.0");
    known("qiv-piano", std::nullopt, "1.0.0");
    known("qiv-organ", "1.0.0", "1.0.0");
    app->settings.view = ViewMode::Grid;
    app->settings.sort = SortKey::Status;
    EXPECT_EQ(ui::visible_app_ids(*app),
              (std::vector<std::string_view>{"qiv-organ", "trackloom", "marovela-piano", "qiv-piano"}));
}

// The app dated 100 comes before the one dated 300 although only the latter is installed, so the
// table doesn't group. An app without a date goes last even in ascending order.
TEST_F(AppActions, TheTableSortsByReleaseDateAscendingWithoutGrouping) {
    make();
    add_apps({"trackloom", "qiv-piano"});
    known("marovela-piano", "1.0.0", "1.0.0", 300);
    known("trackloom", std::nullopt, "1.0.0", 100);
    known("qiv-piano", std::nullopt, "1.0.0", std::nullopt);
    app->settings.view = ViewMode::Table;
    app->settings.sort = SortKey::Released;
    app->settings.sort_descending = false;
    EXPECT_EQ(ui::visible_app_ids(*app), (std::vector<std::string_view>{"trackloom", "marovela-piano", "qiv-piano"}));
}

TEST_F(AppActions, TheUsersCheckAsksForAnUnthrottledCheckAndARefresh) {
    make();
    // An update queued earlier is planted here, because the user's check must forget it and let
    // automatic updates try it again.
    app->auto_queued.emplace("marovela-piano", "2.0.0");
    ui::check_now(*app);
    EXPECT_EQ(submitted(), (std::vector<std::string>{"CheckFeed(user)", "Refresh"}));
    EXPECT_TRUE(app->auto_queued.empty());
    EXPECT_EQ(app->last_refresh, state->now);
}

// The first sync has to configure the backend even though no setting was changed; a second one
// with equal settings stays silent.
TEST_F(AppActions, ConfiguresTheBackendFirstAndThenOnlyOnChanges) {
    make();
    ui::sync_backend_prefs(*app);
    ui::sync_backend_prefs(*app);
    EXPECT_EQ(submitted(), std::vector<std::string>{"Configure"});
    // The changes pile up in the same settings, so each row differs from the one before in a
    // single point. The last two hold the same two kinds and differ only in their order.
    const std::function<void(Settings&)> changes[] = {
        [](Settings& s) { s.prereleases = true; },
        [](Settings& s) { s.install_locations.root = "D:\\Apps"; },
        [](Settings& s) { s.install_locations.per_app["trackloom"] = "E:\\T"; },
        [](Settings& s) { s.preferred_kinds = {PackageKind::PortableZip, PackageKind::Msi}; },
        [](Settings& s) { s.preferred_kinds = {PackageKind::Msi, PackageKind::PortableZip}; },  // order counts
    };
    // Each change is synced twice: the first call must send it, and the second must find it
    // already sent.
    for (const auto& change : changes) {
        change(app->settings);
        ui::sync_backend_prefs(*app);
        EXPECT_EQ(submitted(), std::vector<std::string>{"Configure"});
        ui::sync_backend_prefs(*app);
        EXPECT_EQ(submitted(), std::vector<std::string>{});
    }
    ASSERT_TRUE(app->last_prefs);
    // The root came from the second change, so its presence after the fifth shows that the
    // remembered preferences are the complete current ones.
    EXPECT_EQ(app->last_prefs->install_locations.root, "D:\\Apps");
}

// An update is remembered once queued, so repeated calls don't submit it again. Only the user's
// check clears that memory.
TEST_F(AppActions, QueuesEachUpdateOnceUntilTheUserChecks) {
    make();
    add_apps({"trackloom"});
    known("marovela-piano", "1.0.0", "2.0.0");
    known("trackloom", "1.0.0", "3.0.0");
    entry("trackloom").download_ready = true;  // kept ready: installs from the download, not queued
    ui::queue_auto_updates(*app);
    ui::queue_auto_updates(*app);
    EXPECT_EQ(submitted(), std::vector<std::string>{"Install marovela-piano"});
    // With the kept download gone, Trackloom is queued for the first time. Marovela Piano isn't
    // repeated, as it was remembered above.
    entry("trackloom").download_ready = false;
    ui::queue_auto_updates(*app);
    EXPECT_EQ(submitted(), std::vector<std::string>{"Install trackloom"});
    ui::check_now(*app);
    // The result is dropped on purpose: this read clears the check's own two commands, so that the
    // next expectation sees only installs.
    submitted();
    ui::queue_auto_updates(*app);
    EXPECT_EQ(submitted(), (std::vector<std::string>{"Install marovela-piano", "Install trackloom"}));
}

// An app skipped because of a running job must not be remembered as queued, or it would never get
// its update once the job ends.
TEST_F(AppActions, SkipsRunningJobsAndQueuesANewVersionAgain) {
    make();
    known("marovela-piano", "1.0.0", "2.0.0");
    entry("marovela-piano").job = JobProgress::downloading(1, 2);
    ui::queue_auto_updates(*app);
    EXPECT_EQ(submitted(), std::vector<std::string>{});
    entry("marovela-piano").job.reset();
    ui::queue_auto_updates(*app);
    // The memory is keyed by id and version, so 2.1.0 counts as new although 2.0.0 was queued just
    // before.
    known("marovela-piano", "1.0.0", "2.1.0");
    ui::queue_auto_updates(*app);
    EXPECT_EQ(submitted(), (std::vector<std::string>{"Install marovela-piano", "Install marovela-piano"}));
    // The command texts are the same for both versions, so only this entry tells that the second
    // install was for 2.1.0.
    EXPECT_TRUE(app->auto_queued.contains({"marovela-piano", "2.1.0"}));
}

TEST_F(AppActions, TheLauncherUpdatesItselfOnceWhenItCan) {
    struct Case {
        const char* name;
        bool auto_update, can_self_update, job_running;
        bool queued;
    };
    const Case cases[] = {
        {"can update itself", true, true, false, true},
        {"automatic updates off", false, true, false, false},
        {"cannot update itself", true, false, false, false},
        {"its update runs already", true, true, true, false},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.auto_update_v2 = c.auto_update;
        state->capabilities.can_self_update = c.can_self_update;
        make(settings);
        app->launcher_release = release_of("0.8.0");
        if (c.job_running)
            app->launcher_job = JobProgress::of(JobProgress::Phase::Verifying);
        // Called twice so that the first row also proves the launcher's update is submitted once
        // and not on each call.
        ui::queue_auto_updates(*app);
        ui::queue_auto_updates(*app);
        const std::vector<std::string> expected =
            c.queued ? std::vector<std::string>{"SelfUpdate"} : std::vector<std::string>{};
        EXPECT_EQ(submitted(), expected) << c.name;
    }
}

// The launcher could update itself here and a newer release is known, yet nothing is submitted: a
// build that doesn't install apps skips the launcher's update along with those of the apps.
TEST_F(AppActions, NothingIsQueuedWhileTheBuildDoesNotInstallApps) {
    state->capabilities.installs_apps = false;
    state->capabilities.can_self_update = true;
    make();
    known("marovela-piano", "1.0.0", "2.0.0");
    app->launcher_release = release_of("0.8.0");
    ui::queue_auto_updates(*app);
    EXPECT_EQ(submitted(), std::vector<std::string>{});
}

}  // namespace
}  // namespace marovela::testing
