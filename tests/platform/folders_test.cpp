// The system's folders and the private temporary folder.
#include "platform/folders.hpp"

#include "platform/environment.hpp"
#include "platform/path_text.hpp"
#include "support/foreign_files.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela::platform {
namespace {

using testing::ScratchFolder;

// Checks where the system's folders come from, which folder counts as private to the user, and how
// variables and paths pass through UTF-8. The private folder tests offer a free name, a folder
// made earlier and entries that must be refused; the refusal text is the same for a file, a link,
// wide rights and a foreign owner. Environment variables belong to the whole process, so tests
// that set them restore or unset them before ending.
TEST(Folders, TheSystemNamesAbsoluteFoldersAndTheRunningProgram) {
    const auto local = local_app_data_folder();
    const auto roaming = roaming_app_data_folder();
    const auto program = program_path();
    ASSERT_TRUE(local) << local.error();
    ASSERT_TRUE(roaming) << roaming.error();
    ASSERT_TRUE(program) << program.error();
    EXPECT_TRUE(local->is_absolute());
    EXPECT_TRUE(roaming->is_absolute());
    EXPECT_TRUE(std::filesystem::is_regular_file(*program)) << path_display(*program);
    // Only the start is compared, so an executable extension doesn't matter.
    EXPECT_TRUE(program->filename().string().starts_with("platform_tests"));
    EXPECT_TRUE(std::filesystem::is_directory(temporary_folder()));
}

TEST(Folders, PrivateFolderIsCreatedAndThenAccepted) {
    ScratchFolder scratch;
    const auto folder = scratch / "marovela-launcher";
    ASSERT_TRUE(make_private_folder(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(make_private_folder(folder)) << "an existing private folder is used again";
}

TEST(Folders, AFileInPlaceOfThePrivateFolderIsRefused) {
    ScratchFolder scratch;
    const auto folder = scratch / "marovela-launcher";
    testing::write_test_file(folder, "not a folder");
    const auto result = make_private_folder(folder);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), path_display(folder) + " isn't a folder private to this user");
}

#ifndef _WIN32
// Linux keeps the temporary folder for all users, so the fallback folder must be
// the user's alone.
TEST(Folders, PrivateFolderHasNoRightsForOthersOnLinux) {
    ScratchFolder scratch;
    const auto folder = scratch / "fresh";
    ASSERT_TRUE(make_private_folder(folder));
    using std::filesystem::perms;
    // The mask drops the set-id and sticky bits. What remains must be exactly 0700.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & perms::all, perms::owner_all);

    const auto shared = scratch / "shared";
    std::filesystem::create_directories(shared);
    // These rights add up to 0755. Reading and entering by others is already enough for a refusal,
    // even without write access.
    std::filesystem::permissions(shared, perms::owner_all | perms::group_read | perms::group_exec |
                                             perms::others_read | perms::others_exec);
    EXPECT_EQ(make_private_folder(shared).error(), path_display(shared) + " isn't a folder private to this user");

    const auto link = scratch / "link";
    // The link leads to the folder accepted above, so only the link itself can cause the refusal:
    // the check must not follow it.
    std::filesystem::create_directory_symlink(folder, link);
    EXPECT_EQ(make_private_folder(link).error(), path_display(link) + " isn't a folder private to this user");
}

TEST(Folders, APrivateFolderOfAnotherUserIsRefused) {
    ScratchFolder scratch;
    const auto folder = scratch / "marovela-launcher";
    // The folder starts out acceptable, which leaves the changed owner as the only reason to
    // refuse it.
    ASSERT_TRUE(make_private_folder(folder));
    if (!testing::give_to_another_user(folder))
        GTEST_SKIP() << "only root can give a folder to another user";
    EXPECT_EQ(make_private_folder(folder).error(), path_display(folder) + " isn't a folder private to this user");
}

TEST(Folders, XdgVariablesNameTheFoldersWhenAbsolute) {
    const auto saved_data = environment_variable("XDG_DATA_HOME");
    const auto saved_config = environment_variable("XDG_CONFIG_HOME");
    const auto saved_home = environment_variable("HOME");
    set_environment_variable("XDG_DATA_HOME", "/somewhere/data");
    // A relative value is ignored, as the XDG rules ask, so the roaming folder falls back on
    // .config below HOME.
    set_environment_variable("XDG_CONFIG_HOME", "relative/config");
    set_environment_variable("HOME", "/home/ann");
    const auto local = local_app_data_folder();
    const auto roaming = roaming_app_data_folder();
    // Restored before the checks, because value() throws on a failed result and would skip these
    // lines. A variable that was unset was saved as an empty optional and is unset again.
    set_environment_variable("XDG_DATA_HOME", saved_data);
    set_environment_variable("XDG_CONFIG_HOME", saved_config);
    set_environment_variable("HOME", saved_home);
    EXPECT_EQ(local.value(), std::filesystem::path("/somewhere/data"));
    EXPECT_EQ(roaming.value(), std::filesystem::path("/home/ann/.config"));
}
#endif

TEST(Environment, UnsetAndSetVariablesReadBackAsUtf8) {
    // Clears a value that the test process may have inherited.
    set_environment_variable("MAROVELA_TEST_VARIABLE", std::nullopt);
    EXPECT_FALSE(environment_variable("MAROVELA_TEST_VARIABLE"));
    // The last two bytes are one accented letter in UTF-8, so a conversion through another code
    // page would show.
    set_environment_variable("MAROVELA_TEST_VARIABLE", "caf\xC3\xA9");
    EXPECT_EQ(environment_variable("MAROVELA_TEST_VARIABLE"), "caf\xC3\xA9");
    set_environment_variable("MAROVELA_TEST_VARIABLE", std::nullopt);
}

TEST(PathText, PathsRoundTripThroughUtf8AndInvalidOnesAreRefused) {
    const auto path = path_from_utf8("folder/\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E.json");
    ASSERT_TRUE(path);
    EXPECT_EQ(path_to_utf8(*path), "folder/\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E.json");
    // The byte 0xFF occurs nowhere in valid UTF-8.
    EXPECT_FALSE(path_from_utf8("bad \xFF"));

    ScratchFolder scratch;
    const auto invalid = testing::invalid_unicode_path(scratch.path());
    EXPECT_FALSE(path_to_utf8(invalid));
    // These three bytes are U+FFFD, the replacement character. Strict conversion refuses the path,
    // but display text for messages is still produced.
    EXPECT_NE(path_display(invalid).find("\xEF\xBF\xBD"), std::string::npos);
}

}  // namespace
}  // namespace marovela::platform
