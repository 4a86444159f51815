// The folders the system gives the launcher: per-user application data, the
// program's own path and the temporary folder. Any thread may call these.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace marovela::platform {

// The user's local application data folder (Windows: FOLDERID_LocalAppData;
// Linux: $XDG_DATA_HOME, else ~/.local/share). The error is the system's text.
std::expected<std::filesystem::path, std::string> local_app_data_folder();

// The user's roaming application data folder (Windows: FOLDERID_RoamingAppData;
// Linux: $XDG_CONFIG_HOME, else ~/.config).
std::expected<std::filesystem::path, std::string> roaming_app_data_folder();

// The full path of the running program.
std::expected<std::filesystem::path, std::string> program_path();

// The system's temporary folder.
std::filesystem::path temporary_folder();

// Makes sure that `folder` exists and only the current user can reach it. On Linux,
// where the temporary folder is shared, the folder is created with mode 0700 and an
// existing one is refused unless it is a real folder (not a link) owned by the user
// with no rights for group or others. On Windows the temporary folder already lies
// in the user's profile, so the folder is only created.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder);

}  // namespace marovela::platform
