// The command line: version options win wherever they stand.
#include "launcher/command_line.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace marovela {
namespace {

// Runs argument lists through read_command_line and compares both flags with what each row
// expects, then pins the exact version text.
struct Case {
    std::vector<std::string_view> args;
    bool print_version;
    bool hidden;
};

TEST(CommandLine, ReadsEveryArgumentByWholeText) {
    // The last row holds near misses: a lower-case -v, an upper-case --VERSION, an option with a
    // value and one with a leading space. None may set a flag, so matching is by case and by the
    // whole argument.
    const std::vector<Case> cases = {
        {{"launcher.exe"}, false, false},
        {{"launcher.exe", "--version"}, true, false},
        {{"launcher.exe", "-V"}, true, false},
        {{"launcher.exe", "--hidden", "-V"}, true, true},
        {{"--version"}, true, false},  // the program path is scanned too
        {{"launcher.exe", "--hidden"}, false, true},
        {{"launcher.exe", "-v", "--VERSION", "--hidden=1", " --hidden"}, false, false},
    };
    for (const Case& c : cases) {
        const CommandLine line = read_command_line(c.args);
        EXPECT_EQ(line.print_version, c.print_version) << c.args.back();
        EXPECT_EQ(line.hidden, c.hidden) << c.args.back();
    }
}

TEST(CommandLine, VersionTextNamesProgramAndVersion) {
    EXPECT_EQ(version_text(), "marovela-launcher 0.7.5");
}

}  // namespace
}  // namespace marovela
