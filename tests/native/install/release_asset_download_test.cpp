// The release-asset download into the downloads folder, its refusals and its
// progress in job terms, and the package path handed to the Windows Installer.
#include "native/install/release_asset_download.hpp"

#include "native/net/download_files.hpp"
#include "platform/sha256.hpp"
#include "support/fake_clock.hpp"
#include "support/loopback_server.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using testing::LoopbackConnection;
using testing::LoopbackRequest;
using testing::LoopbackServer;
using JobPhase = JobProgress::Phase;

// Both suites in this file share this name: it ends the server's URL, names the file in the
// downloads folder and names the package in the path tests.
const std::string kName = "marovela-piano-1.2.0-windows-x64.msi";

// Runs the real download against a loopback server, with data and cache below a scratch folder,
// and records every progress report. The member order matters: `dirs` is built from `folder`, and
// `content` is declared before `server`, so the handler that reads it is destroyed first.
class ReleaseAssetDownload : public ::testing::Test {
protected:
    // The context is built anew for each call from the fixture's members, so a test can change
    // `control` or `on_report` between two calls and the second call works with the new state.
    JobResult<std::filesystem::path> download(const ChosenAsset& chosen) {
        const InstallJobContext context{agents, dirs, control, sink, locations, false, clock};
        return download_release_asset(chosen, context);
    }
    // Digest and size are computed from `content` at the time of the call, so the asset matches
    // the bytes the server sends as long as `content` stays unchanged.
    ChosenAsset asset() const {
        return ChosenAsset{kName, server.url("/files/" + kName), *platform::sha256_hex(content), content.size(),
                           PackageKind::Msi};
    }
    std::filesystem::path destination() const { return dirs.cache / "downloads" / kName; }

    testing::ScratchFolder folder;
    DataDirs dirs{folder / "data", folder / "cache"};
    std::optional<HttpClients> agents = *make_http_clients(std::nullopt);
    // Zero means that no request is pending. After a pause the same object has to be set back to
    // zero before another download can run.
    JobControl control{0};
    InstallLocations locations;
    testing::FakeClock clock;
    std::vector<JobProgress> reports;
    // An optional hook that runs inside the download, right after a report was recorded, so a test
    // can step in while bytes are still arriving.
    std::function<void(const JobProgress&)> on_report;
    ProgressSink sink = [this](const JobProgress& progress) {
        reports.push_back(progress);
        if (on_report)
            on_report(progress);
    };
    // Long enough for a report with some bytes done to come before the last byte. The pause test
    // depends on that, because it expects a part shorter than the whole.
    std::string content = std::string(200'000, 'm');
    LoopbackServer server{[this](const LoopbackRequest& request, LoopbackConnection& connection) {
        testing::serve_content(request, connection, content);
    }};
};

TEST_F(ReleaseAssetDownload, RefusesAnAssetItCannotVerifyOrName) {
    struct Case {
        std::string name;
        std::optional<std::string> sha256;
        std::uint64_t size;
        std::string error;
    };
    const std::string sha(64, 'a');
    // The first case has a bad name and also lacks digest and size, yet expects the sentence about
    // the name, so the name is checked first. The third has a digest but size 0, which counts as
    // no size given.
    const std::vector<Case> cases = {
        {"..", std::nullopt, 0, "the release has an unexpected file name"},
        {"a:b.msi", sha, 5, "the release has an unexpected file name"},
        {kName, sha, 0,
         "the release feed gives no size or checksum for " + kName +
             ", so it can't be verified and wasn't installed. Try again later."},
        {kName, std::nullopt, 5,
         "the release feed gives no size or checksum for " + kName +
             ", so it can't be verified and wasn't installed. Try again later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = download(ChosenAsset{c.name, server.url("/x"), c.sha256, c.size, PackageKind::Msi});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), JobOutcome::failure(c.error));
    }
    // These checks cover all the cases together: a refusal comes before the first request, before
    // the downloads folder is created and before any report.
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dirs.cache / "downloads"));
    EXPECT_TRUE(reports.empty());
}

TEST_F(ReleaseAssetDownload, DownloadsIntoTheDownloadsFolderAndReportsVerifying) {
    const auto result = download(asset());
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(*result, destination());
    EXPECT_EQ(testing::read_test_file(destination()), content);
    // Stops the test here if there are fewer than two reports, since `size() - 2` below would wrap
    // around to a huge index.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front().phase, JobPhase::Downloading);
    EXPECT_EQ(reports[reports.size() - 2], JobProgress::downloading(content.size(), content.size()));
    EXPECT_EQ(reports.back(), JobProgress::of(JobPhase::Verifying));

    // A complete, matching file is used again without a request.
    const std::size_t requests = server.request_count();
    // Clearing the list leaves only the second call's reports. A reused file still goes through
    // both phases: 200,000 of 200,000 bytes, then verifying.
    reports.clear();
    ASSERT_TRUE(download(asset()));
    EXPECT_EQ(server.request_count(), requests);
    EXPECT_EQ(reports, (std::vector<JobProgress>{JobProgress::downloading(content.size(), content.size()),
                                                 JobProgress::of(JobPhase::Verifying)}));
}

