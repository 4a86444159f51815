// The per-app computations every view shares.
#include "ui/app/app_entry.hpp"
#include "ui/app/ui_app_fixture.hpp"
#include "ui/test_catalogues.hpp"

#include <limits>

namespace marovela::testing {
namespace {

// Pins down the facts about one app that are worked out from its entry: its status, whether a
// release asset can be installed, its version and size texts, and how opening it is counted. The
// tests change an entry's installed copy, release and local_known flag separately, since the
// helpers read them together and the outcome depends on the combination. The size texts need no
// app and are tested without the fixture.
class AppEntryHelpers : public UiAppTest {
protected:
    void SetUp() override {
        make();
        add_apps({"qiv-piano"});  // a plug-in
    }
    // Replaces only the release; the installed copy and local_known stay as the test left them.
    void offer(std::string_view id, std::vector<std::string> assets, std::string_view version = "2.0.0") {
        entry(id).release = ui::UiReleaseState::from(release_state(release_of(version, std::move(assets))));
    }
};

// An installed 1.0.0 and an offered 2.0.0 aren't enough for a verdict while local_known is false.
// A build that doesn't install apps doesn't wait for that flag, so the same entry reads as an
// update at once.
TEST_F(AppEntryHelpers, StatusIsCheckingUntilTheLocalStateIsKnown) {
    ui::AppEntry& piano = entry("marovela-piano");
    piano.installed = installed_at("1.0.0");
    offer("marovela-piano", {"marovela-piano-2.0.0-windows-x64-portable.zip"});
    EXPECT_EQ(ui::entry_status(*app, piano), AppStatus::Checking);
    piano.local_known = true;
    EXPECT_EQ(ui::entry_status(*app, piano), AppStatus::UpdateAvailable);
    app->capabilities.installs_apps = false;
    piano.local_known = false;
    EXPECT_EQ(ui::entry_status(*app, piano), AppStatus::UpdateAvailable);
}

// Three things narrow the choice: the system, the kind of app and where the installed copy came
// from. The same Msi suits a copy from the Windows Installer but not a plug-in in a VST3 folder.
TEST_F(AppEntryHelpers, AnAssetCountsOnlyInAKindThatCanInstallTheAppHere) {
    struct Case {
        const char* name;
        std::string_view app_id;
        std::vector<std::string> assets;
        std::optional<InstallOrigin> origin;
        std::optional<Os> os;
        bool installable;
    };
    const Case cases[] = {
        {"a portable ZIP", "marovela-piano", {"marovela-piano-2.0.0-windows-x64-portable.zip"}, std::nullopt,
         Os::Windows, true},
        {"named after a former id", "marovela-piano", {"wendapiano-2.0.0-windows-x64.msi"}, std::nullopt,
         Os::Windows, true},
        {"only a macOS disk image", "marovela-piano", {"marovela-piano-2.0.0-macos-universal.dmg"}, std::nullopt,
         Os::Windows, false},
        {"unknown system", "marovela-piano", {"marovela-piano-2.0.0-windows-x64.msi"}, std::nullopt, std::nullopt,
         false},
        {"a copy from the Windows Installer takes only Msi", "marovela-piano",
         {"marovela-piano-2.0.0-windows-x64-portable.zip"}, InstallOrigin::WindowsInstaller, Os::Windows, false},
        {"a copy from the Windows Installer and an Msi", "marovela-piano", {"marovela-piano-2.0.0-windows-x64.msi"},
         InstallOrigin::WindowsInstaller, Os::Windows, true},
        {"a plug-in never takes a portable ZIP", "qiv-piano", {"qiv-piano-2.0.0-windows-x64-portable.zip"},
         std::nullopt, Os::Windows, false},
        {"a plug-in takes its VST3 ZIP", "qiv-piano", {"qiv-piano-2.0.0-windows-x64-vst3.zip"}, std::nullopt,
         Os::Windows, true},
        {"a plug-in in a VST3 folder takes no Msi", "qiv-piano", {"qiv-piano-2.0.0-windows-x64.msi"},
         InstallOrigin::Vst3Folder, Os::Windows, false},
    };
    for (const Case& c : cases) {
        offer(c.app_id, c.assets);
        ui::AppEntry& e = entry(c.app_id);
        // Rows share entries, so the copy is cleared when a row has no origin; otherwise the
        // origin of an earlier row would still restrict the kinds.
        e.installed = c.origin ? std::optional(installed_at("1.0.0", *c.origin)) : std::nullopt;
        EXPECT_EQ(ui::has_installable_asset(e, c.os, Arch::X64), c.installable) << c.name;
    }
}

TEST_F(AppEntryHelpers, NoReleaseMeansNothingToInstall) {
    ui::AppEntry& piano = entry("marovela-piano");
    for (const auto kind : {ReleaseState::Kind::NoRelease, ReleaseState::Kind::CheckFailed}) {
        ReleaseState state;
        state.kind = kind;
        piano.release = ui::UiReleaseState::from(state);
        EXPECT_FALSE(ui::has_installable_asset(piano, Os::Windows, Arch::X64));
    }
    // A default state has to give the same answer as the two kinds above.
    piano.release = {};
    EXPECT_FALSE(ui::has_installable_asset(piano, Os::Windows, Arch::X64));
}

TEST_F(AppEntryHelpers, InstalledVersionText) {
    ui::AppEntry& piano = entry("marovela-piano");
    EXPECT_EQ(ui::installed_version_text(piano), std::nullopt);
    // The version is parsed and written out in full, so "v2.1" reads 2.1.0.
    piano.installed = installed_at("v2.1");
    EXPECT_EQ(ui::installed_version_text(piano), "2.1.0");
    // Installed with an unknown version differs from not installed: it gives a word, where a
    // missing copy gives no text at all.
    piano.installed = installed_at(std::nullopt);
    EXPECT_EQ(ui::installed_version_text(piano), "Installed");
    // The entry is unchanged, so the word must be looked up on each call and not kept with the
    // entry.
    const CurrentLanguage german("de");
    EXPECT_EQ(ui::installed_version_text(piano), "Installiert");
}

TEST(SizeTexts, RoundInBinaryUnitsHalfToEven) {
    // Halves go to the even neighbour: 1536 bytes are 1.5 KB and give 2, and 2560 are 2.5 KB and
    // also give 2. The unit is chosen before rounding, so one byte short of a megabyte reads 1024
    // KB. Gigabytes keep one decimal, where 1.25 becomes 1.2, and zero still shows as 1 KB.
    const std::pair<std::uint64_t, std::string_view> cases[] = {
        {0, "1 KB"},           {1536, "2 KB"},          {2560, "2 KB"},       {1048575, "1024 KB"},
        {1048576, "1 MB"},     {3670016, "4 MB"},       {1073741824, "1.0 GB"}, {1342177280, "1.2 GB"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(ui::size_text(bytes), expected) << bytes;
    // An unknown total of 0 gives no percentage, which also avoids dividing by zero. More than the
    // total isn't capped: 5 of 2 is 250%.
    EXPECT_EQ(ui::percent_suffix(1, 0), "");
    EXPECT_EQ(ui::percent_suffix(1, 3), " \u00B7 33%");
    EXPECT_EQ(ui::percent_suffix(5, 2), " \u00B7 250%");
    EXPECT_EQ(ui::transfer_size_text(1048576, 0), "1 MB");
    EXPECT_EQ(ui::transfer_size_text(1048576, 1073741824), "1 MB of 1.0 GB");
}

TEST_F(AppEntryHelpers, OpeningCountsALaunchAndStopsAtTheLargestCount) {
    ui::launch_app(*app, "marovela-piano");
    EXPECT_EQ(app->settings.launches.at("marovela-piano"), 1u);
    // At the largest count another launch must leave it there, as adding one would wrap to 0. The
    // app is still opened, hence the two commands below.
    app->settings.launches["marovela-piano"] = std::numeric_limits<std::uint32_t>::max();
    ui::launch_app(*app, "marovela-piano");
    EXPECT_EQ(app->settings.launches.at("marovela-piano"), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(submitted(), (std::vector<std::string>{"Open marovela-piano", "Open marovela-piano"}));
}

}  // namespace
}  // namespace marovela::testing
