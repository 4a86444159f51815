// The install and uninstall dispatchers' decisions on a scratch disk with
// stand-in engines: the custom-folder rules in their order, what a first install
// would overwrite, the running check, the downgrade refusal and the removal by
// origin; the engine held back once the program quits; and start_app_job's
// refusal while the launcher restarts.
#include "native/backend/app_job.hpp"
#include "native/backend/install_dispatcher.hpp"
#include "native/backend/uninstall_dispatcher.hpp"
#include "platform/path_text.hpp"
#include "platform/sha256.hpp"
#include "support/scratch_folder.hpp"

#include "event_text.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The lookup result is dereferenced unchecked, so these tests need the piano's id to be in the
// catalogue.
const CatalogueEntry& dispatched_piano() { return *catalogue_entry_for("marovela-piano"); }

// Takes the first entry that has a plug-in name, so the tests don't depend on a particular id. If
// the catalogue loses its last plug-in, the throw fails the test with a readable reason instead of
// leaving nothing to return.
const CatalogueEntry& plugin_app() {
    for (const CatalogueEntry& entry : catalogue())
        if (entry.plugin_name)
            return entry;
    throw std::logic_error("the catalogue has no plug-in");
}

// Googletest builds a new fixture for each test, so the switches and both lists start fresh. A
// test sets the switches, calls a dispatcher with engines(), then reads `checked` and `removed` to
// see what the dispatcher asked for and in which state it stopped.
class Dispatchers : public ::testing::Test {
protected:
    // The callbacks hold `this` and read home, sandboxed and running when they are called, not
    // when the engines are built. A test can therefore change a switch between two calls, but the
    // returned engines must not outlive the fixture.
    InstallEngines engines() {
        InstallEngines e;
        e.home_folder = [this]() -> std::optional<fs::path> { return home; };
        e.in_flatpak = [this] { return sandboxed; };
        // The path is noted before the answer is given, so a test can tell "asked and not running"
        // from "never asked", and can see which program was meant.
        e.is_app_running = [this](const fs::path& program) {
            checked.push_back(platform::path_display(program));
            return running;
        };
        // Both removal engines succeed at once and only leave a word in `removed`. That word is
        // how RemovesByOrigin learns which route was taken, or that a refusal came before any
        // engine ran.
        e.uninstall_windows_product = [this](const CatalogueEntry&, const JobControl&, const ProgressSink&) {
            removed.push_back("windows product");
            return JobResult<void>();
        };
        e.uninstall_vst3 = [this](const CatalogueEntry&, const fs::path& bundle) {
            removed.push_back("bundle " + platform::path_display(bundle));
            return std::expected<void, std::string>();
        };
        return e;
    }
    // Sets the text as the piano's own folder and passes neither a detected copy nor a record. The
    // check thus sees a first install, where the custom folder counts; with an existing copy it
    // would follow that copy instead.
    FolderDecision folder_for(PackageKind kind, std::string text) {
        InstallLocations locations;
        locations.per_app["marovela-piano"] = std::move(text);
        return check_install_folder(dispatched_piano(), kind, std::nullopt, std::nullopt, locations, engines());
    }
    std::string text(const fs::path& path) const { return platform::path_display(path); }

    // Must stay declared before `home`, whose initialiser calls folder.path(): members are
    // initialised in the order of their declaration.
    testing::ScratchFolder folder;
    std::optional<fs::path> home = folder.path();
    bool sandboxed = false;
    bool running = false;
    Strings checked;
    Strings removed;
};

