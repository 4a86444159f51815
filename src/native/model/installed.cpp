// The installed-apps records and their file "installed.json".
#include "native/model/installed.hpp"

#include "native/model/catalogue.hpp"
#include "native/model/json_reading.hpp"
#include "platform/files.hpp"
#include "platform/log.hpp"
#include "platform/path_text.hpp"

#include <utility>

namespace marovela {
namespace {

// Reads the install records from JSON text into a map, writes the map back as a whole, and adds
// single records to it. Loading hands the file's bytes to a strict parser, in which one bad record
// refuses the whole document, then moves records from former ids to current ones. Recording an
// install works on a changed copy, and the caller's map changes only after the write has
// succeeded. The functions take the map as an argument and lock nothing themselves.
constexpr std::string_view kLogTarget = "marovela_launcher_native::installed";
constexpr std::string_view kInvalidPath = "path contains invalid UTF-8 characters";

// A record under a former id moves to the app's current id, unless a record is
// there already, which wins.
void move_records_under_former_ids(InstalledApps& apps) {
    for (const CatalogueEntry& entry : catalogue()) {
        for (std::string_view former : entry.legacy_ids) {
            auto found = apps.find(std::string(former));
            if (found == apps.end())
                continue;
            // The record is moved out first because erasing destroys the map node that `found`
            // points to.
            Record record = std::move(found->second);
            apps.erase(found);
            // Where several former ids of one app hold records, the first in legacy_ids takes the
            // current id; try_emplace leaves it alone for the later ones, whose records are
            // dropped.
            apps.try_emplace(std::string(entry.id), std::move(record));
        }
    }
}

std::optional<std::filesystem::path> read_path(const nlohmann::json& value) {
    if (!value.is_string())
        return std::nullopt;
    return platform::path_from_utf8(value.get_ref<const std::string&>());
}

// Four members must be present; "files" and "needs_root" may be absent and then keep the Record
// defaults, an empty list and false. A known member of the wrong type refuses the record even
// where it is optional, and unknown members are ignored.
std::optional<Record> read_installed_record(const nlohmann::json& value) {
    if (!value.is_object())
        return std::nullopt;
    const auto version = value.find("version");
    const auto kind = value.find("kind");
    const auto path = value.find("path");
    const auto installed_at = value.find("installed_at");
    if (version == value.end() || kind == value.end() || path == value.end() || installed_at == value.end())
        return std::nullopt;

    Record record;
    if (!version->is_string() || !kind->is_string())
        return std::nullopt;
    record.version = version->get<std::string>();
    std::optional<PackageKind> package_kind = package_kind_from_name(kind->get_ref<const std::string&>());
    std::optional<std::filesystem::path> main_path = read_path(*path);
    std::optional<std::int64_t> when = json_int64(*installed_at);
    if (!package_kind || !main_path || !when)
        return std::nullopt;
    record.kind = *package_kind;
    record.path = std::move(*main_path);
    record.installed_at = *when;

    if (const auto files = value.find("files"); files != value.end()) {
        if (!files->is_array())
            return std::nullopt;
        for (const nlohmann::json& file : *files) {
            std::optional<std::filesystem::path> file_path = read_path(file);
            if (!file_path)
                return std::nullopt;
            record.files.push_back(std::move(*file_path));
        }
    }
    if (const auto needs_root = value.find("needs_root"); needs_root != value.end()) {
        if (!needs_root->is_boolean())
            return std::nullopt;
        record.needs_root = needs_root->get<bool>();
    }
    return record;
}

// True for an empty text too, as nothing is found then; load_installed uses this to take a blank
// file for one without records rather than a damaged one.
bool holds_only_white_space(std::string_view bytes) {
    return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::filesystem::path installed_file_path(const DataDirs& dirs) {
    return dirs.data / "installed.json";
}

std::optional<InstalledApps> parse_installed(std::string_view text) {
    // Only the map of app ids may name a member twice (the later record wins).
    const auto apps_may_repeat = [](std::span<const std::string> path) {
        // The root object is asked about with an empty path and a record with {"apps", id}, so a
        // second "apps" or a second "version" within one record refuses the document.
        return path.size() == 1 && path[0] == "apps";
    };
    std::optional<nlohmann::json> document = parse_json_document(text, apps_may_repeat);
    if (!document || !document->is_object())
        return std::nullopt;
    const auto apps = document->find("apps");
    if (apps == document->end() || !apps->is_object())
        return std::nullopt;
    InstalledApps result;
    for (const auto& [id, value] : apps->items()) {
        std::optional<Record> record = read_installed_record(value);
        if (!record)
            return std::nullopt;
        result.insert_or_assign(id, std::move(*record));
    }
    return result;
}

InstalledApps load_installed(const std::filesystem::path& path) {
    InstalledApps apps;
    std::expected<std::string, platform::FileError> bytes = platform::read_file(path);
    if (bytes) {
        // Text that doesn't parse replaces `bytes` with an error, so the branch below handles it
        // together with a failed read.
        if (std::optional<InstalledApps> parsed = parse_installed(*bytes))
            apps = std::move(*parsed);
        else if (!holds_only_white_space(*bytes))
            bytes = std::unexpected(platform::FileError{false, "it isn't a readable record file"});
    }
    // A missing file is no fault, as on a first start, and gives an empty map without a warning.
    if (!bytes && !bytes.error().not_found) {
        // The next save would replace the file; keep what it holds for the user.
        std::expected<std::filesystem::path, std::string> kept = platform::keep_unreadable_file(path);
        const std::string shown = platform::path_display(path);
        if (kept)
            platform::log(platform::LogLevel::Warn, kLogTarget,
                          "couldn't read " + shown + " (" + bytes.error().text + "); kept it as " +
                              platform::path_display(*kept) + " and started without install records");
        else
            platform::log(platform::LogLevel::Warn, kLogTarget,
                          "couldn't read " + shown + " (" + bytes.error().text + "); " + kept.error());
    }
    // This changes the map in memory alone; the file keeps the former ids until the next save.
    move_records_under_former_ids(apps);
    return apps;
}

std::expected<std::string, std::string> serialize_installed(const InstalledApps& apps) {
    // Created as an object at once: without records a default value would be written as null,
    // which parse_installed refuses.
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    for (const auto& [id, record] : apps) {
        // One path that has no UTF-8 form fails the whole text, so a save never writes the map
        // with that record left out.
        std::optional<std::string> main_path = platform::path_to_utf8(record.path);
        if (!main_path)
            return std::unexpected(std::string(kInvalidPath));
        // Likewise an array from the start, since read_installed_record refuses a null "files" and
        // with it the whole file.
        nlohmann::ordered_json files = nlohmann::ordered_json::array();
        for (const std::filesystem::path& file : record.files) {
            std::optional<std::string> file_path = platform::path_to_utf8(file);
            if (!file_path)
                return std::unexpected(std::string(kInvalidPath));
            files.push_back(std::move(*file_path));
        }
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["version"] = record.version;
        entry["kind"] = std::string(package_kind_name(record.kind));
        entry["path"] = std::move(*main_path);
        entry["installed_at"] = record.installed_at;
        entry["files"] = std::move(files);
        entry["needs_root"] = record.needs_root;
        map[id] = std::move(entry);
    }
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["apps"] = std::move(map);
    // Ids and versions come from checked feeds; should one still hold invalid UTF-8,
    // it is written with U+FFFD rather than failing the whole save.
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<void, std::string> save_installed(const InstalledApps& apps, const std::filesystem::path& path) {
    std::expected<std::string, std::string> text = serialize_installed(apps);
    if (!text)
        return std::unexpected(text.error());
    return platform::write_atomically(path, *text);
}

std::expected<void, std::string> record_install(InstalledApps& apps, std::string_view app_id, const DataDirs& dirs,
                                                const Record& record) {
    InstalledApps copy = apps;
    // An earlier record of the same app is replaced whole; its list of files is not merged into
    // the new one.
    copy.insert_or_assign(std::string(app_id), record);
    std::expected<void, std::string> saved = save_installed(copy, installed_file_path(dirs));
    if (!saved)
        return saved;
    apps = std::move(copy);
    return {};
}

}  // namespace marovela
