// Reading the program's command line.
#pragma once

#include <span>
#include <string_view>

namespace marovela {

struct CommandLine {
    bool print_version = false;  // "--version" or "-V" anywhere; wins over every other option
    bool hidden = false;         // "--hidden": start with the window in the tray
};

// Scans every argument, the program path included, comparing whole texts
// case-sensitively; arguments that match nothing are ignored.
CommandLine read_command_line(std::span<const std::string_view> args);

// The text that "--version" prints, without the line break.
std::string_view version_text();

}  // namespace marovela
