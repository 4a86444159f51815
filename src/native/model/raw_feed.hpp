// The release feed as received: plain records read from the document strictly at
// the top and leniently below, before anything is checked or bounded.
//
// read_raw_response is the only way from feed bytes to these records; parse_feed
// (parse_feed.hpp) turns them into the Feed that the rest of the launcher reads.
// Everything here is pure and may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace marovela {

// The fields of every record below are in declared order: that order is also each
// field's position when the document writes the record as a JSON array.

// One downloadable file of a release.
struct RawAsset {
    std::optional<std::string> name;
    std::uint64_t size_bytes = 0;
    std::optional<std::string> download_url;
    std::optional<std::string> sha256;

    friend bool operator==(const RawAsset&, const RawAsset&) = default;
};

struct RawRelease {
    std::optional<std::string> tag;
    std::optional<std::string> name;
    std::optional<std::string> published_at;
    std::optional<std::string> html_url;
    bool prerelease = false;
    std::optional<std::string> notes_markdown;
    std::vector<RawAsset> assets;

    friend bool operator==(const RawRelease&, const RawRelease&) = default;
};

// The value of one member of "apps"; the member's key is the app id.
struct RawApp {
    std::optional<RawRelease> latest_release;

    friend bool operator==(const RawApp&, const RawApp&) = default;
};

struct RawReleaseInfo {
    // Ordered by id in ascending byte order, each id once.
    std::map<std::string, RawApp> apps;
    std::optional<std::string> last_fetched;

    friend bool operator==(const RawReleaseInfo&, const RawReleaseInfo&) = default;
};

struct RawNotice {
    std::string title;
    std::string body;
    std::optional<std::string> maybe_web_link;
    std::optional<std::string> created_at;

    friend bool operator==(const RawNotice&, const RawNotice&) = default;
};

struct RawNotices {
    std::vector<RawNotice> announcements;
    std::vector<RawNotice> alerts;

    friend bool operator==(const RawNotices&, const RawNotices&) = default;
};

// The announcement that an app goes by a new name.
struct RawAppRename {
    std::string old_name;
    std::string old_name_lower;
    std::string new_name;
    std::string new_name_lower;
    std::string description;
    std::optional<std::string> renamed_at;

    friend bool operator==(const RawAppRename&, const RawAppRename&) = default;
};

// The document itself.
struct RawResponse {
    RawReleaseInfo release_info;
    std::vector<RawAppRename> app_renames;
    RawNotices important_notices;

    friend bool operator==(const RawResponse&, const RawResponse&) = default;
};

// Why a document could not be read, and where reading stopped: the 1-based line
// and the column of the last byte read on it (0 when it stopped at a line's start).
struct ReadError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    friend bool operator==(const ReadError&, const ReadError&) = default;
};

// Reads one release-feed document. Fails only on text that is not well-formed
// JSON (anywhere, skipped members included; also a leading byte-order mark, a
// nesting deeper than kMaxJsonNesting or a number beyond the double range), on
// anything but white space after it, on a top level that is neither an object nor
// an array, on a repeated top-level field and on a top-level array of more than
// three elements. Everything below the top degrades to defaults instead.
std::expected<RawResponse, ReadError> read_raw_response(std::string_view bytes);

// The field converters: each takes one parsed JSON value and never fails; a value
// of the wrong kind gives the field's default. Strings are moved out of the value.
std::optional<std::string> lenient_opt_string(nlohmann::json value);
std::string lenient_string(nlohmann::json value);
bool lenient_bool(const nlohmann::json& value);
// A non-negative integer written without fraction or exponent that fits 64 bits;
// anything else, a string of digits included, is 0.
std::uint64_t lenient_unsigned(const nlohmann::json& value);

}  // namespace marovela
