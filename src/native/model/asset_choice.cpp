// Choosing the file of a release that suits this computer.
#include "native/model/asset_choice.hpp"

#include "native/model/package_file_name.hpp"

namespace marovela {

// Picks a release's file by what its name says. The names are read once, in feed order, and those
// that don't read drop out; nested loops over kinds, tags and files then return the first match.
std::optional<MatchedAsset> match_release_asset(const Release& release, std::span<const std::string> stems, Os os,
                                                Arch arch, std::span<const PackageKind> preferred) {
    struct ReadAsset {
        // Points into `release.assets`, which outlives this call; the result holds its own copy.
        const ReleaseAsset* asset;
        PackageFileName name;
    };
    std::vector<ReadAsset> read;
    for (const ReleaseAsset& asset : release.assets)
        if (std::optional<PackageFileName> name = parse_package_file_name(asset.name, stems))
            read.push_back({&asset, std::move(*name)});

    const std::span<const std::string_view> tags = platform_tags(os, arch);
    // With kinds A, B and tags x, y the order tried is A-x, A-y, B-x, B-y.
    for (PackageKind kind : preferred)
        for (std::string_view tag : tags)
            for (const ReadAsset& candidate : read)
                if (candidate.name.kind == kind && candidate.name.platform == tag)
                    return MatchedAsset{*candidate.asset, kind};
    return std::nullopt;
}

std::vector<std::string> asset_stems(const CatalogueEntry& entry) {
    std::vector<std::string> stems{std::string(entry.id)};
    for (std::string_view former : entry.legacy_ids)
        stems.emplace_back(former);
    return stems;
}

}  // namespace marovela
