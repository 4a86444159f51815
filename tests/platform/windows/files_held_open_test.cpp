// The atomic writer against a file another program holds open, which only
// Windows refuses to replace.
#include "platform/files.hpp"

#include "platform/path_text.hpp"
#include "support/foreign_files.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <iterator>

namespace marovela::platform {
namespace {

TEST(WriteAtomically, ATargetAnotherProgramHoldsOpenIsNotReplaced) {
    testing::ScratchFolder scratch;
    const auto target = scratch / "installed.json";
    testing::write_test_file(target, "old");
    {
        // The inner block bounds the hold, so the target is read back below after the hold has
        // ended.
        const testing::HeldFile held(target);
        // Without a real hold the write could succeed, and the checks below would say nothing
        // about a blocked replacement.
        ASSERT_TRUE(held.holds());
        const auto result = write_atomically(target, "new");
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().starts_with("couldn't replace " + path_display(target) + " (")) << result.error();
    }
    EXPECT_EQ(testing::read_test_file(target), "old");
    // One entry, the target itself, may remain: a failed replacement has to remove its temporary
    // file from the folder too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), std::filesystem::directory_iterator()), 1)
        << "the temporary file was deleted";
}

}  // namespace
}  // namespace marovela::platform
