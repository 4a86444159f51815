// Reading the program's command line.
#include "launcher/command_line.hpp"

#include "build_config.hpp"

#include <string>

namespace marovela {

CommandLine read_command_line(std::span<const std::string_view> args) {
    CommandLine line;
    for (std::string_view arg : args) {
        if (arg == "--version" || arg == "-V")
            line.print_version = true;
        else if (arg == "--hidden")
            line.hidden = true;
    }
    return line;
}

std::string_view version_text() {
    // Built once, on the first call, and kept until the program ends. The returned view points
    // into this string, so a plain local here would leave callers with a dangling view.
    static const std::string text = std::string(build::kProgramName) + " " + std::string(build::kVersion);
    return text;
}

}  // namespace marovela
