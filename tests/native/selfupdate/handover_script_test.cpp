// The hand-over script's texts, byte for byte against golden files, and the
// quoting of paths that could end a PowerShell literal early.
#include "native/selfupdate/handover_script.hpp"

#include "native/selfupdate/handover_start.hpp"
#include "platform/detached_start.hpp"
#include "platform/path_text.hpp"
#include "support/build_paths.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

namespace fs = std::filesystem;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. An empty golden file
// is therefore reported by name and the caller's comparison still runs. One line end at most is
// removed, so a second one would count as part of the script.
std::string golden(const std::string& name) {
    std::string text = testing::read_test_file(fs::path(testing::fixtures_folder()) / "handover" / name);
    EXPECT_FALSE(text.empty()) << name;
    if (text.ends_with('\n'))
        text.pop_back();  // the files end with a line end; the scripts don't
    return text;
}

// Paths are written as the user's Windows paths; "/" would do as well on Linux.
fs::path windows_path(const std::string& text) { return platform::path_from_utf8(text).value_or(fs::path()); }

TEST(HandoverScript, QuotingDoublesEveryQuoteThatEndsALiteral) {
    struct Case {
        std::string path;
        std::string literal;
    };
    // PowerShell accepts the curly quotes U+2018 to U+201B as single quotes too, so each is
    // doubled just like the plain one: It's becomes It''s. A double quote has no meaning inside a
    // single-quoted literal and stays as it is.
    const Case cases[] = {
        {"C:\\Apps\\It's here\\x.exe", "'C:\\Apps\\It''s here\\x.exe'"},
        {"C:\\A\u2018B\u2019C\u201AD\u201BE", "'C:\\A\u2018\u2018B\u2019\u2019C\u201A\u201AD\u201B\u201BE'"},
        {"C:\\Plain", "'C:\\Plain'"},
        {"C:\\x\"y", "'C:\\x\"y'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ps_quote(windows_path(c.path)), c.literal) << c.path;
    // The folder variant drops a trailing separator, but not from a drive root: "C:" alone would
    // mean the current folder on that drive, not its top.
    EXPECT_EQ(ps_quote_folder(windows_path("C:\\Apps\\Launcher\\")), "'C:\\Apps\\Launcher'");
    EXPECT_EQ(ps_quote_folder(windows_path("C:\\")), "'C:\\'");
}

TEST(HandoverScript, MsiStepMatchesItsGoldenText) {
    auto step = msi_step(windows_path("C:\\Users\\Ann O'Neil\\AppData\\Local\\Marovela Launcher\\downloads\\"
                                      "marovela-launcher-0.8.0-windows-x64.msi"));
    // Both the package path and the launcher path contain O'Neil, so the golden text covers
    // quoting in the install step and in the restart after it.
    EXPECT_EQ(handover_script(4242, step, windows_path("C:\\Users\\Ann O'Neil\\AppData\\Local\\Programs\\"
                                                       "Marovela Launcher\\marovela-launcher.exe")),
              golden("msi.ps1"));
}

TEST(HandoverScript, SetupStepMatchesItsGoldenText) {
    // The folder's trailing separator would escape the closing double quote of
    // the /DIR= argument on the setup program's command line.
    auto step = setup_step(windows_path("C:\\Data\\downloads\\marovela-launcher-0.8.0-windows-x64-setup.exe"),
                           windows_path("D:\\Tools\\Marovela Launcher\\"));
    EXPECT_EQ(handover_script(17, step, windows_path("D:\\Tools\\Marovela Launcher\\marovela-launcher.exe")),
              golden("setup.ps1"));
}

TEST(HandoverScript, PortableStepMatchesItsGoldenText) {
    auto step = portable_zip_step(windows_path("C:\\Data\\cache\\launcher-update"),
                                  windows_path("C:\\Data\\cache\\downloads\\marovela-launcher-0.8.0-windows-x64.zip"),
                                  windows_path("E:\\Music\u2019s Tools\\Launcher"));
    // The process id is the largest unsigned 32-bit value; formatted as a signed number it would
    // come out as -1. The folder's U+2019 takes the curly-quote rule through a whole script.
    EXPECT_EQ(handover_script(4294967295u, step, windows_path("E:\\Music\u2019s Tools\\Launcher\\marovela-launcher.exe")),
              golden("portable.ps1"));
}

// PowerShell takes everything after -Command as script text, so an option placed behind it would
// become part of the script.
TEST(HandoverScript, PowerShellGetsTheScriptAsItsLastArgument) {
    auto arguments = handover_arguments("Wait-Process -Id 1");
    EXPECT_EQ(arguments, (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                                   "-WindowStyle", "Hidden", "-Command", "Wait-Process -Id 1"}));
}

TEST(HandoverScript, CommandLineFollowsTheWindowsArgumentRules) {
    // Backslashes are doubled only where a double quote follows. The one ending the second
    // argument meets the closing quote and becomes two; in the third, the backslash and quote
    // become three backslashes and a quote. The empty argument needs its own pair of quotes or it
    // would vanish from the line.
    EXPECT_EQ(platform::windows_command_line("C:\\W\\powershell.exe", {"-Command", "a \"b\" c\\", "x\\\"y", ""}),
              "\"C:\\W\\powershell.exe\" \"-Command\" \"a \\\"b\\\" c\\\\\" \"x\\\\\\\"y\" \"\"");
}

TEST(HandoverStart, StartsPowerShellFromTheSystemFolderWithoutThePretendVersion) {
    platform::DetachedCommand seen;
    // The starter passed in records the command and reports success, so no process is started and
    // the test can run on any system.
    auto started = spawn_update_handover(99, "Write-Output 1", fs::path("C:\\L\\marovela-launcher.exe"),
                                         [&seen](const platform::DetachedCommand& command) {
                                             seen = command;
                                             return std::expected<void, std::string>();
                                         });
    auto powershell = platform::windows_powershell_program();
    if (!powershell) {
        // No Windows PowerShell on this system: the sentence says so and nothing starts.
        EXPECT_EQ(started.error(), "couldn't schedule the update (Windows PowerShell isn't available on this system)");
        // Still empty because the starter was never called: the missing PowerShell is noticed
        // before that.
        EXPECT_TRUE(seen.program.empty());
        return;
    }
    ASSERT_TRUE(started.has_value()) << started.error();
    EXPECT_EQ(seen.program, *powershell);
    EXPECT_TRUE(seen.program.is_absolute());
    // The name is spelled out instead of using the constant, so renaming the variable fails here.
    EXPECT_EQ(seen.removed_variables, std::vector<std::string>{"MAROVELA_LAUNCHER_PRETEND_VERSION"});
    // The order matters: the old process gets up to 60 seconds to exit, then the step runs, then
    // the launcher starts. SilentlyContinue lets the script go on quietly when process 99 has
    // already gone.
    EXPECT_EQ(seen.arguments.back(),
              "Wait-Process -Id 99 -Timeout 60 -ErrorAction SilentlyContinue; Write-Output 1; Start-Process "
              "-FilePath 'C:\\L\\marovela-launcher.exe'");
}

TEST(HandoverStart, AFailedStartIsReported) {
    auto started = spawn_update_handover(1, "x", fs::path("C:\\L\\l.exe"), [](const platform::DetachedCommand&) {
        return std::expected<void, std::string>(std::unexpected("Access is denied. (os error 5)"));
    });
    ASSERT_FALSE(started.has_value());
    // Without PowerShell the start fails as well, but with the other sentence and before the
    // starter runs, so only the exact text depends on the system.
    if (platform::windows_powershell_program()) {
        EXPECT_EQ(started.error(), "couldn't schedule the update (Access is denied. (os error 5))");
    }
}

}  // namespace
}  // namespace marovela