TEST_F(Dispatchers, ChecksACustomFolderInOrder) {
    fs::create_directories(folder / "Apps");
    const std::string apps = text(folder / "Apps");
    const std::string missing = text(folder / "Missing");
    struct Case {
        std::string what;
        PackageKind kind;
        std::string folder;
        std::string error;  // empty: accepted
    };
    // The failing inputs break more than one rule on purpose, so the message shows which rule
    // comes first. "relative/path" doesn't exist either, yet the answer is about the absolute
    // path; Apps"x is absolute and also missing, yet the answer is about its characters. The bytes
    // C2 85 are one control character, U+0085, in UTF-8, so a check of single ASCII bytes would
    // not catch it. Setup gets a folder that is fine, which leaves the package kind as the only
    // reason to refuse.
    const std::vector<Case> cases = {
        {"relative", PackageKind::PortableZip, "relative/path", "couldn't use install folder relative/path: choose an absolute path"},
        {"empty", PackageKind::PortableZip, "", "couldn't use install folder : choose an absolute path"},
        {"quote", PackageKind::PortableZip, apps + "\"x", "couldn't use install folder " + apps + "\"x: the path contains invalid characters"},
        {"C1 control", PackageKind::PortableZip, apps + "\xC2\x85", "couldn't use install folder " + apps + "\xC2\x85: the path contains invalid characters"},
        {"missing", PackageKind::Msi, missing, "couldn't use install folder " + missing + ": the folder is unavailable. Create it or reconnect its drive first"},
        {"unsupported kind", PackageKind::Setup, apps, "custom install folders aren't supported on this system"},
        {"portable", PackageKind::PortableZip, apps, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderDecision decision = folder_for(c.kind, c.folder);
        if (c.error.empty()) {
            ASSERT_TRUE(decision) << decision.error();
            // A portable install gets the chosen folder itself from this check. The subfolder
            // named after the app id comes in only with install_destination, tested further down.
            EXPECT_EQ(*decision, folder / "Apps");
        } else {
            ASSERT_FALSE(decision);
            EXPECT_EQ(decision.error(), c.error);
        }
    }
    // The write probe leaves nothing behind; a Windows Installer folder gets the app's name.
    EXPECT_TRUE(fs::is_empty(folder / "Apps"));
    // The same text gives two results by kind: Apps for the portable package above, Apps/Marovela
    // Piano for the MSI. The added subfolder doesn't exist yet, and the check doesn't ask for it.
    EXPECT_EQ(*folder_for(PackageKind::Msi, apps), folder / "Apps" / "Marovela Piano");
    // "~" is the home folder; without one the install stops.
    fs::create_directories(folder / "Music");
    // The part after "~" is joined to the home folder, here the scratch folder, and then has to
    // exist like any other custom folder. That is why Music is created first.
    EXPECT_EQ(*folder_for(PackageKind::PortableZip, "~/Music"), folder / "Music");
    home.reset();
    EXPECT_EQ(folder_for(PackageKind::PortableZip, "~").error(), "no home folder");
    // The sandbox refusal needs no bad folder: `apps` is the same text that was accepted in the
    // table above. Its message is the one an unsupported package kind gets.
    sandboxed = true;
    EXPECT_EQ(folder_for(PackageKind::PortableZip, apps).error(), "custom install folders aren't supported on this system");
}

TEST_F(Dispatchers, UpdatesStayWhereTheCopyIs) {
    InstallLocations locations;
    locations.root = "relative";  // would fail if it were looked at
    // No file is written at this path. The record alone is enough to make the call an update,
    // which is what keeps the relative root from being examined.
    const Record portable{.version = "1.0.0", .kind = PackageKind::PortableZip, .path = folder / "a.exe"};
    // The result has two layers. The outer one says that the check passed, and the empty optional
    // inside says that no custom folder applies, so success with nullopt differs from a refusal.
    EXPECT_EQ(*check_install_folder(dispatched_piano(), PackageKind::PortableZip, std::nullopt, portable, locations, engines()),
              std::nullopt);
    const fs::path found = folder / "Piano" / "piano.exe";
    const DetectedInstall msi{text(found), std::nullopt, std::nullopt, InstallOrigin::WindowsInstaller};
    // An MSI update is pointed at the folder that holds the detected program: Piano/piano.exe
    // gives Piano. The folder was never created here, so the check takes it from the detection
    // without testing the disk.
    EXPECT_EQ(*check_install_folder(dispatched_piano(), PackageKind::Msi, msi, std::nullopt, locations, engines()),
              found.parent_path());
    // The same detected copy gives no folder for a VST3 package. The parent folder is used for the
    // MSI kind, not for whatever kind happens to have a detected path.
    EXPECT_EQ(*check_install_folder(dispatched_piano(), PackageKind::Vst3Zip, msi, std::nullopt, locations, engines()),
              std::nullopt);
}

TEST_F(Dispatchers, FindsWhatAFirstInstallWouldOverwrite) {
    const DataDirs dirs{folder / "data", folder / "cache"};
    // Empty locations mean no custom folder, so the path tested is the default one,
    // apps/marovela-piano below the data folder. Only the record varies between the calls.
    const auto destination = [&](const std::optional<Record>& record) {
        return install_destination(dispatched_piano(), PackageKind::PortableZip, std::nullopt, record, {}, dirs, engines());
    };
    EXPECT_EQ(*destination(std::nullopt), std::nullopt);
    testing::write_test_file(dirs.data / "apps" / "marovela-piano" / "x.txt", "x");
    // One file inside is enough, and the answer names the app's whole folder rather than that
    // file, since the folder is what an install would replace.
    EXPECT_EQ(*destination(std::nullopt), dirs.data / "apps" / "marovela-piano");
    EXPECT_EQ(*destination(Record{}), std::nullopt);  // a recorded install is updated, not replaced
}

TEST_F(Dispatchers, TestsTheAppsFolderBelowACustomFolderForAPortableInstall) {
    const DataDirs dirs{folder / "data", folder / "cache"};
    fs::create_directories(folder / "Apps");
    InstallLocations locations;
    // This sets the general root instead of a folder for one app. The path looked at is the root
    // plus the app id, so Apps turns into Apps/marovela-piano.
    locations.root = text(folder / "Apps");
    const auto destination = [&] {
        return install_destination(dispatched_piano(), PackageKind::PortableZip, std::nullopt, std::nullopt, locations, dirs,
                                   engines());
    };
    // The custom folder itself is there (the folder check wants it), yet nothing of the app is.
    EXPECT_EQ(*destination(), std::nullopt);
    // The folder is left empty, and its mere existence makes it something to overwrite. The
    // install doesn't look for files inside before it reports the folder.
    fs::create_directories(folder / "Apps" / "marovela-piano");
    EXPECT_EQ(*destination(), folder / "Apps" / "marovela-piano");
}

TEST_F(Dispatchers, RefusesWhileRunningAndRefusesDowngrades) {
    const DataDirs dirs{folder / "data", folder / "cache"};
    Release release;
    release.tag = "2.0.0";
    release.version = *parse_version_lenient("2.0.0");
    const ChosenAsset asset{"marovela-piano-2.0.0-windows-x64-portable.zip", "https://x", std::string(64, 'a'), 10,
                            PackageKind::PortableZip};
    InstalledStore store;
    const InstallRecorder recorder(store, "marovela-piano", dirs);
    // With no HTTP clients, an install that passes all the checks still fails at the download.
    // Each call below therefore ends in an error, and only the message tells a refusal from a job
    // that was allowed to go on.
    const std::optional<HttpClients> no_agents;
    JobControl control{0};
    const ProgressSink sink = [](const JobProgress&) {};
    const InstallLocations locations;
    struct Case {
        std::string installed;
        bool replacing;
        bool refused;
    };
    // The offered release is 2.0.0. An equal version passes, so a reinstall is possible, and
    // 2.0.0-beta.1 passes because a pre-release sorts before its release. 2.0.1 and 3.0.0 are
    // newer and refused, but the same 2.0.1 passes once `replacing` is set, since a deliberate
    // replacement may go back to an older version.
    const std::vector<Case> cases = {
        {"2.0.0", false, false}, {"2.0.0-beta.1", false, false}, {"2.0.1", false, true},
        {"2.0.1", true, false},  {"3.0.0", false, true},
    };
    const std::string downgrade_of = "Cannot update Marovela Piano to 2.0.0: installed version ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        const DetectedInstall detected{"C:\\p.exe", std::nullopt, parse_version_lenient(c.installed),
                                       InstallOrigin::WindowsInstaller};
        const InstallJobContext context{no_agents, dirs, control, sink, locations, c.replacing};
        const auto outcome = install_release(dispatched_piano(), release, asset, detected, std::nullopt, context, recorder, engines());
        ASSERT_FALSE(outcome);  // nothing can be downloaded here
        // Compares in both directions: a refused case must have the downgrade text, and an allowed
        // one must fail with something else. A bare check for failure would hold in either case.
        EXPECT_EQ(outcome.error().message.starts_with(downgrade_of), c.refused) << outcome.error().message;
        if (c.refused) {
            EXPECT_EQ(outcome.error(), JobOutcome::failure(downgrade_of + c.installed + " is newer"));
        }
    }
    running = true;
    // The cases above may have asked about the program too. Emptying the list makes the comparison
    // at the end count this call alone.
    checked.clear();
    // Version 1.0.0 is older than the release, so the downgrade rule can't be what stops this
    // install. Only the running program is left as a reason.
    const DetectedInstall detected{"C:\\p.exe", std::nullopt, parse_version_lenient("1.0.0"), InstallOrigin::Launcher};
    const InstallJobContext context{no_agents, dirs, control, sink, locations, false};
    EXPECT_EQ(install_release(dispatched_piano(), release, asset, detected, std::nullopt, context, recorder, engines()).error(),
              JobOutcome::failure("Marovela Piano is running. Quit it, then try again."));
    EXPECT_EQ(checked, Strings{"C:\\p.exe"});
}

