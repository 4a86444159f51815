// The saved feed at start-up and the local scan: installed copies, the fallback
// to the system search, the downloads folder's clean-up and kept downloads.
#include "native/backend/local_scan.hpp"

#include "native/net/download_files.hpp"
#include "platform/detached_start.hpp"
#include "support/scratch_folder.hpp"

#include "event_text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

constexpr std::string_view kMirror = "http://127.0.0.1:8421/launcher/feed.json";
// The package address in saved_feed is built on this base, which lies in the same folder as the
// mirror's feed. If the two drift apart, the saved release no longer keeps its package and the
// first test fails.
constexpr std::string_view kMirrorFiles = "http://127.0.0.1:8421/launcher/files/";
const std::string kPackage = "marovela-piano-2.0.0-windows-x64.msi";

// Holds just enough for one release: one app, one asset of 10 bytes and one alert. json::array is
// spelled out because nlohmann/json turns a plain brace list of name and value pairs into an
// object, where the feed needs a list.
std::string saved_feed() {
    using nlohmann::json;
    json asset = {{"name", kPackage},
                  {"size_bytes", 10},
                  {"download_url", std::string(kMirrorFiles) + kPackage},
                  {"sha256", std::string(64, 'a')}};
    json release = {{"tag", "2.0.0"}, {"assets", json::array({asset})}};
    return json{{"release_info", {{"apps", {{"marovela-piano", {{"latest_release", release}}}}}}},
                {"important_notices", {{"alerts", json::array({json{{"title", "Careful"}}})}}}}
        .dump();
}

class LocalScan : public ::testing::Test {
protected:
    void TearDown() override {
        // A spawned scan holds its own reference to `shared` and may still be finishing when the
        // test body ends. This waits up to 10 seconds (2000 times 5 ms) for it to let go, so that
        // it can't call back into a destroyed fixture; the check after it fails if something kept
        // the reference.
        for (int i = 0; i < 2000 && shared.use_count() > 1; ++i)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(shared.use_count(), 1);
    }
    // The services are taken as they are at the time of the call, so a test sets its callbacks
    // before it scans. The empty optional stands for the HTTP clients: nothing in these tests can
    // go online.
    BackendContext context() {
        return BackendContext{dirs, std::string(kMirror), shared, std::nullopt, Platform{}, services};
    }
    // Runs the worker on the test's own thread, so its events are complete when it returns. The
    // flag is raised first because the worker expects to be marked as running and clears the mark
    // itself. The job's third member keeps its default here, which makes this a later scan and not
    // the one at start-up.
    Strings scan() {
        shared->local_scan_running.store(1);
        local_scan_worker(LocalScanJob{context(), shared->prefs.copy()});
        return testing::event_texts(take_events(*shared));
    }
    // Changes only the records in memory; installed.json isn't written. The program file at the
    // path is up to the test, which is how a record without its program is made.
    void record(std::filesystem::path path, std::string version = "1.2.0") {
        shared->installed.with([&](InstalledApps& apps) {
            apps["marovela-piano"] = Record{.version = version, .kind = PackageKind::PortableZip, .path = path};
        });
    }
    std::optional<DetectedInstall> installs_entry() {
        return installed_record_for(*shared, "marovela-piano");
    }
    std::filesystem::path downloads() const { return dirs.cache / "downloads"; }

    testing::ScratchFolder folder;
    DataDirs dirs{folder / "data", folder / "cache"};
    std::mutex mutex;
    std::condition_variable woken;
    std::shared_ptr<BackendShared> shared = std::make_shared<BackendShared>(nullptr);
    BackendServices services;
};

