// Which file of a release an install uses, given the copy already installed and
// the user's preferred kinds.
#include "native/install/install_asset_choice.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using enum PackageKind;

// Two steps are tested here: install_kind_order turns the app, the installed copy, the launcher's
// record and the user's preferences into an ordered list of package kinds, and
// choose_install_asset matches such an order against the files of a release for one system and
// processor. The tables leave the copy or the record empty to show which input decides when
// another is absent. Both catalogue lookups are dereferenced at once, so the two ids must stay in
// the catalogue.
const CatalogueEntry& catalogue_piano() { return *catalogue_entry_for("marovela-piano"); }
const CatalogueEntry& plugin() { return *catalogue_entry_for("qiv-zelt"); }

// Cases differ in the origin; the location is a filler, and package id and version stay empty.
DetectedInstall found(InstallOrigin origin) { return DetectedInstall{"C:\\x", std::nullopt, std::nullopt, origin}; }
Record record_of(PackageKind kind) { return Record{.version = "1.0.0", .kind = kind, .path = "C:\\x"}; }

TEST(InstallKindOrder, FollowsTheInstalledCopyThenThePreferences) {
    // The order is compared as a whole, so a missing, extra or swapped kind fails the case.
    struct Case {
        std::string what;
        const CatalogueEntry* entry;
        std::optional<DetectedInstall> detected;
        std::optional<Record> record;
        std::vector<PackageKind> preferred;
        std::vector<PackageKind> order;
    };
    // Preferences that suit the app come first, then the defaults not yet named. For the plug-in,
    // {PortableZip, Vst3Zip} loses PortableZip, keeps Vst3Zip and gains Msi at the end. Repeats
    // aren't merged: PortableZip twice gives PortableZip, PortableZip, Msi. A copy of a known kind
    // overrides this and leaves a single kind, so a launcher copy recorded as PortableZip stays
    // PortableZip even when Msi is preferred.
    const std::vector<Case> cases = {
        {"no preference", &catalogue_piano(), {}, {}, {}, {Msi, PortableZip}},
        {"portable first", &catalogue_piano(), {}, {}, {PortableZip, Msi}, {PortableZip, Msi}},
        {"plug-in kind ignored for an app", &catalogue_piano(), {}, {}, {Vst3Zip}, {Msi, PortableZip}},
        {"setup never offered", &catalogue_piano(), {}, {}, {PackageKind::Setup, TarGz}, {Msi, PortableZip}},
        {"a kind listed twice stays twice", &catalogue_piano(), {}, {}, {PortableZip, PortableZip}, {PortableZip, PortableZip, Msi}},
        {"plug-in default", &plugin(), {}, {}, {}, {Msi, Vst3Zip}},
        {"plug-in ignores portable", &plugin(), {}, {}, {PortableZip, Vst3Zip}, {Vst3Zip, Msi}},
        {"Windows Installer copy", &catalogue_piano(), found(InstallOrigin::WindowsInstaller), {}, {PortableZip}, {Msi}},
        {"VST3 folder copy", &plugin(), found(InstallOrigin::Vst3Folder), {}, {Msi}, {Vst3Zip}},
        {"launcher copy keeps its kind", &catalogue_piano(), found(InstallOrigin::Launcher), record_of(PortableZip), {Msi},
         {PortableZip}},
        {"launcher copy without a record", &catalogue_piano(), found(InstallOrigin::Launcher), {}, {PortableZip},
         {PortableZip, Msi}},
        {"VST3 copy of an ordinary app is not allowed", &catalogue_piano(), found(InstallOrigin::Vst3Folder), {}, {PortableZip},
         {PortableZip, Msi}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(install_kind_order(*c.entry, c.detected, c.record, c.preferred), c.order);
    }
}

// The name is needed for the address as well, so it is copied and not moved. The digest is 64
// equal characters, and the size matters just where a test passes its own.
ReleaseAsset asset(std::string name, std::uint64_t size = 10) {
    return ReleaseAsset{name, "https://downloads.example.com/" + name, std::string(64, 'b'), size};
}

Release release_with(std::vector<ReleaseAsset> assets) {
    Release release;
    release.tag = "1.2.0";
    release.assets = std::move(assets);
    return release;
}

TEST(ChooseInstallAsset, MatchesTheKindOrderAgainstTheRelease) {
    // The portable archive stands first, yet the default case picks the .msi: the order of kinds
    // decides, not the order of files in the release. The sizes 7, 9 and 11 tell the files apart
    // in the last check.
    const Release release = release_with({asset("marovela-piano-1.2.0-windows-x64-portable.zip", 7),
                                          asset("marovela-piano-1.2.0-windows-x64.msi", 9),
                                          asset("marovela-piano-1.2.0-windows-arm64.msi", 11)});
    struct Case {
        std::string what;
        Arch arch;
        std::vector<PackageKind> preferred;
        std::optional<DetectedInstall> detected;
        std::optional<Record> record;
        std::optional<std::string> chosen;
    };
    // A portable record binds the choice even when its copy is gone, so the Msi preference loses.
    // An Msi record without a copy doesn't bind, and the preferred portable archive is taken.
    const std::vector<Case> cases = {
        {"default", Arch::X64, {}, {}, {}, "marovela-piano-1.2.0-windows-x64.msi"},
        {"ARM64 own tag", Arch::Arm64, {}, {}, {}, "marovela-piano-1.2.0-windows-arm64.msi"},
        {"preferred portable", Arch::X64, {PortableZip}, {}, {}, "marovela-piano-1.2.0-windows-x64-portable.zip"},
        {"Windows Installer copy ignores the preference", Arch::X64, {PortableZip},
         found(InstallOrigin::WindowsInstaller), {}, "marovela-piano-1.2.0-windows-x64.msi"},
        {"portable record whose folder is gone", Arch::X64, {Msi}, {}, record_of(PortableZip),
         "marovela-piano-1.2.0-windows-x64-portable.zip"},
        {"an Msi record without a copy follows the preferences", Arch::X64, {PortableZip}, {}, record_of(Msi),
         "marovela-piano-1.2.0-windows-x64-portable.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto chosen = choose_install_asset(catalogue_piano(), release, Os::Windows, c.arch, c.preferred, c.detected, c.record);
        // Stops the test when one side is empty, so that *c.chosen below isn't read without a
        // value.
        ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
        if (chosen) {
            EXPECT_EQ(chosen->name, *c.chosen);
        }
    }

    const auto chosen = choose_install_asset(catalogue_piano(), release, Os::Windows, Arch::X64, {}, {}, {});
    ASSERT_TRUE(chosen);
    // Compares the complete result: name, address, digest and size 9 must stem from the same file,
    // together with the kind that matched it.
    EXPECT_EQ(*chosen, (ChosenAsset{"marovela-piano-1.2.0-windows-x64.msi",
                                    "https://downloads.example.com/marovela-piano-1.2.0-windows-x64.msi",
                                    std::string(64, 'b'), 9, Msi}));
}

TEST(ChooseInstallAsset, GivesNothingWithoutAFittingAsset) {
    // A portable record without its copy allows only a portable archive, which this release lacks.
    const Release msi_only = release_with({asset("marovela-piano-1.2.0-windows-x64.msi")});
    EXPECT_FALSE(choose_install_asset(catalogue_piano(), msi_only, Os::Windows, Arch::X64, {}, {}, record_of(PortableZip)));
    // A plug-in's bundle is never chosen for an ordinary app, nor another system's file.
    const Release foreign = release_with({asset("marovela-piano-1.2.0-windows-x64-vst3.zip"),
                                          asset("marovela-piano-1.2.0-linux-x64.deb"),
                                          asset("marovela-piano-1.2.0-windows-arm64.msi")});
    // Neither kind fits an ordinary app on Windows, so the order falls back to Msi and
    // PortableZip. The one .msi in the release is for ARM64 and doesn't match X64.
    const std::vector<PackageKind> wrong_kinds = {Vst3Zip, Deb};
    EXPECT_FALSE(choose_install_asset(catalogue_piano(), foreign, Os::Windows, Arch::X64, wrong_kinds, {}, {}));
    // An empty release gives no choice and no error, even though the order of kinds isn't empty.
    EXPECT_FALSE(choose_install_asset(catalogue_piano(), release_with({}), Os::Windows, Arch::X64, {}, {}, {}));
}

}  // namespace
}  // namespace marovela
