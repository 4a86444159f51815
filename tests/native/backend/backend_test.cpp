// The assembled backend driven through BackendHandle alone: installs, pauses,
// resumes, cancels, replacements, refusals and removals against a loopback feed,
// Open and Reveal through recording stand-ins, Configure, the account commands,
// pictures and the order of construction.
#include "backend_fixture.hpp"

#include "native/backend/app_job.hpp"
#include "native/backend/open_reveal.hpp"
#include "platform/environment.hpp"
#include "platform/path_text.hpp"
#include "support/child_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using testing::BackendBed;
using Strings = std::vector<std::string>;

// Compares whole event texts, so an expectation has to spell out the full text; a prefix such as
// "JobFailed" alone would not match.
bool contains(const Strings& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Collapses neighbouring repeats, because a job may report progress many times within one phase.
// Downloading, Downloading, Verifying, Installing becomes three entries, while a phase that came
// back later would be listed again and so break an exact comparison.
std::vector<JobProgress::Phase> phases(const std::vector<BackendEvent>& events) {
    std::vector<JobProgress::Phase> seen;
    for (const BackendEvent& event : events)
        if (const auto* progress = std::get_if<events::Progress>(&event))
            if (seen.empty() || seen.back() != progress->progress.phase)
                seen.push_back(progress->progress.phase);
    return seen;
}

// Searches from the newest event backwards. The pointer refers into the vector passed in, so it
// must not be used after that vector is cleared or grows; it is null when no outcome has been
// seen.
const events::JobFailed* last_outcome(const std::vector<BackendEvent>& events) {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (const auto* outcome = std::get_if<events::JobFailed>(&*it))
            return outcome;
    return nullptr;
}

// Joins the GoogleTest fixture to the bed that holds the backend, the loopback server and the
// folders. GoogleTest makes a new fixture object for each test, so events and counters don't carry
// over from one test to the next.
class Backend : public ::testing::Test, public BackendBed {
protected:
    // The first local scan ends with the sound-bank job.
    void wait_for_bank_job_of_the_first_scan() {
        // A failed assertion in this helper returns from the helper only, not from the test that
        // called it.
        wait_for_bank_jobs(1);
        ASSERT_EQ(bank_jobs.load(), 1);
        // DownloadFlag is the last text the first scan publishes. Waiting for it before clearing
        // keeps late start-up events out of what a test reads next.
        wait_for_text("DownloadFlag");
        clear();
    }
};

TEST_F(Backend, InstallsAPortableAppAndRemovesItAgain) {
    build();
    wait_for_bank_job_of_the_first_scan();
    check_feed();
    backend->submit(commands::Install{"marovela-piano"});
    backend->submit(commands::Install{"marovela-piano"});  // a second press while the job runs: ignored
    // Despite its name, JobFailed also carries successes, pauses and cancels. It is the end-of-job
    // signal the tests wait for.
    Strings events = wait_for_text("JobFailed");
    using Phase = JobProgress::Phase;
    // The exact list also proves that no phase was entered twice, as would happen if the doubled
    // Install had started a second run alongside the first.
    EXPECT_EQ(phases(seen_events), (std::vector<Phase>{Phase::Downloading, Phase::Verifying, Phase::Installing}));
    const auto* outcome = last_outcome(seen_events);
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->outcome, JobOutcome::succeeded("Marovela Piano installed: 2.1.0"));
    // The finish sequence: download state, the refreshed copy, then the outcome.
    const Strings tail(events.end() - 4, events.end());
    // The order is part of the contract: whoever reacts to the outcome finds the download state
    // and the install record already published.
    EXPECT_EQ(tail, (Strings{"KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing",
                             "InstallRecord marovela-piano Marovela Launcher 2.1.0",
                             "JobFailed marovela-piano: Marovela Piano installed: 2.1.0"}));
    const InstalledApps records = installed_file();
    ASSERT_TRUE(records.contains("marovela-piano"));
    EXPECT_EQ(records.at("marovela-piano").version, "2.1.0");
    EXPECT_EQ(records.at("marovela-piano").kind, PackageKind::PortableZip);
    EXPECT_EQ(testing::read_test_file(app_folder() / "marovela-piano.exe"), "version 2.1.0");
    EXPECT_FALSE(std::filesystem::exists(dirs.cache / "downloads" / asset_name()));  // deleted after the install
    // One job came from the first scan and one follows the install, which makes two.
    wait_for_bank_jobs(2);
    EXPECT_EQ(bank_jobs.load(), 2);
    // The doubled Install is checked here as well: a second download would bring the count to
    // three.
    EXPECT_EQ(server.request_count(), 2u);  // the feed and one download

    clear();
    backend->submit(commands::Uninstall{"marovela-piano"});
    events = wait_for_text("JobFailed");
    EXPECT_EQ(events.back(), "JobFailed marovela-piano: Marovela Piano was removed");
    EXPECT_TRUE(contains(events, "InstallRecord marovela-piano none"));
    EXPECT_FALSE(std::filesystem::exists(app_folder() / "marovela-piano.exe"));
    EXPECT_FALSE(installed_file().contains("marovela-piano"));
    // That something doesn't happen can't be waited for, so a wrongly started job gets a short
    // time to show up in the count.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(bank_jobs.load(), 2);  // not after an uninstall

    clear();
    // The record is gone by now, so a repeated removal ends with a refusal instead of staying
    // silent.
    backend->submit(commands::Uninstall{"marovela-piano"});
    EXPECT_EQ(wait_for_text("JobFailed").back(), "JobFailed marovela-piano: Marovela Piano isn't installed");
}

