// Choosing the file of a release that suits this computer. Pure; any thread may
// call it.
#pragma once

#include "native/model/catalogue.hpp"
#include "native/model/package_kind.hpp"
#include "native/model/platform.hpp"
#include "native/model/release.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marovela {

struct MatchedAsset {
    ReleaseAsset asset;
    PackageKind kind = PackageKind::Msi;

    friend bool operator==(const MatchedAsset&, const MatchedAsset&) = default;
};

// The asset to use: for each preferred kind in order, for each platform tag of the
// computer in order, the first asset in feed order whose name reads (with one of
// `stems`) as that kind and tag. The caller's kind order ranks above the tag order.
// None when nothing matches.
std::optional<MatchedAsset> match_release_asset(const Release& release, std::span<const std::string> stems, Os os,
                                                Arch arch, std::span<const PackageKind> preferred);

// The names an app's release files may begin with: its catalogue id, then its
// former ids in catalogue order.
std::vector<std::string> asset_stems(const CatalogueEntry& entry);

}  // namespace marovela
