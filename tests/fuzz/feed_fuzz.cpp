// libFuzzer target for the release-feed reader and its conversion: any bytes must
// give a refused document or a Feed that keeps every bound, and every release
// derived from it must hold only checked links, names and digests; never a crash.
#include "fuzz_check.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "build_config.hpp"
#include "native/model/catalogue.hpp"
#include "native/model/link_checks.hpp"
#include "native/model/package_file_name.hpp"
#include "native/model/parse_feed.hpp"
#include "native/model/raw_feed.hpp"
#include "native/model/release.hpp"
#include "native/model/rfc3339.hpp"
#include "platform/text/unicode.hpp"

namespace {

using namespace marovela;

// Three bytes in UTF-8, which is the allowance is_capped adds to a limit.
constexpr std::string_view kEllipsis = "\u2026";

// The limit counts bytes of kept text and leaves out the mark added after a cut, so a limit of 120
// accepts up to 123 bytes.
bool is_capped(std::string_view text, std::size_t limit) {
    return text.size() <= limit + kEllipsis.size();
}

void check_notice(const Notice& notice) {
    FUZZ_CHECK(text::is_valid_utf8(notice.id));
    FUZZ_CHECK(text::is_valid_utf8(notice.title));
    FUZZ_CHECK(text::is_valid_utf8(notice.body));
    FUZZ_CHECK(is_capped(notice.title, kMaxNoticeTitleBytes));
    FUZZ_CHECK(is_capped(notice.body, kMaxNoticeBodyBytes));
    // Either part may be missing, but a notice with neither would have nothing to show.
    FUZZ_CHECK(!notice.title.empty() || !notice.body.empty());
    FUZZ_CHECK(notice.title == text::trim_white_space(notice.title));
    if (notice.link) {
        const std::string& link = *notice.link;
        FUZZ_CHECK(link.starts_with("https://") || link.starts_with("http://"));
        // Unlike the title and the body, a link gets no allowance for an ellipsis: a shortened
        // address would no longer lead to the same place.
        FUZZ_CHECK(link.size() <= kMaxNoticeLinkBytes);
        FUZZ_CHECK(!text::contains_white_space(link));
    }
}

void check_feed(const Feed& feed, std::string_view input) {
    // Only well-formed JSON converts, and JSON text is UTF-8.
    FUZZ_CHECK(text::is_valid_utf8(input));
    // Parsing must leave the mirror unset whatever the document says. check_releases sets it
    // later, on its own copy of the feed.
    FUZZ_CHECK(!feed.mirror_base.has_value());

    for (const auto& [id, release] : feed.apps) {
        FUZZ_CHECK(text::is_valid_utf8(id));
        // An app may be listed without a release, and then only its id has rules to keep.
        if (!release)
            continue;
        FUZZ_CHECK(!release->tag.empty() && release->tag.size() <= kMaxTagBytes);
        FUZZ_CHECK(release->assets.size() <= kMaxReleaseAssets);
        FUZZ_CHECK(text::is_valid_utf8(release->name) && text::is_valid_utf8(release->html_url) &&
                   text::is_valid_utf8(release->notes_markdown));
        for (const FeedAsset& asset : release->assets)
            FUZZ_CHECK(text::is_valid_utf8(asset.name) && text::is_valid_utf8(asset.download_url));
    }

    for (const FeedRename& rename : feed.renames) {
        // The lowered names must both hold text, and the description is a capped text like those
        // of the notices.
        FUZZ_CHECK(!rename.old_name_lower.empty() && !rename.new_name_lower.empty());
        FUZZ_CHECK(is_capped(rename.description, kMaxRenameDescriptionBytes));
        FUZZ_CHECK(text::is_valid_utf8(rename.old_name) && text::is_valid_utf8(rename.new_name) &&
                   text::is_valid_utf8(rename.old_name_lower) && text::is_valid_utf8(rename.new_name_lower));
    }

    // Announcements come first, then one notice per rename.
    FUZZ_CHECK(feed.notices.size() >= feed.renames.size());
    // The check above keeps this unsigned subtraction from wrapping. With 5 notices and 2 renames,
    // indexes 0 to 2 are announcements and 3 to 4 are renames.
    const std::size_t announcements = feed.notices.size() - feed.renames.size();
    for (std::size_t i = 0; i < announcements; ++i) {
        check_notice(feed.notices[i]);
        FUZZ_CHECK(feed.notices[i].id.starts_with("announcement:"));
    }
    for (std::size_t i = announcements; i < feed.notices.size(); ++i) {
        FUZZ_CHECK(feed.notices[i].id.starts_with("rename:"));
        // A rename notice has no address to open; only announcements and alerts may carry one.
        FUZZ_CHECK(!feed.notices[i].link.has_value());
    }
    for (const Notice& alert : feed.alerts) {
        check_notice(alert);
        FUZZ_CHECK(alert.id.starts_with("alert:"));
    }
}

// Exactly 64 digits, the 32 bytes of a SHA-256 digest. Capital letters are refused, so digests can
// be compared as plain text.
bool is_lower_hex(std::string_view digest) {
    if (digest.size() != 64)
        return false;
    for (char c : digest)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A release file's name read with the app's id and former ids as stems, the way
// the asset choice reads it.
void check_file_name(std::string_view name, const CatalogueEntry& entry) {
    // The current id comes first, followed by the former ones, so files published under an old
    // name are still recognised.
    std::vector<std::string> stems{std::string(entry.id)};
    for (std::string_view former : entry.legacy_ids)
        stems.emplace_back(former);
    const auto parsed = parse_package_file_name(name, stems);
    if (!parsed)
        return;
    FUZZ_CHECK(name.starts_with(parsed->stem + "-"));
    FUZZ_CHECK(!parsed->version.empty() && parsed->version.front() >= '0' && parsed->version.front() <= '9');
    const auto version = parse_version_lenient(parsed->version);
    FUZZ_CHECK(version.has_value());
    // The order of versions must be strict: if a version were newer than itself, an installed app
    // would look outdated for ever.
    FUZZ_CHECK(!version_newer_than(*version, *version));
}

void check_release(const Release& release, const Feed& feed, const CatalogueEntry& entry,
                   bool prereleases_wanted) {
    FUZZ_CHECK(!release.tag.empty() && release.tag.size() <= kMaxTagBytes);
    // A pre-release may come out only when it was asked for; a stable release may come out either
    // way.
    FUZZ_CHECK(prereleases_wanted || !release.prerelease);
    // The literal limits here and for the notes count bytes before the ellipsis, so a name may
    // reach 123 bytes and the notes 65539.
    FUZZ_CHECK(is_capped(release.name, 120) && text::is_valid_utf8(release.name));
    FUZZ_CHECK(is_capped(release.notes, 65536) && text::is_valid_utf8(release.notes));
    FUZZ_CHECK(is_safe_https_link(release.html_url));
    FUZZ_CHECK(release.html_url.starts_with(build::kWebsiteRoot) ||
               release.html_url.starts_with(build::kDownloadRoot));
    for (const ReleaseAsset& asset : release.assets) {
        FUZZ_CHECK(asset.size_bytes != 0);
        FUZZ_CHECK(is_safe_file_name(asset.name));
        // Judged against the same mirror base the conversion used, so links to the local mirror
        // are measured by the setting they were made under.
        FUZZ_CHECK(is_trusted_asset_link(asset.download_url, feed.mirror_base));
        FUZZ_CHECK(is_lower_hex(asset.sha256));
        check_file_name(asset.name, entry);
    }
}

// Every catalogue app and the launcher itself, with and without pre-releases,
// first as the feed came and then as if a local mirror had served it.
void check_releases(Feed feed) {
    // The cast gives both list elements one type, which the deduction of the list needs. The null
    // entry has to come first, since nothing clears mirror_base once it is set.
    for (const char* mirror : {static_cast<const char*>(nullptr), "http://127.0.0.1:8123/"}) {
        if (mirror != nullptr)
            feed.mirror_base = mirror;
        for (bool prereleases_wanted : {false, true}) {
            for (const CatalogueEntry& entry : catalogue())
                if (const auto release = convert_release(feed, entry, prereleases_wanted))
                    check_release(*release, feed, entry, prereleases_wanted);
            if (const auto release = convert_release(feed, launcher_entry(), prereleases_wanted))
                check_release(*release, feed, launcher_entry(), prereleases_wanted);
        }
    }
}

void check_cap(std::string_view input) {
    // The first input byte doubles as the limit, 0 to 255, and stays part of the text. An input
    // starting with "A" is capped at 65 bytes; an empty one gets limit 0 and must come back empty.
    const std::size_t limit = input.empty() ? 0 : static_cast<unsigned char>(input.front());
    const std::string capped = cap_with_ellipsis(input, limit);
    if (input.size() <= limit) {
        FUZZ_CHECK(capped == input);
        return;
    }
    FUZZ_CHECK(is_capped(capped, limit));
    FUZZ_CHECK(capped.ends_with(kEllipsis));
    // What stands before the mark must be an unchanged beginning of the input. The check for the
    // mark comes first, so the subtraction can't go below zero.
    FUZZ_CHECK(input.starts_with(std::string_view(capped).substr(0, capped.size() - kEllipsis.size())));
    // A cut inside a multi-byte character would break valid text, so the cap has to move back to a
    // character boundary. Input that was already invalid carries no such promise.
    if (text::is_valid_utf8(input))
        FUZZ_CHECK(text::is_valid_utf8(capped));
}

// Years 0000 to 9999 with offsets of at most 99:99 either way.
void check_time(std::string_view input) {
    const auto seconds = parse_rfc3339(input.substr(0, 48));
    if (!seconds)
        return;
    // 356400 plus 5940 seconds, 362340 in all, a little over four days.
    constexpr UnixSeconds kMaxOffset = 99 * 3600 + 99 * 60;
    // The lower bound is the start of year 0000 and the upper one the start of year 10000, both in
    // UTC, each widened by the largest offset.
    FUZZ_CHECK(*seconds >= -62167219200 - kMaxOffset);
    FUZZ_CHECK(*seconds <= 253402300800 + kMaxOffset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const auto raw = read_raw_response(input);
    const auto feed = parse_feed(input);
    // Both readers must accept or refuse the same bytes. The refusal branch below relies on it
    // when it takes the error from raw after testing only feed.
    FUZZ_CHECK(raw.has_value() == feed.has_value());
    if (feed) {
        check_feed(*feed, input);
        check_releases(*feed);
        // What this reader accepts, a general JSON reader accepts too.
        const auto value = nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
        // With exceptions off, malformed text gives a discarded value, which is neither an object
        // nor an array, so this check also catches a parse failure.
        FUZZ_CHECK(value.is_object() || value.is_array());
    } else {
        FUZZ_CHECK(!raw.error().message.empty());
        // Lines are counted from one, even for an empty input.
        FUZZ_CHECK(raw.error().line >= 1);
    }

    check_cap(input);
    check_time(input);
    return 0;
}