TEST_F(Backend, PausesMidDownloadAndResumesWithARange) {
    build();
    check_feed();
    // Set before Install, because the download runs on its own once the command is submitted.
    stall_downloads = true;
    backend->submit(commands::Install{"marovela-piano"});
    // Integer division rounds down: an asset of 1001 bytes gives 500, so the kept state reads
    // "500/1001" and the resume asks for "bytes=500-".
    const std::uint64_t half = (asset_bytes.size()) / 2;
    // Pausing only after exactly half has arrived makes the kept size and the later Range header
    // predictable.
    wait_for_partial_download(half);
    backend->submit(commands::Pause{"marovela-piano"});
    Strings events = wait_for_text("JobFailed");
    // A pause ends the job with an outcome of its own, and a later Install starts a new job that
    // picks up the kept bytes.
    EXPECT_EQ(events.back(), "JobFailed marovela-piano: paused");
    EXPECT_TRUE(contains(events, "KeptDownload marovela-piano " + std::to_string(half) + "/" +
                                     std::to_string(asset_bytes.size())));
    // The stall is lifted before the second Install so that the remaining bytes can arrive.
    release_stall();

    clear();
    backend->submit(commands::Install{"marovela-piano"});
    events = wait_for_text("JobFailed");
    EXPECT_EQ(events.back(), "JobFailed marovela-piano: Marovela Piano installed: 2.1.0");
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    // Byte offsets in a Range header start at zero, so with `half` bytes kept the first missing
    // one has the offset `half`. The open end asks for the rest of the file.
    EXPECT_EQ(requests.back().header("Range"), "bytes=" + std::to_string(half) + "-");
}