TEST_F(Dispatchers, RunsTheEngineOnlyWhenThePlacingGateLetsTheJobIn) {
    const DataDirs dirs{folder / "data", folder / "cache"};
    Release release;
    release.tag = "2.0.0";
    release.version = *parse_version_lenient("2.0.0");
    // The verified package is already in the downloads folder: nothing is requested.
    const std::string name = "marovela-piano-2.0.0-windows-x64.msi";
    // Size and hash in the asset are computed from these same 13 bytes, so the file in the
    // downloads folder passes as the complete package. Changing the text here keeps them in step;
    // writing other bytes to the file would make the package fail its check.
    const std::string bytes = "package bytes";
    testing::write_test_file(dirs.cache / "downloads" / name, bytes);
    const ChosenAsset asset{name, "https://downloads.example/" + name, *platform::sha256_hex(bytes), bytes.size(),
                            PackageKind::Msi};
    InstalledStore store;
    const InstallRecorder recorder(store, "marovela-piano", dirs);
    const std::optional<HttpClients> agents = *make_http_clients(std::nullopt);
    JobControl control{0};
    const ProgressSink sink = [](const JobProgress&) {};
    const InstallLocations locations;
    // The refusal has to come first. It leaves the package in the downloads folder, and the second
    // round installs that same file and then deletes it; in the opposite order, the refused round
    // would find no package.
    for (const bool let_in : {false, true}) {
        SCOPED_TRACE(let_in);
        int engine_runs = 0;
        InstallEngines e = engines();
        // Replaces one callback of the fixture's engines for this round. It holds references to
        // the round's own counters, so `e` must not be used after the round ends.
        e.install_msi = [&](const fs::path&, const std::optional<fs::path>&, const JobControl&, const ProgressSink&) {
            ++engine_runs;
            return JobResult<void>();
        };
        int asked = 0;
        const InstallJobContext context{.http_clients = agents,
                                        .data_folder = dirs,
                                        .control = control,
                                        .progress = sink,
                                        .install_locations = locations,
                                        .begin_placing = [&] {
                                            // The gate is asked exactly once per install, after
                                            // the package is ready and before the engine runs.
                                            // Counting the questions catches a job that skips the
                                            // gate as well as one that asks again.
                                            ++asked;
                                            return let_in;
                                        }};
        const auto outcome = install_release(dispatched_piano(), release, asset, std::nullopt, std::nullopt, context, recorder, e);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(engine_runs, let_in ? 1 : 0);
        if (let_in) {
            ASSERT_TRUE(outcome) << outcome.error().message;
            EXPECT_FALSE(fs::exists(dirs.cache / "downloads" / name));  // installed: the package goes
        } else {
            ASSERT_FALSE(outcome);
            // A closed gate is reported as paused, not as a failure: nothing went wrong, and the
            // job can go on later from the kept package.
            EXPECT_EQ(outcome.error(), JobOutcome::paused());
            EXPECT_TRUE(fs::exists(dirs.cache / "downloads" / name));  // kept for the next start
        }
    }
}

