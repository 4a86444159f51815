// Which published file of an app's release an install or update uses: the
// platform's assets, filtered by the package kinds this app can have, ranked by
// the user's preferred kinds, and held to the kind of the copy already on the
// computer. Pure functions of their arguments; any thread may call them.
#pragma once

#include "native/install/install_origin.hpp"
#include "native/model/catalogue.hpp"
#include "native/model/installed.hpp"
#include "native/model/package_kind.hpp"
#include "native/model/platform.hpp"
#include "native/model/release.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marovela {

// The asset a job installs; a copy owned by the job.
struct ChosenAsset {
    std::string name;
    std::string link;
    std::optional<std::string> sha256;  // lower-case hex as the feed model keeps it
    std::uint64_t size = 0;
    PackageKind kind = PackageKind::Msi;

    friend bool operator==(const ChosenAsset&, const ChosenAsset&) = default;
};

// The kinds in the order given, keeping only Msi and Vst3Zip for a plug-in and
// dropping Vst3Zip for any other app.
std::vector<PackageKind> app_package_kinds(const CatalogueEntry& entry, std::span<const PackageKind> kinds);

// The kinds the matcher tries, in order. A detected copy whose origin names an
// allowed kind allows only that kind; otherwise the user's allowed preferences in
// their order (a kind listed twice stays twice), then every other allowed kind.
std::vector<PackageKind> install_kind_order(const CatalogueEntry& entry, const std::optional<DetectedInstall>& detected,
                                            const std::optional<Record>& record,
                                            std::span<const PackageKind> preferred);

// The asset of `release` to install on this platform, or none when no asset fits
// an allowed kind and platform tag. A portable launcher install whose folder has
// gone (a record without a detected copy) still only considers portable archives,
// so that it is not silently turned into another kind of install.
std::optional<ChosenAsset> choose_install_asset(const CatalogueEntry& entry, const Release& release, Os os, Arch arch,
                                                std::span<const PackageKind> preferred,
                                                const std::optional<DetectedInstall>& detected,
                                                const std::optional<Record>& record);

}  // namespace marovela