TEST_F(Backend, CancelsADownloadAndDropsTheKeptFile) {
    build();
    check_feed();
    stall_downloads = true;
    backend->submit(commands::Install{"marovela-piano"});
    // The first Progress event shows that the job is running, so the Cancel below stops a live
    // download and doesn't take the path for an idle app.
    wait_for([](const std::string& text) { return text == "Progress marovela-piano"; });
    backend->submit(commands::Cancel{"marovela-piano"});
    backend->submit(commands::Pause{"marovela-piano"});  // stays cancelled
    Strings events = wait_for_text("JobFailed");
    EXPECT_EQ(events.back(), "JobFailed marovela-piano: cancelled");
    // Here a cancel differs from a pause, which would have published the kept size in place of
    // "none".
    EXPECT_TRUE(contains(events, "KeptDownload marovela-piano none"));
    EXPECT_FALSE(installed_file().contains("marovela-piano"));

    // With no job running, Cancel discards the kept download and says so.
    release_stall();
    // The partial file's name contains the full asset size, not the bytes received: an asset
    // "a.zip" of 100 bytes is kept as "a.zip.100.part". The test has to build the same name, or
    // Cancel would not find the file.
    const std::filesystem::path partial =
        dirs.cache / "downloads" / (asset_name() + "." + std::to_string(asset_bytes.size()) + ".part");
    testing::write_test_file(partial, "abc");
    clear();
    backend->submit(commands::Cancel{"marovela-piano"});
    // No wait is needed, because with no job running the command is answered before submit
    // returns. The two events are the kept download and the download flag.
    EXPECT_EQ(backend->take_events().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(partial));
    // An unknown id gets the same pair of events and no refusal.
    backend->submit(commands::Cancel{"no-such-app"});
    EXPECT_EQ(testing::event_texts(backend->take_events()),
              (Strings{"KeptDownload no-such-app none", "DownloadFlag no-such-app missing"}));
}

TEST_F(Backend, AsksBeforeReplacingAnUnrecordedFolder) {
    // The file is written with no install record beside it, which makes the folder one the backend
    // knows nothing about.
    testing::write_test_file(app_folder() / "notes.txt", "mine");
    build();
    check_feed();
    backend->submit(commands::Install{"marovela-piano"});
    Strings events = wait_for_text("JobFailed");
    const std::string folder_text = platform::path_display(app_folder());
    // The job doesn't stay open for an answer. It publishes the question and ends, and consent
    // arrives as a separate InstallReplacing command that starts a new job.
    EXPECT_TRUE(contains(events, "ConfirmReplace marovela-piano"));
    EXPECT_EQ(events.back(), "JobFailed marovela-piano: " + folder_text + " already exists");
    const auto confirm = std::find_if(seen_events.begin(), seen_events.end(),
                                      [](const BackendEvent& e) { return std::holds_alternative<events::ConfirmReplace>(e); });
    EXPECT_EQ(std::get<events::ConfirmReplace>(*confirm).path, folder_text);
    EXPECT_EQ(server.request_count(), 1u);  // nothing downloaded

    clear();
    backend->submit(commands::InstallReplacing{"marovela-piano"});
    events = wait_for_text("JobFailed");
    EXPECT_EQ(events.back(), "JobFailed marovela-piano: Marovela Piano installed: 2.1.0");
    // Replacing writes the app into the folder without emptying it first, so files that don't
    // belong to the app survive.
    EXPECT_EQ(testing::read_test_file(app_folder() / "notes.txt"), "mine");
}

TEST_F(Backend, InstallsIntoTheAppsFolderBelowACustomFolderAndAsksOnlyForALeftover) {
    const std::filesystem::path apps = folder / "Apps";
    std::filesystem::create_directories(apps);
    build();
    check_feed();
    BackendPrefs prefs;
    // The root is the parent of the app folders: the app itself goes into a subfolder named after
    // its id, as the path checked below shows.
    prefs.install_locations.root = platform::path_display(apps);
    backend->submit(commands::Configure{prefs});
    clear();
    // The custom folder is there but holds nothing of the app: a first install goes ahead.
    backend->submit(commands::Install{"marovela-piano"});
    Strings events = wait_for_text("JobFailed");
    EXPECT_FALSE(contains(events, "ConfirmReplace marovela-piano"));
    EXPECT_EQ(events.back(), "JobFailed marovela-piano: Marovela Piano installed: 2.1.0");
    EXPECT_EQ(testing::read_test_file(apps / "marovela-piano" / "marovela-piano.exe"), "version 2.1.0");

    // Without the record, what the install left is a leftover the next first install names.
    clear();
    // Saves an empty set of records while the program files stay on disk, which is the state a
    // leftover is recognised by.
    ASSERT_TRUE(save_installed({}, installed_file_path(dirs)));
    // The old backend is destroyed before the new one is built on the same folders, and the new
    // one then starts from the emptied record file.
    backend.reset();
    build();
    check_feed();
    // The custom root is sent again, so the test doesn't depend on it outliving the first backend.
    backend->submit(commands::Configure{prefs});
    clear();
    backend->submit(commands::Install{"marovela-piano"});
    events = wait_for_text("JobFailed");
    // The question concerns the app's own subfolder. The root existed before the first install
    // too, and that raised no question.
    const std::string leftover = platform::path_display(apps / "marovela-piano");
    EXPECT_TRUE(contains(events, "ConfirmReplace marovela-piano"));
    EXPECT_EQ(events.back(), "JobFailed marovela-piano: " + leftover + " already exists");
}

