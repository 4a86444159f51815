// Starting a program that outlives the launcher: started without waiting, without
// a console window, with a few variables removed from the environment it inherits.
// A background thread reaps it. Any thread may call these.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::platform {

struct DetachedCommand {
    std::filesystem::path program;  // an absolute path: no program search
    std::vector<std::string> arguments;
    std::vector<std::string> removed_variables;
};

// Starts the program. On Windows each argument is written on the command line by
// the usual rules (quoted, inner quotes and the backslashes before them escaped)
// and the environment is passed as a Unicode block. Fails with the system's text.
std::expected<void, std::string> start_detached(const DetachedCommand& command);

// This process's identifier.
std::uint32_t current_process_id();

// Windows PowerShell by its absolute path in the system folder
// ("System32\WindowsPowerShell\v1.0\powershell.exe"), so that no program of the
// same name in the current folder or on the search path is started instead.
// Fails with "Windows PowerShell isn't available on this system" where there is
// none (every system other than Windows).
std::expected<std::filesystem::path, std::string> windows_powershell_program();

// The command line, in UTF-8, that Windows receives for the program and its
// arguments: each one quoted, a double quote inside written as a backslash and
// the quote, backslashes in front of such a quote (or of the closing quote)
// doubled.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace marovela::platform
