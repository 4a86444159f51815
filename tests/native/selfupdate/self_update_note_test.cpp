// The once-a-day note of the self-update and the launcher's own version.
#include "native/selfupdate/self_update_note.hpp"

#include "native/selfupdate/launcher_version.hpp"
#include "platform/environment.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

constexpr std::int64_t kNoteNow = 1'800'000'000;

// Keeps the tag as given and parses the version separately. The two differ for "v0.8.0", and it is
// the tag that the note is compared with.
Release release_tagged(std::string tag) {
    Release release;
    release.tag = std::move(tag);
    release.version = *parse_version_lenient(release.tag);
    return release;
}

// A note counts while its age is 0 to 86399 seconds. At 86400 the day is over, and a time one
// second ahead of now doesn't count at all.
TEST(SelfUpdateNote, BlocksTheSameTagForADay) {
    struct Case {
        std::string note;
        bool recently;
    };
    // Windows line ends and a plus sign are accepted, a space before the number or a letter after
    // it is not. The large negative number fits 64 bits, but now minus that number doesn't, so the
    // age can't be found by plain subtraction. The twenty nines don't fit in the first place. An
    // unreadable note doesn't block the update.
    const Case cases[] = {
        {"v0.8.0\n" + std::to_string(kNoteNow) + "\n", true},
        {"v0.8.0\n" + std::to_string(kNoteNow - 86399) + "\n", true},
        {"v0.8.0\r\n" + std::to_string(kNoteNow - 5) + "\r\n", true},
        {"v0.8.0\n+" + std::to_string(kNoteNow - 5) + "\n", true},
        {"v0.8.0\n" + std::to_string(kNoteNow - 86400) + "\n", false},
        {"v0.8.0\n" + std::to_string(kNoteNow + 1) + "\n", false},
        {"0.8.0\n" + std::to_string(kNoteNow) + "\n", false},  // the tag is compared as written
        {"v0.8.0 \n" + std::to_string(kNoteNow) + "\n", false},
        {"v0.8.0\n", false},
        {"v0.8.0\n 1\n", false},
        {"v0.8.0\n12a\n", false},
        {"v0.8.0\n-\n", false},
        {"v0.8.0\n-9223372036854775807\n", false},
        {"v0.8.0\n99999999999999999999\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        testing::ScratchFolder scratch;
        DataDirs dirs{scratch.path(), scratch.path()};
        testing::write_test_file(self_update_note_path(dirs), c.note);
        EXPECT_EQ(self_update_recently_tried(dirs, release_tagged("v0.8.0"), kNoteNow), c.recently) << c.note;
    }
}

TEST(SelfUpdateNote, IsWrittenAsTwoLinesAndReadBack) {
    testing::ScratchFolder scratch;
    DataDirs dirs{scratch.path(), scratch.path()};
    // No note has been written yet, which reads as not tried.
    EXPECT_FALSE(self_update_recently_tried(dirs, release_tagged("v0.8.0"), kNoteNow));
    ASSERT_TRUE(record_self_update(dirs, "v0.8.0", kNoteNow).has_value());
    EXPECT_EQ(testing::read_test_file(scratch / "self-update.txt"), "v0.8.0\n1800000000\n");
    EXPECT_TRUE(self_update_recently_tried(dirs, release_tagged("v0.8.0"), kNoteNow + 10));
    EXPECT_FALSE(self_update_recently_tried(dirs, release_tagged("v0.8.1"), kNoteNow + 10));
    // A time before 1970 is written as 0, so -5 doesn't reach the file.
    EXPECT_EQ(self_update_note_text("v1", -5), "v1\n0\n");
}

// Clears the variable after each test, even when an assertion ended it early.
class PretendVersion : public ::testing::Test {
protected:
    void TearDown() override { platform::set_environment_variable(kPretendVersionVariable, std::nullopt); }
};

TEST_F(PretendVersion, ReplacesTheBuiltInVersionOnlyWhenItReads) {
    const Version built_in = *parse_version_lenient(built_in_launcher_version_text());
    // Tied to the built-in version text, so this line changes whenever that text does.
    EXPECT_EQ(to_string(built_in), "0.7.5");
    EXPECT_EQ(running_launcher_version(), built_in);
    platform::set_environment_variable(kPretendVersionVariable, "v0.1.0");
    EXPECT_EQ(to_string(running_launcher_version()), "0.1.0");
    // A capital "V" is dropped like a small one, and the pre-release part is kept.
    platform::set_environment_variable(kPretendVersionVariable, "V9.0.0-rc.1");
    EXPECT_EQ(to_string(running_launcher_version()), "9.0.0-rc.1");
    platform::set_environment_variable(kPretendVersionVariable, "not a version");
    EXPECT_EQ(running_launcher_version(), built_in);
}

}  // namespace
}  // namespace marovela