// The data folder refuses to replace installed.json: a folder stands in its place.
void refuse_record_saves(const DataDirs& dirs) {
    // Call this only once the backend is built and has read its records, because it destroys the
    // file they were loaded from.
    const std::filesystem::path file = installed_file_path(dirs);
    // The file has to go first, since a folder can't be created under a name that a file still
    // holds.
    std::filesystem::remove(file);
    // The file inside keeps the folder from being empty, so a plain remove can't clear it out of
    // the way either.
    testing::write_test_file(file / "held", "x");
}

// Only the beginning and the closing bracket are compared, because the text in between is the
// reason the save gave, which the test leaves open.
bool reports_refused_record_save(const std::string& event, const DataDirs& dirs) {
    const std::string start = "JobFailed marovela-piano: couldn't save the install record: couldn't replace " +
                              platform::path_display(installed_file_path(dirs)) + " (";
    return event.starts_with(start) && event.ends_with(")");
}

TEST_F(Backend, AnUninstallWhoseRecordCantBeSavedFails) {
    build();
    check_feed();
    backend->submit(commands::Install{"marovela-piano"});
    ASSERT_EQ(wait_for_text("JobFailed").back(), "JobFailed marovela-piano: Marovela Piano installed: 2.1.0");
    // The record file is lost at this point, so the uninstall below works from the record the
    // backend already holds in memory.
    refuse_record_saves(dirs);
    clear();
    backend->submit(commands::Uninstall{"marovela-piano"});
    const Strings events = wait_for_text("JobFailed");
    EXPECT_TRUE(reports_refused_record_save(events.back(), dirs)) << events.back();
    const auto* outcome = last_outcome(seen_events);
    ASSERT_NE(outcome, nullptr);
    // The outcome is a failure although the program is gone: the files are not put back when the
    // record can't be saved, and the published state says the app is no longer installed.
    EXPECT_EQ(outcome->outcome.kind, JobOutcome::Kind::Failed);
    EXPECT_FALSE(std::filesystem::exists(app_folder() / "marovela-piano.exe"));
    EXPECT_TRUE(contains(events, "InstallRecord marovela-piano none"));
}

TEST_F(Backend, AnInstallWhoseRecordCantBeSavedFails) {
    // A stale record of a Windows Installer copy that is gone; the new install
    // leaves no record, so the stale one must go from the file too.
    ASSERT_TRUE(save_installed({{"marovela-piano", Record{.version = "1.0.0", .kind = PackageKind::Msi,
                                                           .path = folder / "gone" / "marovela-piano.exe"}}},
                               installed_file_path(dirs)));
    // Suffix and contents are set before the feed is checked, so that the release on offer is an
    // installer package instead of a zip.
    asset_suffix = ".msi";
    asset_bytes = "an installer package";
    int installs = 0;
    // Replaces the step that would run Windows Installer with one that counts its calls and
    // reports success, so the save of the record is the only thing left to fail.
    build([&](BackendStartup& s) {
        s.engines.install_msi = [&](const std::filesystem::path&, const std::optional<std::filesystem::path>&,
                                    const JobControl&, const ProgressSink&) {
            ++installs;
            return JobResult<void>();
        };
    });
    check_feed();
    // Comes after build, so the backend has already loaded the stale 1.0.0 record when the file
    // becomes unwritable.
    refuse_record_saves(dirs);
    backend->submit(commands::Install{"marovela-piano"});
    const Strings events = wait_for_text("JobFailed");
    // One call shows that the package was installed and that the failure arose afterwards, while
    // saving.
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(reports_refused_record_save(events.back(), dirs)) << events.back();
}

