// The install side's use of child processes: whether an app runs before its files
// are touched, and starting an installed app's program so that it runs on alone.
// Both may be called from any thread; is_app_running blocks for up to 5 s.
#pragma once

#include "platform/process.hpp"
#include "platform/system_tools.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

inline constexpr std::string_view kProcessLogTarget = "marovela_launcher_native::process";

// True when a process whose image name is the executable's file name runs, as the
// system's process list (tasklist) tells. A path without a file name, or one that
// is not valid Unicode, counts as not running without asking. When the list can't
// be had (no tasklist, a failed or slow run), the answer is false and the failure
// is logged at warn under kProcessLogTarget.
bool is_app_running(const std::filesystem::path& executable,
                    const platform::SystemTools& tools = platform::system_tools());

// Whether a line of tasklist's CSV output ("/FO CSV /NH") names the image: its
// first field, unquoted, equals the name ignoring ASCII case.
bool tasklist_line_names(std::string_view line, std::string_view image_name);

// The command that starts an app's program in its own folder without a console
// window; inside a Flatpak sandbox through "flatpak-spawn --host".
platform::ChildCommand detached_program_command(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments, bool sandboxed);

// Starts an app's program through spawn_detached. A program given by a path that
// is not absolute is never started: "couldn't start it ({path} isn't a full path)".
std::expected<void, std::string> spawn_detached_program(const std::filesystem::path& program,
                                                        const std::vector<std::string>& arguments);

}  // namespace marovela
