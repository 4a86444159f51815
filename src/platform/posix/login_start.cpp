// The log-in start as an XDG autostart file.
#include "platform/login_start.hpp"

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/folders.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <system_error>

namespace marovela::platform {
namespace {

namespace fs = std::filesystem;

// Writes, finds and removes a desktop file in the user's autostart folder that starts the launcher
// hidden at log-in. The existence check, the writing and the removal all ask the same function for
// the path, so they agree on one file as long as the environment stays the same. Writing creates
// the folder first, then hands the finished text to an atomic write. The program to enter is found
// separately and passed in by the caller.
std::expected<fs::path, std::string> autostart_file() {
    auto config = environment_variable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over like an unset one, as the base directory rules
    // ask.
    if (config && !config->empty() && config->front() == '/')
        return fs::path(*config) / "autostart" / "marovela-launcher.desktop";
    auto home = environment_variable("HOME");
    if (!home || home->empty())
        return std::unexpected("no home folder is set");
    return fs::path(*home) / ".config" / "autostart" / "marovela-launcher.desktop";
}

// The Exec key's program: double-quoted with '"', '`', '$' and '\' escaped by a
// backslash, then every backslash doubled and '%' doubled for the file's own
// string rules.
std::string exec_line(const fs::path& program) {
    // Two passes, in this order: '$' becomes '\$' and then '\\$', and a single backslash ends up
    // as four.
    std::string quoted = "\"";
    for (char c : path_display(program)) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += "\"";
    std::string line;
    for (char c : quoted) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '%')
            line += "%%";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line + " --hidden";
}

}  // namespace

bool login_start_entry_exists() {
    auto file = autostart_file();
    std::error_code error;
    // The error_code overload keeps a failed lookup from throwing; it counts as no entry.
    return file && fs::is_regular_file(*file, error);
}

std::expected<void, std::string> write_login_start_entry(const std::filesystem::path& program) {
    auto file = autostart_file();
    if (!file)
        return std::unexpected(file.error());
    std::error_code error;
    fs::create_directories(file->parent_path(), error);
    if (error)
        return std::unexpected(error_code_text(error));
    std::string text = "[Desktop Entry]\nType=Application\nName=Marovela Launcher\nExec=" + exec_line(program) +
                       "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    return write_atomically(*file, text);
}

std::expected<void, std::string> remove_login_start_entry() {
    auto file = autostart_file();
    if (!file)
        return std::unexpected(file.error());
    std::error_code error;
    // Removing a file that isn't there sets no error, so a missing entry counts as success.
    fs::remove(*file, error);
    if (error)
        return std::unexpected(error_code_text(error));
    return {};
}

std::expected<std::filesystem::path, std::string> login_start_program() {
    // Inside an AppImage the running program sits on a mount that goes away at exit, so the image
    // file itself is the path that still works at the next log-in.
    if (auto image = environment_variable("APPIMAGE"); image && !image->empty())
        return fs::path(*image);
    return program_path();
}

}  // namespace marovela::platform
