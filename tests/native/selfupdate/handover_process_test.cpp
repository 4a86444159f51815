// The real start of the hand-over process, with a recording stand-in placed at
// Windows PowerShell's path in the test's own wine prefix.
#include "native/selfupdate/handover_start.hpp"

#include "native/selfupdate/handover_script.hpp"
#include "native/selfupdate/launcher_version.hpp"
#include "platform/environment.hpp"
#include "platform/path_text.hpp"
#include "support/child_process.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace marovela {
namespace {

#ifdef _WIN32
namespace fs = std::filesystem;

TEST(HandoverProcess, StandInPowerShellGetsTheScriptAndNoPretendVersion) {
    auto powershell = platform::windows_powershell_program();
    ASSERT_TRUE(powershell.has_value());
    testing::ScratchFolder scratch;
    // Put the stand-in in place, keeping what was there.
    const fs::path backup = scratch / "powershell.exe.kept";
    // Read this before the copy below: afterwards a file exists at the target either way, and the
    // clean-up could no longer choose between restoring and deleting.
    const bool had_one = fs::exists(*powershell);
    fs::create_directories(powershell->parent_path());
    if (had_one)
        fs::copy_file(*powershell, backup);
    fs::copy_file(testing::helper_program("powershell_standin"), *powershell, fs::copy_options::overwrite_existing);
    // Declared after scratch, so it is destroyed first and the backup still exists when it is
    // copied back, even if an assertion returns early. The error_code overloads keep file errors
    // from throwing out of the destructor.
    struct Restore {
        fs::path target, backup;
        bool had_one;
        ~Restore() {
            std::error_code error;
            if (had_one)
                fs::copy_file(backup, target, fs::copy_options::overwrite_existing, error);
            else
                fs::remove(target, error);
            platform::set_environment_variable("MAROVELA_STANDIN_RECORD", std::nullopt);
            platform::set_environment_variable(kPretendVersionVariable, std::nullopt);
        }
    } restore{*powershell, backup, had_one};

    const fs::path record = scratch / "record.txt";
    platform::set_environment_variable("MAROVELA_STANDIN_RECORD", platform::path_display(record));
    platform::set_environment_variable(kPretendVersionVariable, "0.0.1");
    // The apostrophe exercises the quoting of PowerShell literals, the double quotes that of the
    // Windows command line. The test uses this path only as text and never creates the folder.
    const fs::path program = scratch / "Ann's \"Launcher\"" / "marovela-launcher.exe";
    const std::string step = setup_step(scratch / "setup.exe", program.parent_path());
    ASSERT_TRUE(spawn_update_handover(321, step, program).has_value());

    std::string text;
    for (auto start = std::chrono::steady_clock::now();
         text.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text = testing::read_test_file(record);
    }
    const std::string expected_line = platform::windows_command_line(
        platform::path_display(*powershell), handover_arguments(handover_script(321, step, program)));
    EXPECT_EQ(text, expected_line + "\npretend=<none>\n");
}
#endif

}  // namespace
}  // namespace marovela
