// Choosing a release's file for this computer.
#include "native/model/asset_choice.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

// Builds small releases from file names alone and checks which asset match_release_asset picks for
// a system, an architecture and a list of package kinds. The choice goes through chosen(), which
// flattens the match to text so that one comparison covers both the file and its kind. The last
// test ties the stems used here to the catalogue's ids.
ReleaseAsset named_asset(std::string name) {
    return ReleaseAsset{std::move(name), "https://downloads.example.com/x", std::string(64, 'a'), 1};
}

// The order of the names becomes the order of the assets, which matters because it settles ties.
Release release_named(std::vector<std::string> names) {
    Release release;
    release.tag = "1.2.0";
    for (std::string& name : names)
        release.assets.push_back(named_asset(std::move(name)));
    return release;
}

// The default stems are the piano's current id followed by its former ones, the same list the last
// test expects from asset_stems.
std::optional<std::string> chosen(const Release& release, Os os, Arch arch, std::vector<PackageKind> preferred,
                                  std::vector<std::string> stems = {"marovela-piano", "wenda-piano", "wendapiano"}) {
    const auto match = match_release_asset(release, stems, os, arch, preferred);
    if (!match)
        return std::nullopt;
    return match->asset.name + " as " + std::string(package_kind_name(match->kind));
}

TEST(AssetChoice, TheCallersKindOrderRanksAboveTheTagOrder) {
    const Release release = release_named({"marovela-piano-1.2.0-windows-x64-portable.zip",
                                          "marovela-piano-1.2.0-windows-x86.msi",
                                          "marovela-piano-1.2.0-windows-x64.msi"});
    const auto both = {PackageKind::Msi, PackageKind::PortableZip};
    EXPECT_EQ(chosen(release, Os::Windows, Arch::X64, both), "marovela-piano-1.2.0-windows-x64.msi as Msi");
    // Without the x64 installer, the x86 one still suits an x64 computer. It even beats the exact
    // x64 zip while Msi stands first; swapping the two kinds swaps the result.
    const Release x86_msi_only = release_named(
        {"marovela-piano-1.2.0-windows-x64-portable.zip", "marovela-piano-1.2.0-windows-x86.msi"});
    EXPECT_EQ(chosen(x86_msi_only, Os::Windows, Arch::X64, both), "marovela-piano-1.2.0-windows-x86.msi as Msi");
    EXPECT_EQ(chosen(x86_msi_only, Os::Windows, Arch::X64, {PackageKind::PortableZip, PackageKind::Msi}),
              "marovela-piano-1.2.0-windows-x64-portable.zip as PortableZip");
}

TEST(AssetChoice, TheEarlierOfTwoEqualAssetsWinsAndFormerStemsCount) {
    const Release release =
        release_named({"notes.txt", "wendapiano-1.2.0-windows-x64.msi", "marovela-piano-1.2.0-windows-x64.msi"});
    // The stem list doesn't rank: wendapiano is its last entry, yet that file wins because it
    // comes earlier in the release. Dropping the former stems leaves the second installer as the
    // match.
    EXPECT_EQ(chosen(release, Os::Windows, Arch::X64, {PackageKind::Msi}), "wendapiano-1.2.0-windows-x64.msi as Msi");
    EXPECT_EQ(chosen(release, Os::Windows, Arch::X64, {PackageKind::Msi}, {"marovela-piano"}),
              "marovela-piano-1.2.0-windows-x64.msi as Msi");
}

TEST(AssetChoice, NothingSuitsWithoutAMatch) {
    const Release arm_only = release_named({"marovela-piano-1.2.0-windows-arm64.msi"});
    EXPECT_EQ(chosen(arm_only, Os::Windows, Arch::X64, {PackageKind::Msi}), std::nullopt);
    EXPECT_EQ(chosen(arm_only, Os::Windows, Arch::Arm64, {PackageKind::Msi}),
              "marovela-piano-1.2.0-windows-arm64.msi as Msi");
    // An empty list of kinds accepts nothing, even when name, system and architecture fit.
    EXPECT_EQ(chosen(arm_only, Os::Windows, Arch::Arm64, {}), std::nullopt);
    EXPECT_EQ(chosen(release_named({}), Os::Windows, Arch::X64, {PackageKind::Msi}), std::nullopt);
    EXPECT_EQ(chosen(release_named({"other-app-1.2.0-windows-x64.msi"}), Os::Windows, Arch::X64, {PackageKind::Msi}),
              std::nullopt);
    // The x64 installer isn't offered to RISC-V, so the x86-on-x64 allowance doesn't extend to
    // unrelated architectures.
    EXPECT_EQ(chosen(release_named({"marovela-piano-1.2.0-windows-x64.msi"}), Os::Windows, Arch::RiscV,
                     {PackageKind::Msi}),
              std::nullopt);
}

TEST(AssetChoice, StemsAreTheIdThenTheFormerIds) {
    const CatalogueEntry* piano = catalogue_entry_for("marovela-piano");
    ASSERT_NE(piano, nullptr);
    EXPECT_EQ(asset_stems(*piano), (std::vector<std::string>{"marovela-piano", "wenda-piano", "wendapiano"}));
}

}  // namespace
}  // namespace marovela