TEST_F(LocalScan, PublishesTheSavedFeedThroughTheMirror) {
    publish_cached_feed(context());
    EXPECT_TRUE(take_events(*shared).empty());  // no feed.json yet

    // The JSON is cut off in the middle. A damaged saved feed is treated like a missing one: no
    // event and no error, since a new feed can still be fetched.
    testing::write_test_file(dirs.cache / "feed.json", "{\"release_info\": [");
    publish_cached_feed(context());
    EXPECT_TRUE(take_events(*shared).empty());

    testing::write_test_file(dirs.cache / "feed.json", saved_feed());
    publish_cached_feed(context());
    // The release is announced before FeedLoaded, so a listener that acts on FeedLoaded already
    // knows the app's release.
    EXPECT_EQ(testing::event_texts(take_events(*shared)), (Strings{"AppRelease marovela-piano 2.0.0", "FeedLoaded 0/1"}));
    const auto stored = shared->releases.with([](const auto& releases) { return releases.at("marovela-piano"); });
    // With the mirror's base trusted, the saved release keeps its package.
    ASSERT_EQ(stored.assets.size(), 1u);
    EXPECT_EQ(stored.assets[0].name, kPackage);
    // A saved feed must not count as an answer from the network. If it filled these two, the
    // launcher would take old data for a check that was just made.
    EXPECT_TRUE(shared->answered_apps.copy().empty());
    EXPECT_EQ(shared->last_feed_check.copy(), std::nullopt);

    // The scan's download state already sees the saved release.
    std::filesystem::create_directories(downloads());
    // The partial file holds 4 bytes of a package of 10, which the scan reports as 4/10. The
    // finished package isn't there, so the download flag still says missing.
    testing::write_test_file(partial_download_path(downloads() / kPackage, 10), "1234");
    const Strings events = scan();
    EXPECT_EQ(events, (Strings{"InstallRecord marovela-piano none", "KeptDownload marovela-piano 4/10",
                               "DownloadFlag marovela-piano missing"}));
}