TEST_F(Backend, RefusesADowngradeAndReportsAFaultAsTheJobsEnd) {
    const std::filesystem::path program = app_folder() / "marovela-piano.exe";
    testing::write_test_file(program, "version 9.0.0");
    // The program file and the record agree on 9.0.0, so the feed's 2.1.0 counts as a downgrade.
    ASSERT_TRUE(save_installed({{"marovela-piano", Record{.version = "9.0.0", .kind = PackageKind::PortableZip,
                                                           .path = program, .files = {program}}}},
                               installed_file_path(dirs)));
    // Atomic because the test thread sets it while the backend may read it from a job's thread.
    std::atomic<bool> fault{false};
    build([&](BackendStartup& s) {
        // This check is part of a job's work, which makes it a convenient place to throw from
        // inside one.
        s.engines.is_app_running = [&](const std::filesystem::path&) {
            if (fault)
                throw std::runtime_error("boom");
            return false;
        };
    });
    wait_for_text("InstallRecord marovela-piano Marovela Launcher 9.0.0");
    check_feed();
    backend->submit(commands::Install{"marovela-piano"});
    EXPECT_EQ(wait_for_text("JobFailed").back(),
              "JobFailed marovela-piano: Cannot update Marovela Piano to 2.1.0: installed version 9.0.0 is newer");
    EXPECT_EQ(testing::read_test_file(program), "version 9.0.0");

    // A job whose work throws still ends, and the app isn't left blocked.
    fault = true;
    clear();
    backend->submit(commands::Install{"marovela-piano"});
    // The same Install was refused for its version a moment ago. Now the exception is thrown
    // before that refusal is reached, so the job ends with the fault text.
    EXPECT_EQ(wait_for_text("JobFailed").back(), "JobFailed marovela-piano: " + std::string(kJobStoppedByFault));
    fault = false;
    clear();
    // InstallReplacing goes past the downgrade refusal and puts 2.1.0 over 9.0.0. That the job
    // runs at all shows the fault did not leave the app marked as busy.
    backend->submit(commands::InstallReplacing{"marovela-piano"});
    EXPECT_EQ(wait_for_text("JobFailed").back(), "JobFailed marovela-piano: Marovela Piano updated to 2.1.0");
}

TEST_F(Backend, RefusesAppsThatArentAvailableAndIgnoresUnknownIds) {
    build();
    wait_for_text("InstallRecord");
    clear();
    backend->submit(commands::Install{"no-such-app"});
    backend->submit(commands::Open{"no-such-app"});
    backend->submit(commands::Open{"marovela-piano"});
    // The second catalogue entry is an app that is listed but not yet available.
    const std::string other(catalogue()[1].id);
    backend->submit(commands::Install{other});
    // Only the refusals: the first start's download state may still be arriving.
    Strings refusals;
    // The events are read straight after the submits, since these refusals are made without a job.
    // Four commands give two refusals, in the order submitted, because the unknown id is ignored
    // both times.
    for (const std::string& text : testing::event_texts(backend->take_events()))
        if (text.starts_with("JobFailed")) refusals.push_back(text);
    EXPECT_EQ(refusals,
              (Strings{"JobFailed marovela-piano: Marovela Piano isn't installed",
                       "JobFailed " + other + ": " + std::string(catalogue()[1].name) + " isn't available yet"}));
    // This test has not checked the feed, so there is no release to install yet.
    backend->submit(commands::Install{"marovela-piano"});
    EXPECT_EQ(wait_for_text("JobFailed").back(),
              "JobFailed marovela-piano: the latest release hasn't been found yet. Check for updates first.");
}

