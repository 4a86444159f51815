// The download target of an app's release and the kept-download report.
#include "native/backend/download_targets.hpp"

#include "native/net/download_files.hpp"
#include "support/scratch_folder.hpp"

#include "event_text.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

// Checks how the processor variables decide the host platform, which package file a release leads
// to, and what is reported about files already downloaded. The fixture puts a release into the
// shared state, from which download_target picks an asset and names a file in the scratch
// downloads folder. publish_download_state then reports the partial and the complete file as two
// events, which published() takes out of the queue as texts.
TEST(Arm64Host, DecidesFromTheProcessorVariables) {
    struct Case {
        std::optional<std::string> wow64;
        std::optional<std::string> arch;
        Arch expected;
    };
    // The first variable wins whenever it is set, even when empty: an empty value beside ARM64
    // gives X64. Case doesn't matter, but the rest must match exactly, so arm64 with a trailing
    // space gives X64 too.
    const std::vector<Case> cases = {
        {"ARM64", "x86", Arch::Arm64},   {"AMD64", "ARM64", Arch::X64},  {std::nullopt, "arm64", Arch::Arm64},
        {std::nullopt, "ArM64", Arch::Arm64}, {"", "ARM64", Arch::X64}, {std::nullopt, std::nullopt, Arch::X64},
        {std::nullopt, "arm64 ", Arch::X64}, {std::nullopt, "AMD64", Arch::X64}, {"arm6", std::nullopt, Arch::X64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wow64.value_or("(unset)") + " / " + c.arch.value_or("(unset)"));
        EXPECT_EQ(arm64_host_from(c.wow64, c.arch), (Platform{Os::Windows, c.expected}));
    }
}

// Small enough for the tests to write real files one byte short, exact and one byte long.
constexpr std::uint64_t kSize = 10;
const std::string kX64 = "marovela-piano-1.2.0-windows-x64.msi";

class DownloadState : public ::testing::Test {
protected:
    // Replaces the stored release. The assets differ only in name and the link built from it, so a
    // choice between them can't rest on size or hash.
    void set_release(std::vector<std::string> names) {
        Release release;
        release.tag = "1.2.0";
        for (const std::string& name : names)
            release.assets.push_back(ReleaseAsset{name, "https://downloads.example.com/" + name, std::string(64, 'c'), kSize});
        shared->releases.with([&](auto& releases) { releases["marovela-piano"] = release; });
    }
    std::vector<std::string> published(Platform platform = {}) {
        publish_download_state(piano, *shared, folder.path(), platform, prefs);
        return testing::event_texts(take_events(*shared));
    }
    std::filesystem::path downloads() const { return folder.path() / "downloads"; }

    testing::ScratchFolder folder;
    std::shared_ptr<BackendShared> shared = std::make_shared<BackendShared>(nullptr);
    // The id must be in the catalogue, since the result is dereferenced at once.
    const CatalogueEntry& piano = *catalogue_entry_for("marovela-piano");
    BackendPrefs prefs;
};

// Both events are sent even without a target, so the receiver gets a clear none and missing
// instead of silence.
TEST_F(DownloadState, WithoutAKnownReleaseNothingIsKept) {
    EXPECT_EQ(download_target(piano, *shared, folder.path(), {}, prefs), std::nullopt);
    EXPECT_EQ(published(), (std::vector<std::string>{"KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing"}));
}

TEST_F(DownloadState, ReportsThePartialAndTheCompleteFileBySize) {
    set_release({kX64});
    const std::filesystem::path file = downloads() / kX64;
    // The name of the partial file depends on the expected size too, so the same size as in the
    // release has to be passed here.
    const std::filesystem::path partial = partial_download_path(file, kSize);
    struct Case {
        std::string what;
        std::optional<std::size_t> partial_len;
        std::optional<std::size_t> file_len;
        bool folder_in_place = false;
        std::vector<std::string> events;
    };
    // A partial file counts from its first byte: 4 bytes give 4/10, and 0 bytes give none. The
    // finished file counts only at exactly 10 bytes, so 9 and 11 both read as missing, as does a
    // folder under its name.
    const std::vector<Case> cases = {
        {"nothing there", {}, {}, false, {"KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing"}},
        {"empty partial file", 0, {}, false, {"KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing"}},
        {"partial file", 4, {}, false, {"KeptDownload marovela-piano 4/10", "DownloadFlag marovela-piano missing"}},
        {"complete file", {}, 10, false, {"KeptDownload marovela-piano none", "DownloadFlag marovela-piano complete"}},
        {"one byte short", {}, 9, false, {"KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing"}},
        {"one byte long", {}, 11, false, {"KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing"}},
        {"a folder of that name", {}, {}, true, {"KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the whole folder first, so that a file from the case before can't change this
        // one's report.
        std::filesystem::remove_all(downloads());
        std::filesystem::create_directories(downloads());
        if (c.partial_len)
            testing::write_test_file(partial, std::string(*c.partial_len, 'p'));
        if (c.file_len)
            testing::write_test_file(file, std::string(*c.file_len, 'f'));
        if (c.folder_in_place)
            std::filesystem::create_directories(file);
        EXPECT_EQ(published(), c.events);
    }
}

TEST_F(DownloadState, TheTargetFollowsTheChosenAsset) {
    set_release({kX64, "marovela-piano-1.2.0-windows-arm64-portable.zip"});
    const auto x64 = download_target(piano, *shared, folder.path(), {Os::Windows, Arch::X64}, prefs);
    const auto arm64 = download_target(piano, *shared, folder.path(), {Os::Windows, Arch::Arm64}, prefs);
    ASSERT_TRUE(x64 && arm64);
    // The same asset on both hosts, since ARM64 Windows also takes x64 packages.
    EXPECT_EQ(*x64, (DownloadTarget{downloads() / kX64, kSize}));
    EXPECT_EQ(*arm64, *x64);
    // The release also holds a portable ARM64 package, which was passed over above. The preference
    // alone now brings it forward.
    prefs.preferred_kinds = {PackageKind::PortableZip};
    EXPECT_EQ(download_target(piano, *shared, folder.path(), {Os::Windows, Arch::Arm64}, prefs)->path,
              downloads() / "marovela-piano-1.2.0-windows-arm64-portable.zip");
    // An installed Windows Installer copy holds the choice to its own kind.
    shared->installs.with([](auto& installs) {
        installs.copies["marovela-piano"] = DetectedInstall{"C:\\p", std::nullopt, std::nullopt, InstallOrigin::WindowsInstaller};
    });
    // The preference for the portable package is still set, so the return to the MSI shows that
    // the installed copy outranks it.
    EXPECT_EQ(download_target(piano, *shared, folder.path(), {Os::Windows, Arch::Arm64}, prefs)->path, downloads() / kX64);
}

}  // namespace
}  // namespace marovela