TEST_F(LocalScan, FindsTheRecordedCopyOrFallsBackToTheSystemSearch) {
    const std::filesystem::path program = folder / "apps" / "marovela-piano" / "MarovelaPiano.exe";
    testing::write_test_file(program, "MZ");
    std::vector<std::string> searched;
    std::optional<DetectedInstall> elsewhere;
    // Notes each search, so a case can show that the system was not searched at all and not merely
    // that the result was ignored.
    services.find_system_install = [&](const CatalogueEntry& entry) {
        searched.emplace_back(entry.id);
        return elsewhere;
    };
    struct Case {
        std::string what;
        std::string version;
        bool program_there;
        std::optional<DetectedInstall> elsewhere;
        std::string event;
        bool searched;
    };
    const DetectedInstall msi{"C:\\Program Files\\Marovela Piano", "{GUID}", parse_version_lenient("1.1.0"),
                              InstallOrigin::WindowsInstaller};
    // The order matters: the third case deletes the program's folder and nothing puts it back, so
    // the cases that need the program come first. The first case offers an MSI copy as well, and
    // the recorded copy still wins without a search. A version that can't be parsed, "nightly",
    // doesn't cost the app its installed state and is only shown as "?".
    const std::vector<Case> cases = {
        {"recorded copy", "1.2.0", true, msi, "InstallRecord marovela-piano Marovela Launcher 1.2.0", false},
        {"unreadable version", "nightly", true, {}, "InstallRecord marovela-piano Marovela Launcher ?", false},
        {"folder deleted, found elsewhere", "1.2.0", false, msi, "InstallRecord marovela-piano Windows Installer 1.1.0", true},
        {"folder deleted, found nowhere", "1.2.0", false, {}, "InstallRecord marovela-piano none", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        searched.clear();
        elsewhere = c.elsewhere;
        if (!c.program_there)
            std::filesystem::remove_all(program.parent_path());
        record(program, c.version);
        const Strings events = scan();
        ASSERT_FALSE(events.empty());
        // The installed state is the first event of a scan, ahead of the two about downloads.
        EXPECT_EQ(events[0], c.event);
        EXPECT_EQ(searched, c.searched ? Strings{"marovela-piano"} : Strings{});
        const std::optional<DetectedInstall> entry = installs_entry();
        if (c.event.ends_with("none")) {
            EXPECT_EQ(entry, std::nullopt);
        } else {
            ASSERT_TRUE(entry);
            // The origin tells the two sources apart: Launcher when the recorded program was on
            // the disk, Windows Installer when the search supplied the copy.
            EXPECT_EQ(entry->origin, c.program_there ? InstallOrigin::Launcher : InstallOrigin::WindowsInstaller);
        }
    }
}

TEST_F(LocalScan, KeepsTheFresherStateOfAJobThatFinishedDuringTheScan) {
    // The job ends while the scan is searching the system: its result stays, and
    // the scan sends no InstallRecord of its own for the app.
    const DetectedInstall from_job{"C:\\Apps\\MarovelaPiano.exe", std::nullopt, parse_version_lenient("2.0.0"),
                                   InstallOrigin::Launcher};
    services.find_system_install = [&](const CatalogueEntry&) {
        // Does what a finishing job does: the new copy and the raised finish count go in under one
        // access, so the scan can't see one without the other. The count is how the scan notices
        // that its own finding is out of date.
        shared->installs.with([&](InstalledCopies& installs) {
            installs.copies["marovela-piano"] = from_job;
            ++installs.job_finishes["marovela-piano"];
        });
        return std::optional<DetectedInstall>();
    };
    const Strings events = scan();
    for (const std::string& event : events)
        EXPECT_FALSE(event.starts_with("InstallRecord")) << event;
    EXPECT_EQ(installs_entry(), from_job);

    // A job that finished before the scan began doesn't hold the scan back.
    services.find_system_install = [](const CatalogueEntry&) { return std::optional<DetectedInstall>(); };
    // The finish count is still 1 from the job above, but it was 1 before this scan began as well.
    // Only a change during the scan matters, so the empty search result now replaces the job's
    // copy.
    EXPECT_EQ(scan()[0], "InstallRecord marovela-piano none");
    EXPECT_EQ(installs_entry(), std::nullopt);
}

TEST_F(LocalScan, AnyFileSystemObjectAtTheRecordedPathCounts) {
    const std::filesystem::path link = folder / "apps" / "MarovelaPiano.exe";
    std::filesystem::create_directories(link.parent_path());
    std::error_code error;
    // The link's target is never created. A test that follows links would call the path missing;
    // the scan counts the link itself, so it reports the copy and starts no search. Creating links
    // can be forbidden, on Windows for example, and the test is then skipped.
    std::filesystem::create_symlink(folder / "gone.exe", link, error);
    if (error)
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    record(link);
    int searches = 0;
    services.find_system_install = [&](const CatalogueEntry&) {
        ++searches;
        return std::optional<DetectedInstall>();
    };
    EXPECT_EQ(scan()[0], "InstallRecord marovela-piano Marovela Launcher 1.2.0");
    EXPECT_EQ(searches, 0);
}

TEST_F(LocalScan, PrunesTheDownloadsFolderByAge) {
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto days = [](int n) { return std::chrono::hours(24 * n); };
    struct File {
        std::string name;
        std::chrono::hours age;
        bool kept;
    };
    // Two age limits apply. A finished package is gone at 8 days and kept at 6, while a partial
    // download is kept at 29 days and gone at 31, so that an interrupted download can be continued
    // for longer.
    const std::vector<File> files = {
        {"old-installer.msi", days(8), false},
        {"recent-installer.msi", days(6), true},
        {"marovela-piano-2.0.0-windows-x64.msi.10.part", days(29), true},
        {"marovela-piano-1.0.0-windows-x64.msi.10.part", days(31), false},
    };
    for (const File& file : files) {
        testing::write_test_file(downloads() / file.name, "x");
        // The age is set after the file is written, since writing sets the time to now. All ages
        // count from one moment taken at the start.
        std::filesystem::last_write_time(downloads() / file.name, now - file.age);
    }
    scan();
    for (const File& file : files)
        EXPECT_EQ(std::filesystem::exists(downloads() / file.name), file.kept) << file.name;
}

TEST_F(LocalScan, RunsTheBankJobAfterClearingItsFlag) {
    bool ran = false;
    services.run_bank_job = [&](const std::shared_ptr<BackendShared>& given, const std::optional<HttpClients>& agents) {
        ran = true;
        EXPECT_EQ(given, shared);
        EXPECT_FALSE(agents.has_value());  // this backend has no HTTPS
        // The flag is already down when the bank job starts, so a long bank job doesn't keep the
        // next local scan from starting.
        EXPECT_EQ(shared->local_scan_running.load(), 0);
    };
    // Without HTTPS the scan still reports the installed copy and the download state.
    EXPECT_EQ(scan(), (Strings{"InstallRecord marovela-piano none", "KeptDownload marovela-piano none",
                               "DownloadFlag marovela-piano missing"}));
    // Without this, a scan that never called the bank job would pass, because the checks above sit
    // inside the callback.
    EXPECT_TRUE(ran);
}

TEST_F(LocalScan, ASecondScanWaitsForTheFirstPartOnly) {
    std::atomic<int> bank_jobs{0};
    services.run_bank_job = [&](const std::shared_ptr<BackendShared>&, const std::optional<HttpClients>&) {
        // The count changes under the mutex that the waiting test holds while it looks at the
        // count. Otherwise the wake-up could fall between that look and the start of the wait and
        // be lost.
        std::lock_guard lock(mutex);
        ++bank_jobs;
        woken.notify_all();
    };
    // Raised by hand to act as a scan in its first part. The spawn must then do nothing, which the
    // empty event queue and the untouched count show.
    shared->local_scan_running.store(1);
    spawn_local_scan(context());
    EXPECT_TRUE(take_events(*shared).empty());
    EXPECT_EQ(bank_jobs.load(), 0);

    shared->local_scan_running.store(0);
    spawn_local_scan(context());
    std::unique_lock lock(mutex);
    // The condition is tested before the first wait, so a bank job that ran before this line is
    // noticed too. The limit of 20 seconds only bounds a failing run.
    ASSERT_TRUE(woken.wait_for(lock, 20s, [&] { return bank_jobs.load() == 1; }));
    lock.unlock();
    // The bank job comes after the first part, so once it has run all three events are queued: the
    // installed state, the kept download and the download flag.
    EXPECT_EQ(testing::event_texts(take_events(*shared)).size(), 3u);
}

// A launcher stopped between placing a portable update and recording it: the
// start-up scan records what is on the disk and removes the stopped install's
// work folder; folders it can't tell for its own, and recovery files, stay.
TEST_F(LocalScan, StartUpScanTidiesAnInterruptedPortableUpdate) {
    const std::filesystem::path program = folder / "apps" / "marovela-piano" / "marovela-piano.exe";
    const std::filesystem::path staging = dirs.cache / "staging";
    // The work folder's name holds a process id after the app id. This one has the id of the
    // running process, so it may belong to a job of this launcher and has to stay.
    const std::string own = "marovela-piano-" + std::to_string(platform::current_process_id()) + "-5";
    // The fixture's programs carry their version as their whole content.
    services.read_exe_version = [](const std::filesystem::path& path) -> std::optional<Version> {
        return parse_version_lenient(testing::read_test_file(path));
    };
    struct Case {
        std::string what;
        std::string on_disk;      // the program's version; empty: none can be read
        bool job_running;
        bool leftover_backup;     // the stopped install's work folder holds a backup
        std::string recorded;     // the record's version after the scan
        bool leftover_removed;
    };
    // In the first case the disk has 1.1.0 and the record 1.0.0: the record moves to 1.1.0 and the
    // work folder goes. When the program's version can't be read, a backup may be the only good
    // copy and is kept, while a folder with just unpacked files can go. A running job of the app
    // stops both steps, because the folder and the record may be its own.
    const std::vector<Case> cases = {
        {"new program under the old record", "1.1.0", false, true, "1.1.0", true},
        {"record matches the disk", "1.0.0", false, true, "1.0.0", true},
        {"version unreadable, backup kept", "", false, true, "1.0.0", false},
        {"version unreadable, nothing to keep", "", false, false, "1.0.0", true},
        {"a job of the app runs", "1.1.0", true, true, "1.0.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one disk, so the program and the whole cache folder are cleared before
        // each one; a leftover kept by the case before would otherwise spoil the next result.
        std::filesystem::remove_all(folder / "apps");
        std::filesystem::remove_all(dirs.cache);
        testing::write_test_file(program, c.on_disk);
        const Record old{.version = "1.0.0", .kind = PackageKind::PortableZip, .path = program, .files = {program}};
        shared->installed.with([&](InstalledApps& apps) { apps["marovela-piano"] = old; });
        // This text is no valid record file, so a save would replace it. Finding it unchanged
        // later proves that the scan wrote nothing, which a comparison of equal records could not
        // show.
        testing::write_test_file(installed_file_path(dirs), "as saved before");
        const std::filesystem::path leftover = staging / "marovela-piano-999999-1765700000000000000";
        testing::write_test_file(leftover / (c.leftover_backup ? "backup" : "unpacked") / "marovela-piano.exe", "1.0.0");
        // Three folders the scan can't claim: one with this process's id, one with "x" where the
        // process id belongs, and one with an unrelated name. Each holds a file, so removing only
        // the contents would be noticed too.
        for (const std::string& kept : {own, std::string("marovela-piano-x-1"), std::string("notes")})
            testing::write_test_file(staging / kept / "backup" / "file", "user data");
        if (c.job_running) {
            ASSERT_TRUE(register_job(*shared, "marovela-piano"));
        }

        shared->local_scan_running.store(1);
        // The third member marks this as the scan at start-up. Only that scan repairs the record
        // and clears work folders.
        local_scan_worker(LocalScanJob{context(), shared->prefs.copy(), true});
        take_events(*shared);
        // The registered job is dropped again; left in place, it would hold back the later scan
        // below, and that part would pass for the wrong reason.
        if (c.job_running)
            shared->jobs.with([](JobMap& jobs) { jobs.clear(); });

        const Record now = shared->installed.with([](const InstalledApps& apps) { return apps.at("marovela-piano"); });
        EXPECT_EQ(now.version, c.recorded);
        if (c.recorded == old.version) {
            EXPECT_EQ(now, old);
            EXPECT_EQ(testing::read_test_file(installed_file_path(dirs)), "as saved before");
        } else {
            // Only the version may change. Path, kind and file list stay as recorded, and the new
            // record must be in installed.json as well as in memory.
            Record expected = old;
            expected.version = c.recorded;
            EXPECT_EQ(load_installed(installed_file_path(dirs)), (InstalledApps{{"marovela-piano", expected}}));
        }
        EXPECT_EQ(std::filesystem::exists(leftover), !c.leftover_removed);
        for (const std::string& kept : {own, std::string("marovela-piano-x-1"), std::string("notes")})
            EXPECT_EQ(testing::read_test_file(staging / kept / "backup" / "file"), "user data") << kept;
    }

    // A later scan (Refresh) leaves both alone.
    testing::write_test_file(program, "1.2.0");
    // Named like the leftovers that were removed above, with another process's id and no backup.
    // It stays only because this scan isn't the one at start-up.
    testing::write_test_file(staging / "marovela-piano-999999-2" / "unpacked" / "f", "x");
    scan();
    EXPECT_EQ(shared->installed.copy().at("marovela-piano").version, "1.0.0");
    EXPECT_TRUE(std::filesystem::exists(staging / "marovela-piano-999999-2"));
}

}  // namespace
}  // namespace marovela