TEST_F(Dispatchers, RemovesByOrigin) {
    JobControl control{0};
    const ProgressSink sink = [](const JobProgress&) {};
    // Folds an attempt into one text: the first engine that ran, "-" for a success without an
    // engine, or the error message. Both lists are emptied first, so what a test reads afterwards
    // belongs to the latest attempt only.
    const auto remove = [&](const CatalogueEntry& entry, InstallOrigin origin, std::optional<Record> record = {}) {
        removed.clear();
        checked.clear();
        const DetectedInstall detected{"C:\\Plug.vst3", std::nullopt, std::nullopt, origin};
        const auto outcome = uninstall_app(entry, detected, record, control, sink, engines());
        return outcome ? (removed.empty() ? std::string("-") : removed.front()) : outcome.error().message;
    };
    const std::string name(dispatched_piano().name);
    EXPECT_EQ(remove(dispatched_piano(), InstallOrigin::WindowsInstaller), "windows product");
    // The origin decides here, not the kind of app: a plug-in that came through Windows Installer
    // is removed as a product, and the same plug-in found in a VST3 folder is removed as a bundle.
    EXPECT_EQ(remove(plugin_app(), InstallOrigin::WindowsInstaller), "windows product");
    EXPECT_EQ(remove(plugin_app(), InstallOrigin::Vst3Folder), "bundle C:\\Plug.vst3");
    EXPECT_TRUE(checked.empty());  // a plug-in folder has no running check
    // The Launcher origin isn't enough for a removal. The record says MSI, which is no copy the
    // launcher can delete by its own record, so the request is refused.
    EXPECT_EQ(remove(dispatched_piano(), InstallOrigin::Launcher, Record{.kind = PackageKind::Msi}),
              "Marovela Launcher can't be removed from here");
    // The piano has no plug-in bundle, so the VST3 origin doesn't reach the bundle engine for it
    // and ends in the general refusal with the origin's label.
    EXPECT_EQ(remove(dispatched_piano(), InstallOrigin::Vst3Folder), "VST3 folder can't be removed from here");
    EXPECT_EQ(remove(dispatched_piano(), InstallOrigin::SystemBinary),
              name + " was installed outside the launcher. Update or remove it the way it was installed.");
    EXPECT_EQ(remove(dispatched_piano(), InstallOrigin::Flatpak), std::string(install_origin_label(InstallOrigin::Flatpak)) +
                                                          " can't be removed from here");
    running = true;
    // This is the same request that succeeded at the start, now with the program running. The
    // empty `removed` list below shows that the refusal came before the engine, not after it.
    EXPECT_EQ(remove(dispatched_piano(), InstallOrigin::WindowsInstaller), name + " is running. Quit it, then try again.");
    EXPECT_TRUE(removed.empty());
}