TEST_F(ReleaseAssetDownload, APausedDownloadKeepsItsPartAndContinuesLater) {
    // Waiting for `done` above 0 makes sure some bytes have arrived, so there is a part to keep
    // when the pause takes effect.
    on_report = [this](const JobProgress& progress) {
        if (progress.phase == JobPhase::Downloading && progress.done > 0)
            request_pause(control);
    };
    const auto paused = download(asset());
    ASSERT_FALSE(paused);
    EXPECT_EQ(paused.error(), JobOutcome::paused());
    const auto kept = partial_download_len(destination(), content.size());
    ASSERT_TRUE(kept);
    EXPECT_LT(*kept, content.size());
    EXPECT_EQ(std::count(reports.begin(), reports.end(), JobProgress::of(JobPhase::Verifying)), 0);

    // Both steps are needed: with the hook still set, or the pause still in `control`, the second
    // call would stop again.
    on_report = nullptr;
    control = 0;
    const auto resumed = download(asset());
    ASSERT_TRUE(resumed) << resumed.error().message;
    EXPECT_EQ(testing::read_test_file(destination()), content);
    // The second call asks only for what is missing. If 65,536 bytes had been kept, the header
    // would read "bytes=65536-".
    EXPECT_EQ(server.requests().back().header("Range"), "bytes=" + std::to_string(*kept) + "-");
}

TEST(AbsolutePackagePath, ResolvesAnExistingPackageOnly) {
    testing::ScratchFolder folder;
    const std::filesystem::path package = folder / "downloads" / kName;
    testing::write_test_file(package, "msi");
    const auto resolved = absolute_package_path(folder.path() / "downloads" / ".." / "downloads" / kName);
    ASSERT_TRUE(resolved) << resolved.error();
    // Compares the files themselves and not the text of the paths, so another spelling of the
    // scratch folder can't fail the test.
    EXPECT_TRUE(std::filesystem::equivalent(*resolved, package));
    EXPECT_EQ(resolved->filename(), kName);
    EXPECT_TRUE(resolved->is_absolute());
    // An ordinary path on a local drive: no extended-length prefix, nothing left to resolve.
    EXPECT_FALSE(resolved->string().starts_with(R"(\?\)")) << resolved->string();
    EXPECT_EQ(resolved->string().find(".."), std::string::npos) << resolved->string();

    const std::filesystem::path missing = folder / "downloads" / "missing.msi";
    const auto failed = absolute_package_path(missing);
    ASSERT_FALSE(failed);
    // The reason between the parentheses comes from the system and may vary, so only the start and
    // the closing parenthesis are compared.
    const std::string start = "couldn't resolve the Windows Installer package " + missing.string() + " (";
    EXPECT_TRUE(failed.error().starts_with(start) && failed.error().ends_with(")")) << failed.error();
}

TEST(AbsolutePackagePath, DropsTheExtendedPrefixOnlyWhenThePlainPathIsTheSame) {
    const std::string long_name(256, 'a');  // "C:\" and these make 259 characters
    // Windows reads a plain path differently when a component is a device name such as NUL or
    // com1.txt, or ends in a dot or space, so those keep the prefix; COM0 is no device name. 3 +
    // 256 = 259 characters still fit the classic path limit, the extra "b" makes 260 and doesn't.
    // A volume name has no plain form here.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(\\?\C:\Users\ada\cache\downloads\p.msi)", R"(C:\Users\ada\cache\downloads\p.msi)"},
        {R"(\\?\UNC\server\share\downloads\p.msi)", R"(\\server\share\downloads\p.msi)"},
        {R"(C:\plain\p.msi)", R"(C:\plain\p.msi)"},
        {R"(\\?\C:\dev\NUL\p.msi)", R"(\\?\C:\dev\NUL\p.msi)"},
        {R"(\\?\C:\dev\com1.txt\p.msi)", R"(\\?\C:\dev\com1.txt\p.msi)"},
        {R"(\\?\C:\dev\COM0\p.msi)", R"(C:\dev\COM0\p.msi)"},
        {R"(\\?\C:\trailing.\p.msi)", R"(\\?\C:\trailing.\p.msi)"},
        {R"(\\?\C:\trailing \p.msi)", R"(\\?\C:\trailing \p.msi)"},
        {R"(\\?\C:\)" + long_name, R"(C:\)" + long_name},
        {R"(\\?\C:\)" + long_name + "b", R"(\\?\C:\)" + long_name + "b"},
        {R"(\\?\Volume{1234}\p.msi)", R"(\\?\Volume{1234}\p.msi)"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(without_extended_prefix(text), expected) << text;
}

}  // namespace
}  // namespace marovela
