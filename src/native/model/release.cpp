// Turning the feed's statement of an app's release into a checked Release.
#include "native/model/release.hpp"

#include "build_config.hpp"
#include "native/model/link_checks.hpp"
#include "native/model/parse_feed.hpp"
#include "platform/text/ascii.hpp"

#include <algorithm>

namespace marovela {
namespace {

constexpr std::size_t kMaxNameBytes = 120;
constexpr std::size_t kMaxNotesBytes = 65536;
// A SHA-256 digest has 32 bytes, each written as two digits.
constexpr std::size_t kSha256HexDigits = 64;

// Accepts both cases, since accept_release_asset lower-cases the digest after this check.
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The feed's entry for the app: its id first, then its former ids. The first id
// the feed lists decides, even when it holds no release there.
const std::optional<FeedRelease>* find_app(const Feed& feed, const CatalogueEntry& entry) {
    // convert_feed stores the ids lower-cased and this lookup is exact, so an entry's ids must be
    // lower-case to be found. The pointer returned refers into `feed` and is valid only as long as
    // that map entry.
    if (const auto it = feed.apps.find(std::string(entry.id)); it != feed.apps.end())
        return &it->second;
    for (std::string_view former : entry.legacy_ids)
        if (const auto it = feed.apps.find(std::string(former)); it != feed.apps.end())
            return &it->second;
    return nullptr;
}

// The release page, when it is a safe link on one of the maker's own hosts;
// otherwise the web site's home page.
std::string page_link(const std::string& html_url) {
    const bool on_own_host = html_url.starts_with(build::kWebsiteRoot) || html_url.starts_with(build::kDownloadRoot);
    if (on_own_host && is_safe_https_link(html_url))
        return html_url;
    return std::string(build::kWebsiteRoot);
}

}  // namespace

std::optional<ReleaseAsset> accept_release_asset(const FeedAsset& asset, const std::optional<std::string>& mirror_base) {
    // 0 is also what the lenient reader gives for a missing or mistyped size, so such assets are
    // refused too.
    if (asset.size_bytes == 0)
        return std::nullopt;
    if (!is_safe_file_name(asset.name))
        return std::nullopt;
    const std::optional<std::string_view> trusted_prefix =
        mirror_base ? std::optional<std::string_view>(*mirror_base) : std::nullopt;
    if (!is_trusted_asset_link(asset.download_url, trusted_prefix))
        return std::nullopt;
    // The presence test must come first, as the others dereference the digest. The length needs
    // its own test because all_of accepts an empty string.
    if (!asset.sha256 || asset.sha256->size() != kSha256HexDigits || !std::ranges::all_of(*asset.sha256, is_hex_digit))
        return std::nullopt;

    ReleaseAsset accepted;
    accepted.name = asset.name;
    accepted.download_url = asset.download_url;
    accepted.sha256 = *asset.sha256;
    // Gives each digest one spelling, "AB12" becoming "ab12", so that equal digests compare equal
    // as text.
    std::ranges::transform(accepted.sha256, accepted.sha256.begin(), [](char c) { return text::ascii_lower(c); });
    accepted.size_bytes = asset.size_bytes;
    return accepted;
}

std::optional<Release> convert_release(const Feed& feed, const CatalogueEntry& entry, bool prereleases_wanted) {
    const std::optional<FeedRelease>* listed = find_app(feed, entry);
    // Null means that no id of the entry is listed; an empty optional means that the feed lists
    // the app without a usable release.
    if (listed == nullptr || !listed->has_value())
        return std::nullopt;
    const FeedRelease& source = **listed;
    if (source.prerelease && !prereleases_wanted)
        return std::nullopt;
    // The version comes from the tag alone; the release's display name plays no part. Reading it
    // before anything is copied lets an unreadable tag end the conversion early.
    std::optional<Version> version = parse_version_lenient(source.tag);
    if (!version)
        return std::nullopt;

    Release release;
    release.published_at = source.published_at;
    release.tag = source.tag;
    // The fallback needs no cut: convert_feed_release has already refused tags over 64 bytes. A
    // longer name ends up with at most 123 bytes, the ellipsis included.
    release.name = source.name.empty() ? source.tag : cap_with_ellipsis(source.name, kMaxNameBytes);
    release.html_url = page_link(source.html_url);
    release.notes = cap_with_ellipsis(source.notes_markdown, kMaxNotesBytes);
    // A refused asset is left out without failing the release, so callers must expect an empty
    // list.
    for (const FeedAsset& asset : source.assets)
        if (auto accepted = accept_release_asset(asset, feed.mirror_base))
            release.assets.push_back(std::move(*accepted));
    release.version = std::move(*version);
    release.prerelease = source.prerelease;
    return release;
}

}  // namespace marovela
