// The program's entry.
#include "launcher/command_line.hpp"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv, argv + argc);
    const marovela::CommandLine line = marovela::read_command_line(args);
    if (line.print_version) {
        const std::string_view text = marovela::version_text();
        std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
        return 0;
    }
    return 0;
}
