// The installed-apps records: one Record per app that the launcher installed,
// kept in "installed.json" in the data folder. The map is read once at start and
// then held in memory behind the installed-apps store's lock; every change rewrites
// the whole file from memory.
#pragma once

#include "native/core/guarded.hpp"
#include "native/model/data_dirs.hpp"
#include "native/model/package_kind.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

// One installed app, fields in their written order.
struct Record {
    std::string version;  // as the release named it
    PackageKind kind = PackageKind::Msi;
    std::filesystem::path path;  // the program that opening starts, or the plug-in bundle
    std::int64_t installed_at = 0;  // Unix seconds
    std::vector<std::filesystem::path> files;  // what the install put in place, in order
    bool needs_root = false;

    friend bool operator==(const Record&, const Record&) = default;
};

// App id to record, in ascending byte order of the ids.
using InstalledApps = std::map<std::string, Record>;

// The content of "installed.json"; the wrapper exists only in the file.
struct Manifest {
    InstalledApps apps;
};

std::filesystem::path installed_file_path(const DataDirs& dirs);

// The records in the file; a missing or empty file gives an empty map. A file that
// holds something unreadable is moved aside to "installed.json.unreadable" with a
// warning, so that the next save does not destroy it, and also gives an empty map.
// Records under a catalogue app's former ids move to its current id.
InstalledApps load_installed(const std::filesystem::path& path);

// The text of the file: pretty-printed JSON, two blanks per level, no final line
// break; or "path contains invalid UTF-8 characters".
std::expected<std::string, std::string> serialize_installed(const InstalledApps& apps);

// The map parsed from the file's text, or none when it does not read.
std::optional<InstalledApps> parse_installed(std::string_view text);

// Writes the whole map through write_atomically.
std::expected<void, std::string> save_installed(const InstalledApps& apps, const std::filesystem::path& path);

// Stores `record` under `app_id` in a copy of `apps`, saves the copy to
// installed.json in `dirs`, and only then replaces `apps` by it. On failure `apps`
// and the file stay as they were. The caller holds the store's lock.
std::expected<void, std::string> record_install(InstalledApps& apps, std::string_view app_id, const DataDirs& dirs,
                                                const Record& record);

// The installed-apps store: the map behind its own lock, the `installed` part of
// the backend's shared state. Writers hold the lock from before they change the
// map until their save has returned, so that two jobs never lose each other's record.
using InstalledStore = Guarded<InstalledApps>;

}  // namespace marovela