// A stand-in for a system program that records its arguments; waits for them.
class StandIns : public Backend {
protected:
    void SetUp() override {
        // A child process takes over the environment at its start, so the variable must be set
        // before anything is launched. It tells the helper where to write its record.
        platform::set_environment_variable("MAROVELA_STAND_IN_RECORD", platform::path_display(record));
    }
    // The variable belongs to the whole test process and would otherwise still be set for the
    // tests that follow.
    void TearDown() override { platform::set_environment_variable("MAROVELA_STAND_IN_RECORD", std::nullopt); }
    // Copies the helper under the wanted name and keeps its extension, so "explorer" becomes
    // tools/explorer.exe on Windows and plain tools/explorer where programs have no extension.
    std::filesystem::path stand_in(const std::string& stem) {
        const std::filesystem::path helper = testing::helper_program("process_helper");
        const std::filesystem::path copy = folder / "tools" / (stem + helper.extension().string());
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(helper, copy, std::filesystem::copy_options::overwrite_existing);
        return copy;
    }
    // The stand-in's record once it is whole: its last line is LC_ALL's.
    Strings recorded_arguments() {
        std::string text;
        // The child writes while this loop reads, so a half-written record is possible; the text
        // counts only once the LC_ALL line is there and closed by a newline. When the patience
        // runs out the loop ends with whatever was read, which is why callers check for an empty
        // result.
        for (auto start = std::chrono::steady_clock::now();
             (text.find("LC_ALL=") == std::string::npos || !text.ends_with("\n")) &&
             std::chrono::steady_clock::now() - start < testing::kPatience;) {
            std::this_thread::sleep_for(10ms);
            text = testing::read_test_file(record);
        }
        Strings lines;
        // Removed so that the next call waits for the next program's record and doesn't return
        // this one again.
        std::filesystem::remove(record);
        std::erase(text, '\r');
        // Splits at newlines without adding an empty line at the end: "a\nb\n" gives "a" and "b",
        // because the start then equals the size. A last line without a newline is taken up to the
        // end of the text.
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }
    // Can be initialised from `folder` because base classes are constructed before the members of
    // this class.
    std::filesystem::path record = folder / "record.txt";
};

TEST_F(StandIns, OpenStartsTheProgramAndRevealSelectsItInExplorer) {
    const std::filesystem::path program = stand_in("marovela-piano");
    ASSERT_TRUE(save_installed({{"marovela-piano", Record{.version = "2.1.0", .kind = PackageKind::PortableZip,
                                                           .path = program, .files = {program}}}},
                               installed_file_path(dirs)));
    const std::filesystem::path explorer = stand_in("explorer");
    build([&](BackendStartup& s) { s.starter.tools.explorer = explorer; });
    // Start-up events must be over before the clear, since the test later expects no events at
    // all.
    wait_for_text("DownloadFlag");
    clear();

    backend->submit(commands::Open{"marovela-piano"});
    Strings lines = recorded_arguments();
    ASSERT_FALSE(lines.empty());
    // The helper writes its arguments before the working directory, so "cwd=" in the first line
    // means the program was started without arguments, and in its own folder.
    EXPECT_EQ(lines[0], "cwd=" + platform::path_display(program.parent_path()));

    backend->submit(commands::Reveal{"marovela-piano"});
    lines = recorded_arguments();
    ASSERT_FALSE(lines.empty());
    std::string path_text = platform::path_display(program);
    // Reveal hands Explorer backslashes, so C:/a/b.exe is expected as /select,C:\a\b.exe.
    std::replace(path_text.begin(), path_text.end(), '/', '\\');
    const std::string expected = "/select," + path_text;
    std::string argument = lines[0];
    std::erase(argument, '"');  // Windows' parser takes the quotes away, others keep them
    EXPECT_EQ(argument, expected);
    // Open and Reveal publish nothing when they succeed; only the refusals below produce events.
    EXPECT_TRUE(backend->take_events().empty());

    // The record still names the program, so both commands now meet an installed app whose file is
    // missing.
    std::filesystem::remove(program);
    backend->submit(commands::Reveal{"marovela-piano"});
    backend->submit(commands::Open{"marovela-piano"});
    EXPECT_EQ(testing::event_texts(backend->take_events()),
              (Strings{"JobFailed marovela-piano: Couldn't show it: it isn't a file on this computer",
                       "JobFailed marovela-piano: Marovela Piano isn't where it was installed (" +
                           platform::path_display(program) + ")"}));
}