TEST(AppJobStart, RefusesWhileTheLauncherRestartsAndLeavesNoJob) {
    auto shared = std::make_shared<BackendShared>(nullptr);
    // The environment has no HTTP clients and empty services. That is enough because both starts
    // below are turned away before a job would need them.
    auto environment = std::make_shared<const AppJobEnvironment>(
        AppJobEnvironment{BackendContext{{}, {}, shared, std::nullopt, Platform{}, {}}, {}});
    shared->restarting_for_update.store(1);
    start_app_job(environment, "marovela-piano", AppJobMode::Uninstall);
    // start_app_job returns nothing to check, so the refusal can only be seen as a JobFailed event
    // in the shared queue. Taking the events also empties the queue for the second half.
    EXPECT_EQ(testing::event_texts(take_events(*shared)),
              Strings{"JobFailed marovela-piano: Marovela Launcher is restarting to finish its update. Try again once it's back."});
    // An entry left behind here would make the app look busy, and later starts would be ignored
    // without a message.
    EXPECT_TRUE(shared->jobs.copy().empty());
    // A busy id is ignored without a word, also while restarting.
    shared->jobs.with([](JobMap& jobs) { jobs["marovela-piano"] = make_job_control(); });
    // The restart flag is still set, yet no event arrives. The busy check therefore comes before
    // the restart check; swapped, this call would report a failure for an app whose job is still
    // going.
    start_app_job(environment, "marovela-piano", AppJobMode::Uninstall);
    EXPECT_TRUE(take_events(*shared).empty());
}

}  // namespace
}  // namespace marovela
