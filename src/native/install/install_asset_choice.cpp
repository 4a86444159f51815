// The install asset choice and its kind order.
#include "native/install/install_asset_choice.hpp"

#include "native/model/asset_choice.hpp"

#include <algorithm>
#include <array>

namespace marovela {

namespace {

// Decides which release file an install or update takes, by building an ordered list of package
// kinds and giving it to match_release_asset. The list comes from the detected copy's kind when
// that is allowed, otherwise from the user's preferences followed by the remaining allowed kinds.
// The order of this array matters: it ranks the kinds the user didn't mention.
constexpr std::array<PackageKind, 3> kInstallableKinds = {PackageKind::Msi, PackageKind::PortableZip,
                                                          PackageKind::Vst3Zip};

bool contains(std::span<const PackageKind> kinds, PackageKind kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The one kind an installed copy's origin stands for; none for the origins this
// system never produces, and for a launcher copy without a record.
std::optional<PackageKind> kind_of_origin(const DetectedInstall& detected, const std::optional<Record>& record) {
    switch (detected.origin) {
    case InstallOrigin::Launcher: return record ? std::optional(record->kind) : std::nullopt;
    case InstallOrigin::WindowsInstaller: return PackageKind::Msi;
    case InstallOrigin::Vst3Folder: return PackageKind::Vst3Zip;
    case InstallOrigin::ApplicationsFolder:
    case InstallOrigin::DebianPackage:
    case InstallOrigin::RpmPackage:
    case InstallOrigin::ArchPackage:
    case InstallOrigin::Flatpak:
    case InstallOrigin::AppImage:
    case InstallOrigin::SystemBinary: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::vector<PackageKind> app_package_kinds(const CatalogueEntry& entry, std::span<const PackageKind> kinds) {
    std::vector<PackageKind> kept;
    for (PackageKind kind : kinds) {
        // From kInstallableKinds a plug-in keeps Msi and Vst3Zip, and any other app keeps Msi and
        // PortableZip.
        const bool fits = entry.plugin_name ? (kind == PackageKind::Msi || kind == PackageKind::Vst3Zip)
                                            : kind != PackageKind::Vst3Zip;
        if (fits)
            kept.push_back(kind);
    }
    return kept;
}

std::vector<PackageKind> install_kind_order(const CatalogueEntry& entry, const std::optional<DetectedInstall>& detected,
                                            const std::optional<Record>& record,
                                            std::span<const PackageKind> preferred) {
    const std::vector<PackageKind> allowed = app_package_kinds(entry, kInstallableKinds);
    if (detected) {
        const std::optional<PackageKind> own = kind_of_origin(*detected, record);
        // A copy whose kind this app can't have, such as a Vst3Folder copy of an app that is no
        // plug-in, doesn't bind the choice; the preferences below then apply.
        if (own && contains(allowed, *own))
            return {*own};
    }
    std::vector<PackageKind> order;
    // Preferences rank the kinds but exclude none. For an app that is no plug-in, the preference
    // Vst3Zip, PortableZip gives PortableZip, Msi: the first is not allowed, and Msi is added by
    // the next loop.
    for (PackageKind kind : preferred)
        if (contains(allowed, kind))
            order.push_back(kind);
    for (PackageKind kind : allowed)
        if (!contains(order, kind))
            order.push_back(kind);
    return order;
}

std::optional<ChosenAsset> choose_install_asset(const CatalogueEntry& entry, const Release& release, Os os, Arch arch,
                                                std::span<const PackageKind> preferred,
                                                const std::optional<DetectedInstall>& detected,
                                                const std::optional<Record>& record) {
    const std::vector<std::string> stems = asset_stems(entry);
    // The record counts alone only in this case. Any other record without a detected copy leaves
    // the choice open, because install_kind_order reads the record only for a detected launcher
    // copy.
    const std::vector<PackageKind> kinds = record && !detected && record->kind == PackageKind::PortableZip
                                               ? std::vector<PackageKind>{PackageKind::PortableZip}
                                               : install_kind_order(entry, detected, record, preferred);
    std::optional<MatchedAsset> matched = match_release_asset(release, stems, os, arch, kinds);
    if (!matched)
        return std::nullopt;
    // A reference into `matched`, which this function owns, so the strings can be moved out; the
    // size and kind are unaffected by the moves.
    ReleaseAsset& asset = matched->asset;
    std::optional<std::string> sha256;
    // An empty digest becomes none, so that a caller can tell a missing digest from one to compare
    // with.
    if (!asset.sha256.empty())
        sha256 = std::move(asset.sha256);
    return ChosenAsset{std::move(asset.name), std::move(asset.download_url), std::move(sha256), asset.size_bytes,
                       matched->kind};
}

}  // namespace marovela