TEST(RevealCommand, WritesTheSelectArgumentAsItStands) {
    platform::SystemTools tools{.explorer = std::filesystem::path("explorer.exe")};
    const auto command = reveal_command("C:/Apps/Marovela Piano/piano.exe", tools);
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->arguments.empty());
    // The quotes surround only the path, after the comma. Ordinary argument quoting would wrap the
    // whole argument because of the space in the path, so the text is passed on verbatim.
    EXPECT_EQ(command->verbatim_arguments, (Strings{"/select,\"C:\\Apps\\Marovela Piano\\piano.exe\""}));
    // A quote inside the path would end the quoted part too early, so such a path is refused.
    EXPECT_EQ(reveal_command("C:/a\"b.exe", tools).error(), "C:/a\"b.exe isn't a usable path");
    EXPECT_EQ(reveal_command("C:/a.exe", {}).error(), "couldn't start it (Explorer isn't available on this system)");
}

TEST_F(Backend, ConfigureRepublishesTheDownloadStateAndRechecksForPrereleases) {
    build();
    check_feed();
    BackendPrefs prefs;
    prefs.preferred_kinds = {PackageKind::PortableZip};
    backend->submit(commands::Configure{prefs});
    // A change of the preferred kinds is answered at once with the download state, and it starts
    // no feed check.
    EXPECT_EQ(testing::event_texts(backend->take_events()),
              (Strings{"KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing"}));
    // Turning prereleases on can change which release is the latest, so this Configure starts a
    // new check after publishing the download state.
    prefs.prereleases = true;
    backend->submit(commands::Configure{prefs});
    const Strings events = wait_for_text("FeedCheckFinished");
    EXPECT_EQ(events[0], "KeptDownload marovela-piano none");
    EXPECT_TRUE(contains(events, "FeedCheckStarted"));
}

TEST_F(Backend, SignsInWithACodeAndOut) {
    build();
    wait_for_bank_job_of_the_first_scan();
    clear();
    // Returns the newest account state seen so far, or an empty one if none has arrived.
    const auto snapshot = [this] {
        for (auto it = seen_events.rbegin(); it != seen_events.rend(); ++it)
            if (const auto* account = std::get_if<events::Account>(&*it))
                return account->snapshot;
        return AccountSnapshot{};
    };
    backend->submit(commands::VerifyCode{"123456"});
    wait_for_text("Account");
    EXPECT_EQ(snapshot().error, "Ask for a code first");
    // The address has an @ but no dot in its domain, and it is refused with an error instead of a
    // pending code.
    backend->submit(commands::RequestCode{"me@example", std::nullopt});
    wait_for_text("Account");
    EXPECT_EQ(snapshot().error, "This doesn't look like an e-mail address");

    // Cleared so that front() below is the first answer to this request and not one of the errors
    // above.
    clear();
    // The surrounding spaces are dropped: the sign-in below reports the bare address.
    backend->submit(commands::RequestCode{" me@example.com ", "en"});
    wait_for([&](const std::string&) { return snapshot().pending.has_value(); });
    EXPECT_TRUE(std::get<events::Account>(seen_events.front()).snapshot.busy);  // before the worker's answer
    // A code typed with a hyphen is accepted too.
    backend->submit(commands::VerifyCode{"123-456"});
    wait_for([&](const std::string& text) { return text == "Account me@example.com"; });
    EXPECT_EQ(credentials.entry_count(), 1u);
    // Polls for at most 200 times 10 ms, about two seconds, for the job that follows the sign-in.
    for (int i = 0; i < 200 && bank_jobs < 2; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(bank_jobs.load(), 2);  // the sound banks follow a sign-in

    clear();
    backend->submit(commands::SignOut{});
    // Signing out is answered within submit, and by then both the stored credential and the saved
    // address are gone.
    EXPECT_EQ(testing::event_texts(backend->take_events()), Strings{"Account -"});
    EXPECT_EQ(credentials.entry_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dirs.data / "account.json"));
}

