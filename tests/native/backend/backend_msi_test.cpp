// The assembled backend with a Windows Installer package: the loopback feed offers
// the piano app as an MSI that wixl built from tests/fixtures/msi/piano.wxs, the
// system's msiexec installs it, discovery finds it through the registry, and the
// backend removes it again; driven through BackendHandle alone.
#include "backend_fixture.hpp"

#include "native/install/discovery.hpp"
#include "native/install/msi_engine.hpp"
#include "native/install/vst3_install.hpp"
#include "platform/path_text.hpp"
#include "platform/system_tools.hpp"
#include "support/build_paths.hpp"
#include "support/test_registry.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using platform::RegistryRoot;
using platform::RegistryView;
using testing::BackendBed;
using Strings = std::vector<std::string>;

const char* const kBuiltMsiDir = testing::built_msi_folder();

const CatalogueEntry& piano() { return *catalogue_entry_for("marovela-piano"); }

DiscoverySources system_sources() { return {platform::system_registry(), program_files_folders(), find_vst3_bundle}; }

class BackendWithWindowsInstaller : public ::testing::Test, public BackendBed {
protected:
    void SetUp() override {
        // The package is built for the Windows suite only, where msiexec is part of
        // the system; a Windows build without it is a fault, not a reason to skip.
        if (kBuiltMsiDir == nullptr)
            GTEST_SKIP() << "msiexec exists only on Windows: this test runs in the Windows suite (under wine here)";
        ASSERT_TRUE(platform::system_tools().msiexec) << "no msiexec on this Windows system";
        remove_leftovers();
        asset_suffix = ".msi";
        asset_bytes = testing::read_test_file(std::filesystem::path(kBuiltMsiDir) / "piano.msi");
    }
    void TearDown() override {
        if (kBuiltMsiDir != nullptr)
            remove_leftovers();
    }
    // Whatever an earlier run left in the wine prefix goes first.
    void remove_leftovers() {
        const DiscoverySources sources = system_sources();
        if (!find_uninstall_entry(piano(), sources).empty()) {
            JobControl control{0};
            (void)uninstall_windows_product(piano(), sources, control, {});
        }
        testing::delete_system_registry_tree({RegistryRoot::LocalMachine, "SOFTWARE\\Marovela Piano", RegistryView::Bits64});
    }
    // Builds the backend with the system's discovery and checks the feed; the
    // events of the start (the first local scan) and of the check.
    std::pair<Strings, Strings> build_with_discovery() {
        build([](BackendStartup& s) {
            s.services.find_system_install = [](const CatalogueEntry& entry) {
                return find_system_install(entry, system_sources());
            };
        });
        const Strings started = wait_for_text("DownloadFlag");
        clear();
        backend->submit(commands::CheckFeed{true});
        const Strings checked = wait_for_text("FeedCheckFinished");
        clear();
        return {started, checked};
    }
};

TEST_F(BackendWithWindowsInstaller, InstallsThePackageFindsItThroughTheRegistryAndRemovesIt) {
    build_with_discovery();
    backend->submit(commands::Install{"marovela-piano"});
    Strings events = wait_for_text("JobFailed");
    EXPECT_EQ(events.back(), "JobFailed marovela-piano: Marovela Piano installed: 2.1.0");
    EXPECT_NE(std::find(events.begin(), events.end(), "InstallRecord marovela-piano Windows Installer 2.1.0"),
              events.end());
    // The copy is found through the registry: the launcher keeps no record of it.
    EXPECT_FALSE(installed_file().contains("marovela-piano"));
    EXPECT_FALSE(std::filesystem::exists(dirs.cache / "downloads" / asset_name()));
    const auto entries = find_uninstall_entry(piano(), system_sources());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].version, parse_version_lenient("2.1.0"));
    ASSERT_TRUE(entries[0].location);
    EXPECT_EQ(entries[0].location->filename(), "marovela-piano.exe");
    EXPECT_TRUE(std::filesystem::is_regular_file(*entries[0].location));

    // After a restart the copy is found through the registry, and an older release
    // is refused before anything is downloaded. (The feed's back-off would hold a
    // second check off so soon; a fresh cache starts without it.)
    backend.reset();
    std::filesystem::remove(dirs.cache / "feed-throttle.json");
    feed_version = "2.0.0";
    clear();
    const auto [started, checked] = build_with_discovery();
    EXPECT_NE(std::find(started.begin(), started.end(), "InstallRecord marovela-piano Windows Installer 2.1.0"),
              started.end());
    EXPECT_NE(std::find(checked.begin(), checked.end(), "AppRelease marovela-piano 2.0.0"), checked.end());
    const std::size_t requests = server.request_count();
    backend->submit(commands::Install{"marovela-piano"});
    EXPECT_EQ(wait_for_text("JobFailed").back(),
              "JobFailed marovela-piano: Cannot update Marovela Piano to 2.0.0: installed version 2.1.0 is newer");
    EXPECT_EQ(server.request_count(), requests);

    clear();
    backend->submit(commands::Uninstall{"marovela-piano"});
    events = wait_for_text("JobFailed");
    EXPECT_EQ(events.back(), "JobFailed marovela-piano: Marovela Piano was removed");
    EXPECT_NE(std::find(events.begin(), events.end(), "InstallRecord marovela-piano none"), events.end());
    // Wine's msiexec unregisters the product and may leave its files.
    EXPECT_TRUE(find_uninstall_entry(piano(), system_sources()).empty());
    EXPECT_FALSE(installed_file().contains("marovela-piano"));
}

}  // namespace
}  // namespace marovela
