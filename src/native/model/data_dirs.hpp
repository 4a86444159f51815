// The launcher's data folder and cache folder, and the fixed names inside them.
// Only portable_root and data_dirs touch the disk; the rest only join names.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace marovela {

struct DataDirs {
    std::filesystem::path data;   // records and logs
    std::filesystem::path cache;  // what can be fetched again

    friend bool operator==(const DataDirs&, const DataDirs&) = default;
};

// Per user: "Marovela Launcher" in local application data, data and cache being the
// same folder; portable: "MarovelaLauncherData" beside the program with "data" and
// "cache" below it. Fails with "no per-user data folder on this system" or "no
// per-user cache folder on this system". Creates nothing.
std::expected<DataDirs, std::string> data_dirs();

// The program's folder joined with "MarovelaLauncherData" when a regular file
// "portable.txt" lies beside the program; otherwise none.
std::optional<std::filesystem::path> portable_root();

// portable_root for a given program path (none when the path is unknown).
std::optional<std::filesystem::path> portable_root_beside(const std::optional<std::filesystem::path>& program);

// The root joined with "data" and with "cache".
DataDirs data_dirs_under(const std::filesystem::path& root);

// The fallback when data_dirs fails: "marovela-launcher" in the system's temporary
// folder, made private to the user first (on Linux /tmp is shared, so a folder of
// that name that another user could reach is refused with an error).
std::expected<DataDirs, std::string> temporary_data_dirs();

std::filesystem::path logs_dir(const DataDirs& dirs);
std::filesystem::path account_file_path(const DataDirs& dirs);
std::filesystem::path feed_throttle_path(const DataDirs& dirs);

}  // namespace marovela
