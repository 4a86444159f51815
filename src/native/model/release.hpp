// One app's usable release, derived from the feed: its version read, its page link
// checked, its texts bounded and only the release files the launcher may download.
// Pure functions of their arguments; any thread may call them.
#pragma once

#include "native/model/catalogue.hpp"
#include "native/model/feed.hpp"
#include "native/model/version.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marovela {

// One release file that the launcher may download.
struct ReleaseAsset {
    std::string name;          // passes is_safe_file_name
    std::string download_url;  // passes is_trusted_asset_link for the feed it came from
    std::string sha256;        // 64 lower-case hexadecimal digits
    std::uint64_t size_bytes = 0;  // never 0

    friend bool operator==(const ReleaseAsset&, const ReleaseAsset&) = default;
};

struct Release {
    std::optional<UnixSeconds> published_at;
    std::string tag;       // as the feed wrote it
    std::string name;      // at most 120 bytes plus "…"; the tag when the feed gives none
    std::string html_url;  // a safe https link on the web site or the download host
    std::string notes;     // Markdown, at most 65536 bytes plus "…"
    std::vector<ReleaseAsset> assets;  // in feed order; may be empty
    Version version;
    bool prerelease = false;

    friend bool operator==(const Release&, const Release&) = default;
};

// The app's release in `feed`, looked up under the entry's id and then its former
// ids (the first id the feed lists decides). None when the feed has no release
// for it, when it is a pre-release and those are not wanted, or when its tag is
// no version.
std::optional<Release> convert_release(const Feed& feed, const CatalogueEntry& entry, bool prereleases_wanted);

// The asset as a ReleaseAsset when it has a size, a safe file name, a trusted link
// (the download host or `mirror_base`) and a well-formed SHA-256 digest; none
// otherwise.
std::optional<ReleaseAsset> accept_release_asset(const FeedAsset& asset, const std::optional<std::string>& mirror_base);

}  // namespace marovela
