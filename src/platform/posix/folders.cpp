// Linux stand-ins for the Windows known folders: the XDG base folders and /proc.
#include "platform/folders.hpp"

#include "platform/environment.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marovela::platform {
namespace {

// Finds the per-user folders, the program's own path and a place for temporary files. The data and
// configuration folders come from their XDG variables or else from a fixed path below the home
// folder, which is HOME or, when that is unset or empty, the user database's entry for the
// effective user. Failures come back as text, except that temporary_folder falls back to /tmp.
std::expected<std::filesystem::path, std::string> home_folder() {
    if (std::optional<std::string> home = environment_variable("HOME"); home && !home->empty())
        return std::filesystem::path(*home);
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir)
        return std::filesystem::path(entry->pw_dir);
    return std::unexpected("the home folder is unknown");
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
std::expected<std::filesystem::path, std::string> xdg_folder(std::string_view variable, std::string_view fallback) {
    if (std::optional<std::string> value = environment_variable(variable); value && !value->empty()) {
        std::filesystem::path path(*value);
        // A relative value is ignored like an unset one. With XDG_DATA_HOME set to "data" and HOME
        // to /home/me, the result is /home/me/.local/share.
        if (path.is_absolute())
            return path;
    }
    std::expected<std::filesystem::path, std::string> home = home_folder();
    if (!home)
        return home;
    return *home / fallback;
}

}  // namespace

std::expected<std::filesystem::path, std::string> local_app_data_folder() {
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::expected<std::filesystem::path, std::string> roaming_app_data_folder() {
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}

std::expected<std::filesystem::path, std::string> program_path() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::unexpected(error_code_text(error));
    return path;
}

std::filesystem::path temporary_folder() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::temp_directory_path(error);
    if (error)
        return "/tmp";
    return path;
}

std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder) {
    // An existing folder is accepted here, but only the checks below decide whether it may be
    // used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected("couldn't create " + path_display(folder) + " (" + last_os_error_text() + ")");
    struct stat status {};
    // lstat doesn't follow a link, so a link to a folder fails the S_ISDIR test.
    if (::lstat(folder.c_str(), &status) != 0)
        return std::unexpected("couldn't read " + path_display(folder) + " (" + last_os_error_text() + ")");
    // No permission bit for group or others may be set: 0700 & 077 is 0 and passes, 0750 & 077 is
    // 050 and is refused.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0)
        return std::unexpected(path_display(folder) + " isn't a folder private to this user");
    return {};
}

}  // namespace marovela::platform
