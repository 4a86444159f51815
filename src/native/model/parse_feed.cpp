// Feed conversion: from the raw records of a document to the bounded Feed.
#include "native/model/parse_feed.hpp"

#include <new>
#include <utility>

#include "native/model/rfc3339.hpp"
#include "platform/text/unicode.hpp"

namespace marovela {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

// An absent text and one that parse_rfc3339 refuses both give no time, so a bad date costs a
// record its time but never the record itself.
std::optional<UnixSeconds> parse_time(const std::optional<std::string>& text) {
    return text ? parse_rfc3339(*text) : std::nullopt;
}

bool is_notice_link(std::string_view link) {
    return (link.starts_with("https://") || link.starts_with("http://")) && link.size() <= kMaxNoticeLinkBytes &&
           !text::contains_white_space(link);
}

// Takes the record by value so that its strings can be moved out. The tag is the only field that
// can make the whole release drop out. One longer than 64 bytes is refused and not cut, since a
// shortened tag could read as a different version.
std::optional<FeedRelease> convert_feed_release(RawRelease release) {
    if (!release.tag || release.tag->empty() || release.tag->size() > kMaxTagBytes)
        return std::nullopt;
    FeedRelease converted;
    converted.published_at = parse_time(release.published_at);
    converted.tag = std::move(*release.tag);
    converted.name = std::move(release.name).value_or(std::string());
    converted.html_url = std::move(release.html_url).value_or(std::string());
    converted.notes_markdown = std::move(release.notes_markdown).value_or(std::string());
    converted.prerelease = release.prerelease;
    for (RawAsset& asset : release.assets) {
        // Counts the assets kept so far, not those seen: entries skipped below use up none of the
        // 300 places.
        if (converted.assets.size() == kMaxReleaseAssets)
            break;
        // Only a missing name or link drops an asset here. A size of 0 passes and is refused later
        // by accept_release_asset.
        if (!asset.name || !asset.download_url)
            continue;
        converted.assets.push_back(FeedAsset{
            .name = std::move(*asset.name),
            .download_url = std::move(*asset.download_url),
            .size_bytes = asset.size_bytes,
            .sha256 = std::move(asset.sha256),
        });
    }
    return converted;
}

// A rename without both lower-case names tells nothing and is skipped.
std::optional<FeedRename> convert_rename(RawAppRename rename) {
    if (rename.old_name_lower.empty() || rename.new_name_lower.empty())
        return std::nullopt;
    FeedRename converted;
    converted.renamed_at = parse_time(rename.renamed_at);
    converted.old_name = rename.old_name.empty() ? rename.old_name_lower
                                                 : cap_with_ellipsis(rename.old_name, kMaxRenameNameBytes);
    converted.new_name = rename.new_name.empty() ? rename.new_name_lower
                                                 : cap_with_ellipsis(rename.new_name, kMaxRenameNameBytes);
    // Folded again with the function that folds the app ids in convert_feed, so these names and
    // the keys of feed.apps have the same form whatever case the feed used.
    converted.old_name_lower = text::to_lower(rename.old_name_lower);
    converted.new_name_lower = text::to_lower(rename.new_name_lower);
    converted.description = cap_with_ellipsis(rename.description, kMaxRenameDescriptionBytes);
    return converted;
}

// The id is built from the folded names alone, such as "rename:foo:bar", so a changed description,
// date or display spelling leaves it the same.
Notice rename_notice(const FeedRename& rename) {
    return Notice{
        .created_at = rename.renamed_at,
        .id = "rename:" + rename.old_name_lower + ":" + rename.new_name_lower,
        .title = rename.old_name + " is now " + rename.new_name,
        .body = rename.description,
        .link = std::nullopt,
    };
}

std::optional<Feed> convert_feed(std::string_view bytes) {
    auto raw = read_raw_response(bytes);
    if (!raw)
        return std::nullopt;

    Feed feed;
    // The raw map walks the ids in byte order, so of several ids that lower-case
    // alike the one that sorts last is stored last and wins.
    for (auto& [id, app] : raw->release_info.apps) {
        // Stays empty when the app has no release or an unusable one. The app is stored all the
        // same, because find_app in release.cpp tells an app listed without a release from one not
        // listed.
        std::optional<FeedRelease> release;
        if (app.latest_release)
            release = convert_feed_release(std::move(*app.latest_release));
        // With "Foo" and "foo" both present, 'F' sorts before 'f', so the entry of "foo" replaces
        // the other under the key "foo", even when it holds no release.
        feed.apps.insert_or_assign(text::to_lower(id), std::move(release));
    }
    feed.last_fetched = parse_time(raw->release_info.last_fetched);

    for (RawAppRename& rename : raw->app_renames) {
        if (auto converted = convert_rename(std::move(rename)))
            feed.renames.push_back(std::move(*converted));
    }
    for (RawNotice& notice : raw->important_notices.announcements) {
        if (auto converted = convert_notice(std::move(notice), "announcement"))
            feed.notices.push_back(std::move(*converted));
    }
    for (RawNotice& notice : raw->important_notices.alerts) {
        if (auto converted = convert_notice(std::move(notice), "alert"))
            feed.alerts.push_back(std::move(*converted));
    }
    // Runs after the loop that fills feed.renames, and puts these notices behind the
    // announcements. It copies and does not move, as the renames remain part of the result.
    for (const FeedRename& rename : feed.renames)
        feed.notices.push_back(rename_notice(rename));
    return feed;
}

}  // namespace

std::string cap_with_ellipsis(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    // With limit 4, "abc€" has 6 bytes and byte 4 falls inside the 3-byte "€"; the cut moves back
    // to 3 and the result is "abc…".
    std::string capped(text.substr(0, text::boundary_at_or_before(text, limit)));
    capped.append(kEllipsis);
    return capped;
}

std::optional<Notice> convert_notice(RawNotice notice, std::string_view kind) {
    // Both views point into the strings of `notice`, so title and body must not be moved from
    // while the views are in use.
    const std::string_view title = text::trim_white_space(notice.title);
    const std::string_view body = text::trim_white_space(notice.body);
    if (title.empty() && body.empty())
        return std::nullopt;
    Notice converted;
    converted.created_at = parse_time(notice.created_at);
    // The id takes the date as written, not as parsed, so notices with different unreadable dates
    // still get different ids.
    const std::string_view created_at = notice.created_at ? std::string_view(*notice.created_at) : "";
    // The 2 extra bytes are for the two colons.
    converted.id.reserve(kind.size() + created_at.size() + title.size() + 2);
    // Uses the whole trimmed title, before the cut below, so titles that differ only after 200
    // bytes give different ids. An alert may get "alert:2024-05-01T00:00:00Z:Outage"; without a
    // date the middle part is empty.
    converted.id.append(kind).append(":").append(created_at).append(":").append(title);
    converted.title = cap_with_ellipsis(title, kMaxNoticeTitleBytes);
    converted.body = cap_with_ellipsis(body, kMaxNoticeBodyBytes);
    if (notice.maybe_web_link && is_notice_link(*notice.maybe_web_link))
        converted.link = std::move(notice.maybe_web_link);
    return converted;
}

std::optional<Feed> parse_feed(std::string_view bytes) {
    // read_raw_response turns its own lack of memory into an error; this handler covers the
    // allocations made while converting, so that running out there also gives no feed.
    try {
        return convert_feed(bytes);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace marovela