TEST_F(Backend, FetchesPicturesOfAnInjectedDetailsRow) {
    // Both objects are static because the backend receives a pointer to the row, whose pictures
    // refer to this array, and may use them outside this scope.
    static constexpr std::string_view kPictures[] = {"front"};
    static const AppDetails kRow{.id = "marovela-piano", .pictures = kPictures};
    build([](BackendStartup& s) {
        s.details_for = [](std::string_view id) { return id == "marovela-piano" ? &kRow : nullptr; };
    });
    wait_for_text("InstallRecord");
    backend->submit(commands::FetchPictures{"marovela-piano"});
    // The lookup returns null for this id, so there is nothing to fetch for it.
    backend->submit(commands::FetchPictures{"no-such-app"});
    EXPECT_EQ(wait_for_text("Picture").back(), "Picture front 11 bytes");
    EXPECT_TRUE(std::filesystem::exists(dirs.cache / "screenshots" / "v1" / "marovela-piano" / "front.jpg"));
}

TEST_F(Backend, BuildsInOrderFromTheSavedFiles) {
    // A saved feed, a record and an address whose token is gone.
    testing::write_test_file(dirs.cache / "feed.json", feed_text());
    const std::filesystem::path program = app_folder() / "marovela-piano.exe";
    testing::write_test_file(program, "version 2.1.0");
    ASSERT_TRUE(save_installed({{"marovela-piano", Record{.version = "2.1.0", .kind = PackageKind::PortableZip,
                                                           .path = program, .files = {program}}}},
                               installed_file_path(dirs)));
    testing::write_test_file(dirs.data / "account.json", R"({"email":"gone@example.com"})");
    build();
    const Strings events = wait_for_text("DownloadFlag");
    // The whole list is compared, which fixes the order: the saved feed comes first, then the
    // install record, and the download state last.
    EXPECT_EQ(events, (Strings{"AppRelease marovela-piano 2.1.0", "FeedLoaded 0/0",
                               "InstallRecord marovela-piano Marovela Launcher 2.1.0", "KeptDownload marovela-piano none",
                               "DownloadFlag marovela-piano missing"}));
    EXPECT_EQ(backend->platform(), (BackendPlatform{Os::Windows, Arch::X64}));
    EXPECT_EQ(backend->capabilities(), (Capabilities{"Show in Explorer", true, false}));
    // This many seconds is about 54 years, so a clock that counted from the start of the program
    // would fail here.
    EXPECT_GT(backend->now_secs(), 1'700'000'000);
    // Started signed out: the first account answer has no address.
    clear();
    // The saved address alone doesn't sign anyone in: the answer carries no address, although
    // account.json names one.
    backend->submit(commands::VerifyCode{"123456"});
    EXPECT_EQ(testing::event_texts(backend->take_events()), Strings{"Account -"});
    backend->submit(commands::SelfUpdate{});
    EXPECT_EQ(testing::event_texts(backend->take_events()),
              Strings{"JobFailed marovela-launcher: this copy of Marovela Launcher can't update itself; download the "
                      "new version instead"});
}

}  // namespace
}  // namespace marovela
