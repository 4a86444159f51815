// The system's list of programs started when the user logs in, with one entry for
// the launcher, started hidden in the tray ("--hidden"). Windows keeps it as the
// per-user Run value "Marovela Launcher"; Linux as an XDG autostart file
// "marovela-launcher.desktop" in the user's configuration folder. Called from the
// UI thread; each call is one short step.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace marovela::platform {

// True when the entry exists and reads as text (on Windows a string value); the
// program it names is not compared.
bool login_start_entry_exists();

// Writes the entry for `program`, replacing an earlier one. Fails with the
// system's text.
std::expected<void, std::string> write_login_start_entry(const std::filesystem::path& program);

// Removes the entry; a missing one counts as removed. Fails with the system's text.
std::expected<void, std::string> remove_login_start_entry();

// The program the entry starts: on Linux the AppImage file when the program runs
// from one (APPIMAGE), else the running program; on Windows always the running
// program. Fails with the system's text.
std::expected<std::filesystem::path, std::string> login_start_program();

// The Run value's data: the program in double quotes, a blank and "--hidden".
std::string login_start_command(const std::filesystem::path& program);

}  // namespace marovela::platform
