// The Linux folder picker over a stand-in zenity found on the search path: what
// each answer of the program means, and the sentence when it can't be started.
#include "platform/desktop.hpp"

#include "support/saved_environment.hpp"
#include "support/scratch_folder.hpp"
#include "support/stand_in_program.hpp"

#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marovela::platform {
namespace {

using testing::ScratchFolder;
using testing::StandIn;
using Pick = std::expected<std::optional<std::string>, std::string>;

// set_environment_variable changes the environment of the whole test process, so every variable a
// test here touches belongs in the saved list; a test that sets a further one must add it.
class FolderPicker : public ::testing::Test {
protected:
    testing::SavedEnvironment saved{
        {"PATH", "MAROVELA_STAND_IN_RECORD", "MAROVELA_STAND_IN_EXIT", "MAROVELA_STAND_IN_OUTPUT"}};
    ScratchFolder scratch;
};

TEST_F(FolderPicker, WithoutZenityOnThePathTheUserIsToldItCouldntStart) {
    std::filesystem::create_directories(scratch / "empty");
    // PATH names one empty folder and nothing else, so a zenity installed on the machine isn't
    // found either.
    set_environment_variable("PATH", (scratch / "empty").string());
    const Pick picked = pick_folder_dialog(std::nullopt);
    ASSERT_FALSE(picked.has_value());
    EXPECT_EQ(picked.error(), "couldn't start zenity (No such file or directory (os error 2))");
}

TEST_F(FolderPicker, EachAnswerOfZenityMeansAPickACancelOrAFailure) {
    StandIn zenity(scratch, "zenity");
    set_environment_variable("PATH", zenity.program().parent_path().string());
    struct Case {
        int exit_code;
        std::string output;
        Pick expected;
    };
    // The line break at the end goes, whether \n or \r\n, while the space inside a path stays. An
    // empty line with exit code 0 counts as no pick, just like exit code 1, and only 255 is an
    // error.
    const Case cases[] = {
        {0, "/home/user/Music apps\n", std::optional<std::string>("/home/user/Music apps")},
        {0, "/home/user/Music\r\n", std::optional<std::string>("/home/user/Music")},
        {0, "\n", std::nullopt},
        {0, "/home/user/\xff\n", std::nullopt},  // not valid Unicode: nothing the UI could show
        {1, "", std::nullopt},                   // cancelled or closed
        {255, "", std::unexpected(std::string("zenity failed (exit code: 255)"))},
    };
    for (const Case& c : cases) {
        zenity.exit_with(c.exit_code);
        set_environment_variable("MAROVELA_STAND_IN_OUTPUT", c.output);
        EXPECT_EQ(pick_folder_dialog(std::nullopt), c.expected) << c.exit_code << " " << c.output;
        EXPECT_EQ(zenity.arguments(), (std::vector<std::string>{"--file-selection", "--directory"}));
    }
}

TEST_F(FolderPicker, StartsInTheGivenFolderOnlyWhenItExists) {
    StandIn zenity(scratch, "zenity");
    set_environment_variable("PATH", zenity.program().parent_path().string());
    std::filesystem::create_directories(scratch / "Apps");
    (void)pick_folder_dialog((scratch / "Apps").string());
    // Appending "" ends the path with a separator, which makes zenity open inside Apps instead of
    // selecting it in its parent.
    EXPECT_EQ(zenity.arguments(), (std::vector<std::string>{"--file-selection", "--directory",
                                                            "--filename=" + (scratch / "Apps" / "").string()}));
    (void)pick_folder_dialog((scratch / "Gone").string());
    // A folder that doesn't exist drops the option and the dialog still runs.
    EXPECT_EQ(zenity.arguments(), (std::vector<std::string>{"--file-selection", "--directory"}));
}

}  // namespace
}  // namespace marovela::platform
