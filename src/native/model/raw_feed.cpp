// Maps the parsed fields of a release-feed document onto the raw records, with
// the lenient rules: a mistyped field takes its default, an unusable list element
// or app entry drops out, and keys that are not read are ignored.
#include "native/model/raw_feed.hpp"

#include <array>
#include <exception>
#include <new>
#include <utility>

#include <nlohmann/json.hpp>

#include "native/model/feed_document_reader.hpp"

namespace marovela {
namespace {

using nlohmann::json;

// One field of a record: its key, and how a member's value sets it. A record
// written as an array takes its fields in the order of its table.
template <typename Record>
struct FieldRule {
    std::string_view key;
    void (*set)(Record& record, json& value);
};

// A record from an object (members by key) or an array (elements by position);
// absent when the value is neither, or an array holds more elements than the
// record has fields.
template <typename Record, std::size_t N>
std::optional<Record> read_record(json& value, const std::array<FieldRule<Record>, N>& rules) {
    Record record;
    if (auto* object = value.get_ptr<json::object_t*>()) {
        for (const FieldRule<Record>& rule : rules) {
            const auto member = object->find(rule.key);
            if (member != object->end())
                rule.set(record, member->second);
        }
        return record;
    }
    if (auto* array = value.get_ptr<json::array_t*>()) {
        if (array->size() > N)
            return std::nullopt;
        for (std::size_t i = 0; i < array->size(); ++i)
            rules[i].set(record, (*array)[i]);
        return record;
    }
    return std::nullopt;
}

// A list: empty unless the value is an array; unusable elements leave no gap.
template <typename Record, std::size_t N>
std::vector<Record> read_list(json& value, const std::array<FieldRule<Record>, N>& rules) {
    std::vector<Record> list;
    auto* array = value.get_ptr<json::array_t*>();
    if (array == nullptr)
        return list;
    list.reserve(array->size());
    for (json& element : *array) {
        if (auto record = read_record(element, rules))
            list.push_back(std::move(*record));
    }
    return list;
}

const std::array<FieldRule<RawAsset>, 4> kAssetRules = {{
    {"name", [](RawAsset& r, json& v) { r.name = lenient_opt_string(std::move(v)); }},
    {"size_bytes", [](RawAsset& r, json& v) { r.size_bytes = lenient_unsigned(v); }},
    {"download_url", [](RawAsset& r, json& v) { r.download_url = lenient_opt_string(std::move(v)); }},
    {"sha256", [](RawAsset& r, json& v) { r.sha256 = lenient_opt_string(std::move(v)); }},
}};

const std::array<FieldRule<RawRelease>, 7> kReleaseRules = {{
    {"tag", [](RawRelease& r, json& v) { r.tag = lenient_opt_string(std::move(v)); }},
    {"name", [](RawRelease& r, json& v) { r.name = lenient_opt_string(std::move(v)); }},
    {"published_at", [](RawRelease& r, json& v) { r.published_at = lenient_opt_string(std::move(v)); }},
    {"html_url", [](RawRelease& r, json& v) { r.html_url = lenient_opt_string(std::move(v)); }},
    {"prerelease", [](RawRelease& r, json& v) { r.prerelease = lenient_bool(v); }},
    {"notes_markdown", [](RawRelease& r, json& v) { r.notes_markdown = lenient_opt_string(std::move(v)); }},
    {"assets", [](RawRelease& r, json& v) { r.assets = read_list(v, kAssetRules); }},
}};

const std::array<FieldRule<RawApp>, 1> kAppRules = {{
    {"latest_release", [](RawApp& r, json& v) { r.latest_release = read_record(v, kReleaseRules); }},
}};

// The app map: empty unless the value is an object; each member's key is the app
// id and unusable members are dropped. The object's members already come in
// ascending byte order of their keys, each key once.
std::map<std::string, RawApp> read_apps(json& value) {
    std::map<std::string, RawApp> apps;
    auto* object = value.get_ptr<json::object_t*>();
    if (object == nullptr)
        return apps;
    while (!object->empty()) {
        auto member = object->extract(object->begin());
        if (auto app = read_record(member.mapped(), kAppRules))
            apps.emplace_hint(apps.end(), std::move(member.key()), std::move(*app));
    }
    return apps;
}

const std::array<FieldRule<RawReleaseInfo>, 2> kReleaseInfoRules = {{
    {"apps", [](RawReleaseInfo& r, json& v) { r.apps = read_apps(v); }},
    {"last_fetched", [](RawReleaseInfo& r, json& v) { r.last_fetched = lenient_opt_string(std::move(v)); }},
}};

const std::array<FieldRule<RawNotice>, 4> kNoticeRules = {{
    {"title", [](RawNotice& r, json& v) { r.title = lenient_string(std::move(v)); }},
    {"body", [](RawNotice& r, json& v) { r.body = lenient_string(std::move(v)); }},
    {"maybe_web_link", [](RawNotice& r, json& v) { r.maybe_web_link = lenient_opt_string(std::move(v)); }},
    {"created_at", [](RawNotice& r, json& v) { r.created_at = lenient_opt_string(std::move(v)); }},
}};

const std::array<FieldRule<RawNotices>, 2> kNoticesRules = {{
    {"announcements", [](RawNotices& r, json& v) { r.announcements = read_list(v, kNoticeRules); }},
    {"alerts", [](RawNotices& r, json& v) { r.alerts = read_list(v, kNoticeRules); }},
}};

const std::array<FieldRule<RawAppRename>, 6> kRenameRules = {{
    {"old_name", [](RawAppRename& r, json& v) { r.old_name = lenient_string(std::move(v)); }},
    {"old_name_lower", [](RawAppRename& r, json& v) { r.old_name_lower = lenient_string(std::move(v)); }},
    {"new_name", [](RawAppRename& r, json& v) { r.new_name = lenient_string(std::move(v)); }},
    {"new_name_lower", [](RawAppRename& r, json& v) { r.new_name_lower = lenient_string(std::move(v)); }},
    {"description", [](RawAppRename& r, json& v) { r.description = lenient_string(std::move(v)); }},
    {"renamed_at", [](RawAppRename& r, json& v) { r.renamed_at = lenient_opt_string(std::move(v)); }},
}};

}  // namespace

std::optional<std::string> lenient_opt_string(json value) {
    if (auto* text = value.get_ptr<json::string_t*>())
        return std::move(*text);
    return std::nullopt;
}

std::string lenient_string(json value) {
    if (auto* text = value.get_ptr<json::string_t*>())
        return std::move(*text);
    return {};
}

bool lenient_bool(const json& value) {
    const auto* flag = value.get_ptr<const json::boolean_t*>();
    return flag != nullptr && *flag;
}

std::uint64_t lenient_unsigned(const json& value) {
    // The reader stores a non-negative integer as unsigned, a negative one as
    // signed and anything with a fraction or exponent, or beyond 64 bits, as a
    // floating-point number.
    if (const auto* number = value.get_ptr<const json::number_unsigned_t*>())
        return *number;
    if (const auto* number = value.get_ptr<const json::number_integer_t*>(); number != nullptr && *number >= 0)
        return static_cast<std::uint64_t>(*number);
    return 0;
}

std::expected<RawResponse, ReadError> read_raw_response(std::string_view bytes) {
    try {
        auto fields = read_feed_fields(bytes);
        if (!fields)
            return std::unexpected(std::move(fields.error()));
        RawResponse response;
        if (auto info = read_record((*fields)[0], kReleaseInfoRules))
            response.release_info = std::move(*info);
        response.app_renames = read_list((*fields)[1], kRenameRules);
        if (auto notices = read_record((*fields)[2], kNoticesRules))
            response.important_notices = std::move(*notices);
        return response;
    } catch (const std::bad_alloc&) {
        return std::unexpected(ReadError{"out of memory while reading the document", 0, 0});
    } catch (const std::exception& error) {
        return std::unexpected(ReadError{error.what(), 0, 0});
    }
}

}  // namespace marovela
