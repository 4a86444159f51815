// The validated release feed: the bounded records that the rest of the launcher
// reads after a feed document has been converted.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace marovela {

// Unix seconds (signed, leap seconds not counted).
using UnixSeconds = std::int64_t;

// One downloadable file as the feed states it, before any check.
struct FeedAsset {
    std::string name;
    std::string download_url;
    std::uint64_t size_bytes = 0;
    std::optional<std::string> sha256;

    friend bool operator==(const FeedAsset&, const FeedAsset&) = default;
};

// One app's release as the feed states it, before it is checked.
struct FeedRelease {
    std::optional<UnixSeconds> published_at;
    std::string tag;  // 1 to 64 bytes, unchanged from the document
    std::string name;
    std::string html_url;
    std::string notes_markdown;
    std::vector<FeedAsset> assets;  // at most 300
    bool prerelease = false;

    friend bool operator==(const FeedRelease&, const FeedRelease&) = default;
};

// An app that got a new name.
struct FeedRename {
    std::optional<UnixSeconds> renamed_at;
    std::string old_name;
    std::string old_name_lower;
    std::string new_name;
    std::string new_name_lower;
    std::string description;

    friend bool operator==(const FeedRename&, const FeedRename&) = default;
};

// One in-window message: an announcement or an alert, told apart by its list.
struct Notice {
    std::optional<UnixSeconds> created_at;
    std::string id;
    std::string title;
    std::string body;
    std::optional<std::string> link;

    friend bool operator==(const Notice&, const Notice&) = default;
};

struct Feed {
    std::optional<UnixSeconds> last_fetched;
    std::vector<FeedRename> renames;
    std::vector<Notice> notices;
    std::vector<Notice> alerts;
    // Set by the feed check for a local mirror's answer; asset links that begin
    // with it are trusted too.
    std::optional<std::string> mirror_base;
    // App id (lower case) to its release; no release when the feed lists the app
    // without a usable one. std::map<std::string> orders by the ids' bytes.
    std::map<std::string, std::optional<FeedRelease>> apps;

    friend bool operator==(const Feed&, const Feed&) = default;
};

}  // namespace marovela
