// The self-update job's steps and outcomes, with the download, the gate and the
// hand-over replaced by recording stand-ins.
#include "native/selfupdate/self_update_job.hpp"

#include "native/selfupdate/handover_script.hpp"
#include "native/selfupdate/launcher_version.hpp"
#include "platform/environment.hpp"
#include "native/net/verified_download.hpp"
#include "platform/sha256.hpp"
#include "support/fake_clock.hpp"
#include "support/loopback_server.hpp"
#include "support/log_capture.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>
#include <zip.h>

namespace marovela {
namespace {

namespace fs = std::filesystem;
using Kind = LauncherInstallKind::Kind;
const Platform kWindowsX64{Os::Windows, Arch::X64};

ReleaseAsset asset_named(std::string name) {
    return {.name = std::move(name),
            .download_url = "https://download.example/" + name,
            .sha256 = std::string(64, 'a'),
            .size_bytes = 10};
}

// The .msi has to stay first: RefusalsNameTheirReason cuts the list to one asset and expects that
// one to be the .msi.
Release launcher_release() {
    Release release;
    release.tag = "v0.8.0";
    release.version = *parse_version_lenient("0.8.0");
    release.assets = {asset_named("marovela-launcher-0.8.0-windows-x64.msi"),
                      asset_named("marovela-launcher-0.8.0-windows-x64-portable.zip"),
                      asset_named("marovela-launcher-0.8.0-windows-x64-setup.exe")};
    return release;
}

// Writes a ZIP archive with the given entries (a name ending in "/" is a folder).
void write_zip(const fs::path& path, const std::vector<std::string>& names) {
    fs::create_directories(path.parent_path());
    int error = 0;
    // ZIP_TRUNCATE drops what the file held before, so a loop can write case after case to the
    // same path without entries piling up.
    zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& name : names) {
        if (name.ends_with('/')) {
            // Folder entries are added only when a name asks for them. "A/readme.txt" alone gives
            // an archive with no entry for "A/" itself, so the folder has to be worked out from
            // the file's name.
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The last argument 0 tells libzip not to free the buffer. The literal lives for the whole
        // program, which matters because libzip reads the data in zip_close and not here.
        zip_source_t* source = zip_source_buffer(archive, "x", 1, 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    // libzip writes the archive to disk at this point, so a failure to write shows up here rather
    // than at the calls that added entries.
    ASSERT_EQ(zip_close(archive), 0);
}

// Every service succeeds by default and records its call, so a test replaces just the step it
// wants to fail. Calling SetUp again puts the default services back, but leaves gate_result, the
// gate count and the recorded lists as they were.
class SelfUpdateJob : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this a value set in the shell that runs the tests would decide which releases
        // count as newer.
        platform::set_environment_variable(kPretendVersionVariable, std::nullopt);
        dirs = {scratch / "data", scratch / "cache"};
        fs::create_directories(dirs.data);
        fs::create_directories(dirs.cache);
        // Leaves a file that already exists alone, so a test can put its own archive at the
        // download path first and the job will be handed that one. Otherwise a short text is
        // written, which is no ZIP archive and does only for the kinds whose package isn't opened.
        services.download = [this](const ReleaseAsset& asset, const JobControl&, const ProgressSink& sink) {
            downloaded.push_back(asset.name);
            sink(JobProgress::downloading(10, 10));
            fs::path file = dirs.cache / "downloads" / asset.name;
            if (!fs::exists(file))
                testing::write_test_file(file, "package");
            return JobResult<fs::path>(file);
        };
        // Counts the call before answering, so a refused wait is counted too. The result is read
        // at call time: a test sets gate_result before run.
        services.gate = [this] {
            ++gates;
            return gate_result;
        };
        // Refuses ".." anywhere in the name, even inside a longer word such as "a..b". The
        // sentence returned here is expected to reach the job's error unchanged.
        services.zip_entry_rule = [](std::string_view name) -> std::expected<void, std::string> {
            if (name.find("..") != std::string_view::npos)
                return std::unexpected("the archive has an entry outside its folder: " + std::string(name));
            return {};
        };
        services.absolute_package_path = [](const fs::path& path) { return std::expected<fs::path, std::string>(path); };
        services.hand_over = [this](std::uint32_t pid, std::string_view step, const fs::path& program) {
            // The step arrives as a view, so it is copied to stay readable after the call returns.
            handed_over.push_back({pid, std::string(step), program});
            return std::expected<void, std::string>();
        };
        services.process_id = 4242;
        // The job reads its time from this clock, which makes the second line of the note a fixed
        // 1800000000.
        services.clock = &clock;
    }
    // The environment belongs to the whole process, so a value left behind would reach the tests
    // that run later.
    void TearDown() override { platform::set_environment_variable(kPretendVersionVariable, std::nullopt); }

    // Progress from each call is added to the same list, so a test that runs twice sees both runs.
    // The platform and the control are the same in every call.
    JobResult<void> run(const LauncherInstallKind& kind, const Release& release = launcher_release()) {
        return run_self_update(kind, release, kWindowsX64, dirs, control, [this](const JobProgress& p) { progress.push_back(p); },
                               services);
    }

    struct HandOverCall {
        std::uint32_t pid;
        std::string step;
        fs::path program;
    };
    testing::ScratchFolder scratch;
    testing::FakeClock clock{1'800'000'000};
    DataDirs dirs;
    JobControl control{0};
    SelfUpdateServices services;
    // Holds success when default-constructed, so the gate lets the job through unless a test
    // assigns an error.
    JobResult<void> gate_result;
    int gates = 0;
    std::vector<std::string> downloaded;
    std::vector<JobProgress> progress;
    std::vector<HandOverCall> handed_over;
};

TEST_F(SelfUpdateJob, MsiCopyDownloadsWaitsNotesAndHandsOver) {
    fs::path program = scratch / "Programs" / "marovela-launcher.exe";
    auto done = run({.kind = Kind::Msi, .program = program});
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ(downloaded, std::vector<std::string>{"marovela-launcher-0.8.0-windows-x64.msi"});
    EXPECT_EQ(gates, 1);
    // The whole list is compared, so an extra or reordered progress step fails here. The wait at
    // the gate adds no entry of its own.
    EXPECT_EQ(progress, (std::vector{JobProgress::downloading(10, 10), JobProgress::of(JobProgress::Phase::Installing)}));
    // The first line is the release's tag with its "v", the second the clock's seconds.
    EXPECT_EQ(testing::read_test_file(dirs.data / "self-update.txt"), "v0.8.0\n1800000000\n");
    ASSERT_EQ(handed_over.size(), 1u);
    EXPECT_EQ(handed_over[0].pid, 4242u);
    // The expected text comes from msi_step itself. This checks that the job picked the right step
    // and package path, not how the step is worded.
    EXPECT_EQ(handed_over[0].step, msi_step(dirs.cache / "downloads" / "marovela-launcher-0.8.0-windows-x64.msi"));
    EXPECT_EQ(handed_over[0].program, program);
}

TEST_F(SelfUpdateJob, PortableAndSetupCopiesUseTheirFolder) {
    fs::path folder = scratch / "Portable";
    // The portable path opens its package, so a real archive must be in place before the run. The
    // setup package is not opened and can be the default text.
    write_zip(dirs.cache / "downloads" / "marovela-launcher-0.8.0-windows-x64-portable.zip",
              {"Marovela Launcher/", "Marovela Launcher/marovela-launcher.exe", "Marovela Launcher/README.txt"});
    ASSERT_TRUE(run({.kind = Kind::Portable, .program = folder / "marovela-launcher.exe"}).has_value());
    ASSERT_TRUE(run({.kind = Kind::Setup, .program = folder / "marovela-launcher.exe"}).has_value());
    ASSERT_EQ(handed_over.size(), 2u);
    // The portable step gets a folder under the cache, the archive and the program's own folder;
    // the setup step gets the installer and that same folder. The folder is the parent of the
    // program path given to run.
    EXPECT_EQ(handed_over[0].step,
              portable_zip_step(dirs.cache / "launcher-update",
                                dirs.cache / "downloads" / "marovela-launcher-0.8.0-windows-x64-portable.zip", folder));
    EXPECT_EQ(handed_over[1].step,
              setup_step(dirs.cache / "downloads" / "marovela-launcher-0.8.0-windows-x64-setup.exe", folder));
}

TEST_F(SelfUpdateJob, PortableArchiveMustHoldOneFolderWithTheProgram) {
    struct Case {
        std::vector<std::string> entries;
        std::string error;
    };
    const std::string no_folder = "the launcher's update archive doesn't hold one folder with marovela-launcher.exe";
    // The program must sit directly in the single top folder. "B/readme.txt" adds a second top
    // folder, and "A/sub/marovela-launcher.exe" is one level too deep. The last row does have the
    // program in A, so what fails it is the entry rule, whose own sentence comes through.
    const Case cases[] = {
        {{"marovela-launcher.exe"}, no_folder},
        {{"A/marovela-launcher.exe", "B/readme.txt"}, no_folder},
        {{"A/readme.txt"}, no_folder},
        {{"A/sub/marovela-launcher.exe"}, no_folder},
        {{"A/marovela-launcher.exe", "A/../../evil.dll"}, "the archive has an entry outside its folder: A/../../evil.dll"},
    };
    const fs::path zip = dirs.cache / "downloads" / "marovela-launcher-0.8.0-windows-x64-portable.zip";
    for (const auto& c : cases) {
        // Replaces the previous case's archive; the download step then finds the file and leaves
        // it as it is.
        write_zip(zip, c.entries);
        auto done = run({.kind = Kind::Portable, .program = scratch / "P" / "marovela-launcher.exe"});
        ASSERT_FALSE(done.has_value());
        EXPECT_EQ(done.error(), JobOutcome::failure(c.error));
    }
    // An empty list can't be tried through write_zip, since libzip leaves no file for an archive
    // without entries, so the check is called directly.
    EXPECT_EQ(check_launcher_archive_entries({}, "marovela-launcher.exe", services.zip_entry_rule).error(), no_folder);
    testing::write_test_file(zip, "not a zip");
    auto done = run({.kind = Kind::Portable, .program = scratch / "P" / "marovela-launcher.exe"});
    ASSERT_FALSE(done.has_value());
    // The words in parentheses are libzip's own error text, so this line depends on the library's
    // wording.
    EXPECT_EQ(done.error().message, "the launcher's update archive can't be read (Not a zip archive)");
    // Still zero after every run above: the archive is checked before the job waits at the gate,
    // so a bad one is refused without holding up other work.
    EXPECT_EQ(gates, 0);
    EXPECT_TRUE(handed_over.empty());
    EXPECT_TRUE(fs::exists(zip));  // kept for a later attempt
}

TEST_F(SelfUpdateJob, RefusalsNameTheirReason) {
    struct Case {
        LauncherInstallKind kind;
        std::optional<std::string> pretend;
        std::string error;
    };
    // An equal version counts as not newer, and the message shows "v1.0.0" without its "v". A
    // missing asset is named by the install kind's label and the platform. A bare file name has no
    // parent path, so the portable copy has no folder to update.
    const Case cases[] = {
        {{.kind = Kind::Msi, .program = "C:/x.exe"}, "0.8.0", "Marovela Launcher 0.8.0 is not newer than currently running version 0.8.0"},
        {{.kind = Kind::Msi, .program = "C:/x.exe"}, "v1.0.0", "Marovela Launcher 0.8.0 is not newer than currently running version 1.0.0"},
        {{.kind = Kind::AppImage}, std::nullopt, "Marovela Launcher 0.8.0 has no AppImage for Windows x64"},
        {{.kind = Kind::Portable, .program = "marovela-launcher.exe"}, std::nullopt, "the launcher isn't in a folder"},
    };
    for (const auto& c : cases) {
        // An empty optional removes the variable, so the last two cases run against the built-in
        // version and get past the version check.
        platform::set_environment_variable(kPretendVersionVariable, c.pretend);
        // With a good archive in place, the missing folder is the one thing left that can refuse
        // the portable case.
        write_zip(dirs.cache / "downloads" / "marovela-launcher-0.8.0-windows-x64-portable.zip",
                  {"L/marovela-launcher.exe"});
        auto done = run(c.kind);
        ASSERT_FALSE(done.has_value());
        EXPECT_EQ(done.error(), JobOutcome::failure(c.error));
    }
    EXPECT_TRUE(handed_over.empty());

    Release msi_only = launcher_release();
    // Keeps the first asset, the .msi, so a setup copy finds nothing of its own kind and must not
    // settle for the other installer.
    msi_only.assets.resize(1);
    auto done = run({.kind = Kind::Setup, .program = "C:/L/x.exe"}, msi_only);
    EXPECT_EQ(done.error().message, "Marovela Launcher 0.8.0 has no Installer (.exe) for Windows x64");
}

TEST_F(SelfUpdateJob, DownloadAndGateFailuresEndTheJobWithoutANote) {
    services.download = [](const ReleaseAsset&, const JobControl&, const ProgressSink&) {
        // A pause is an outcome of its own and must come back as such, not turned into a failure.
        return JobResult<fs::path>(std::unexpected(JobOutcome::paused()));
    };
    EXPECT_EQ(run({.kind = Kind::Msi, .program = "C:/L/x.exe"}).error(), JobOutcome::paused());
    EXPECT_EQ(gates, 0);

    // Brings back the download that works. The gate result is set afterwards and stays in force
    // for the run below.
    SetUp();
    gate_result = std::unexpected(JobOutcome::cancelled());
    EXPECT_EQ(run({.kind = Kind::Msi, .program = "C:/L/x.exe"}).error(), JobOutcome::cancelled());
    // The note is written after the gate, so a cancelled wait doesn't block another try at the
    // same tag for a day. The package stays and can be used again.
    EXPECT_FALSE(fs::exists(dirs.data / "self-update.txt"));
    EXPECT_TRUE(fs::exists(dirs.cache / "downloads" / "marovela-launcher-0.8.0-windows-x64.msi"));
    EXPECT_TRUE(handed_over.empty());
}

TEST_F(SelfUpdateJob, NoteThatCantBeWrittenIsLoggedAndTheJobGoesOn) {
    testing::LogCapture capture;
    // A plain file now has the data folder's name, so no note can be created beneath it. This
    // works the same on each platform, with no need to change permissions.
    fs::remove_all(dirs.data);
    testing::write_test_file(dirs.data, "a file where the data folder should be");
    ASSERT_TRUE(run({.kind = Kind::Msi, .program = "C:/L/x.exe"}).has_value());
    EXPECT_EQ(handed_over.size(), 1u);
    bool logged = false;
    // Compares only the start of the message, because the text after the colon depends on the
    // system's error.
    for (const auto& record : capture.records())
        logged |= record.target == kSelfUpdateLogTarget && record.level == platform::LogLevel::Warn &&
                  record.message.starts_with("couldn't record the self-update: ");
    EXPECT_TRUE(logged) << capture.records().size();
}

TEST_F(SelfUpdateJob, HandOverAndPackagePathFailuresArePassedOn) {
    // Fails the step that makes the package path absolute; the job must return the sentence as it
    // is, with nothing put in front.
    services.absolute_package_path = [](const fs::path&) {
        return std::expected<fs::path, std::string>(std::unexpected("couldn't resolve the Windows Installer package x (y)"));
    };
    EXPECT_EQ(run({.kind = Kind::Msi, .program = "C:/L/x.exe"}).error().message, "couldn't resolve the Windows Installer package x (y)");
    // Needed before the second half: with the failing path step still in place the job would end
    // on the first error again and not show the hand-over's.
    SetUp();
    services.hand_over = [](std::uint32_t, std::string_view, const fs::path&) {
        return std::expected<void, std::string>(std::unexpected("couldn't schedule the update (Access is denied.)"));
    };
    EXPECT_EQ(run({.kind = Kind::Msi, .program = "C:/L/x.exe"}).error().message, "couldn't schedule the update (Access is denied.)");
}

TEST(BusyAppsMessage, NamesTheAppsSortedOnce) {
    EXPECT_EQ(busy_apps_message({"Marovela Piano"}),
              "Marovela Launcher didn't restart to update: Marovela Piano was still installing. Answer or close any "
              "password prompt, let it finish or cancel it, then press Update and restart again.");
    // Three entries with one repeated give two names in sorted order, and the sentence changes to
    // "were", "them". A single name takes "was" and "it".
    EXPECT_EQ(busy_apps_message({"Marovela Strings", "Marovela Piano", "Marovela Strings"}),
              "Marovela Launcher didn't restart to update: Marovela Piano, Marovela Strings were still installing. "
              "Answer or close any password prompt, let them finish or cancel them, then press Update and restart "
              "again.");
}

}  // namespace
}  // namespace marovela

namespace marovela {
namespace {

// Runs the real download against a local server, unlike the fixture above, where the download is
// replaced.
TEST(LauncherAssetDownload, LandsVerifiedInTheDownloadsFolder) {
    const std::string body = "the launcher's package";
    // Answers each request with the same body, whatever its path. The body is captured by
    // reference and declared first, so it outlives the server.
    testing::LoopbackServer server([&body](const testing::LoopbackRequest&, testing::LoopbackConnection& connection) {
        connection.send(testing::http_answer(200, body));
    });
    testing::ScratchFolder scratch;
    DataDirs dirs{scratch / "data", scratch / "cache"};
    ReleaseAsset asset{.name = "marovela-launcher-0.8.0-windows-x64.msi",
                       .download_url = server.url("/marovela-launcher-0.8.0-windows-x64.msi"),
                       .sha256 = *platform::sha256_hex(body),
                       .size_bytes = body.size()};
    JobControl control{0};
    std::vector<JobProgress> progress;
    auto file = download_launcher_asset(*make_http_clients(std::nullopt), dirs, asset, control,
                                        [&progress](const JobProgress& p) { progress.push_back(p); });
    ASSERT_TRUE(file.has_value()) << file.error().message;
    EXPECT_EQ(*file, scratch / "cache" / "downloads" / "marovela-launcher-0.8.0-windows-x64.msi");
    EXPECT_EQ(testing::read_test_file(*file), body);
    ASSERT_FALSE(progress.empty());
    // Checks just the last step, since how many download reports come before it depends on how the
    // data arrives.
    EXPECT_EQ(progress.back(), JobProgress::of(JobProgress::Phase::Verifying));

    // A file whose digest doesn't match is refused with the download's own sentence.
    asset.sha256 = std::string(64, '0');
    // The first name already has a finished file in the downloads folder. A new name with the same
    // address fetches the same bytes, so the digest is what makes the difference.
    asset.name = "other.msi";
    auto refused = download_launcher_asset(*make_http_clients(std::nullopt), dirs, asset, control, [](const JobProgress&) {});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), JobOutcome::failure(std::string("the download doesn't match its published checksum, so it wasn't installed")));
}

}  // namespace
}  // namespace marovela
