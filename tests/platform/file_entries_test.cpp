// Link-aware entry queries, deletes and copies.
#include "platform/file_entries.hpp"

#include "platform/file_stream.hpp"
#include "platform/path_text.hpp"
#include "support/link_fixtures.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela::platform {
namespace {

using testing::ScratchFolder;

// Checks queries, deletes, copies and exclusive creation against real entries on disk. Tests put
// their input in a scratch folder or take it from the link fixtures, and the deleting and copying
// ones read the disk back afterwards, because a returned value alone wouldn't show what was
// overwritten or lost. Where links are involved, the rule is that an operation works on the link
// itself unless it is asked to follow it.
TEST(FileEntries, AttributesTellFilesFoldersAndMissingEntriesApart) {
    ScratchFolder scratch;
    testing::write_test_file(scratch / "file.txt", "x");
    EXPECT_TRUE(read_entry_attributes(scratch.path())->is_directory());
    EXPECT_FALSE(read_entry_attributes(scratch / "file.txt")->is_directory());
    EXPECT_FALSE(read_entry_attributes(scratch / "file.txt")->is_reparse_point());
    EXPECT_TRUE(read_entry_attributes(scratch / "missing").error().not_found);
    EXPECT_TRUE(read_entry_attributes(scratch / "missing" / "deeper").error().not_found);
    // On POSIX systems a path below a regular file fails with ENOTDIR, not with ENOENT, yet
    // callers must see the same not_found as for an entry that simply isn't there.
    EXPECT_TRUE(read_entry_attributes(scratch / "file.txt" / "below").error().not_found);
    EXPECT_TRUE(resolve_final_path(scratch / "missing").error().not_found);
}

TEST(FileEntries, ALinkToAFolderIsAReparsePointOfItsOwnAndAFolderWhenFollowed) {
    MAROVELA_REQUIRE_LINK_FIXTURES(links);
    const std::filesystem::path link = links / "junction" / "base" / "through";
    const auto own = read_entry_attributes(link);
    ASSERT_TRUE(own) << own.error().text;
    EXPECT_TRUE(own->is_reparse_point());
    // The same path is now followed, so the reparse flag must vanish and the folder flag must come
    // from the target.
    const auto target = read_target_attributes(link);
    ASSERT_TRUE(target) << target.error().text;
    EXPECT_TRUE(target->is_directory());
    EXPECT_FALSE(target->is_reparse_point());
    // Both sides are resolved, so a link higher up in the fixture path can't make them differ.
    EXPECT_EQ(*resolve_final_path(link), *resolve_final_path(links / "junction" / "real"));
}

TEST(RemoveTree, DeletesEverythingInsideButNeverWhatALinkLeadsTo) {
    MAROVELA_REQUIRE_LINK_FIXTURES(links);
    const std::filesystem::path doomed = links / "tree" / "doomed";
    (void)remove_tree(doomed);  // where the system can't remove a link, the link stays
    // The result above is ignored, so the ordinary subfolder shows that the deletion did its work
    // even where a link stays behind.
    EXPECT_FALSE(std::filesystem::exists(doomed / "sub"));
    // This folder lies beside the doomed one. Its file survives only if the deletion didn't
    // descend through a link.
    EXPECT_EQ(testing::read_test_file(links / "tree" / "keep" / "precious.txt"), "precious\n");
}

TEST(RemoveTree, RemovesNestedFoldersAndAcceptsAMissingPath) {
    ScratchFolder scratch;
    testing::write_test_file(scratch / "work" / "a" / "b" / "c.txt", "x");
    testing::write_test_file(scratch / "work" / "d.txt", "y");
    EXPECT_TRUE(remove_tree(scratch / "work"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "work"));
    // The path is gone by now, and that counts as success, so a cleanup can be repeated.
    EXPECT_TRUE(remove_tree(scratch / "work"));
}

TEST(CopyFile, CreateNewRefusesAnExistingTargetAndReplaceOverwritesIt) {
    ScratchFolder scratch;
    testing::write_test_file(scratch / "from.txt", "new");
    testing::write_test_file(scratch / "to.txt", "old");
    EXPECT_FALSE(copy_file(scratch / "from.txt", scratch / "to.txt", CopyMode::CreateNew));
    // The refused copy must not have truncated the target before failing.
    EXPECT_EQ(testing::read_test_file(scratch / "to.txt"), "old");
    EXPECT_TRUE(copy_file(scratch / "from.txt", scratch / "to.txt", CopyMode::Replace));
    EXPECT_EQ(testing::read_test_file(scratch / "to.txt"), "new");
    // With a free target the same mode succeeds, so the refusal above came from the existing file.
    EXPECT_TRUE(copy_file(scratch / "from.txt", scratch / "fresh.txt", CopyMode::CreateNew));
    EXPECT_EQ(testing::read_test_file(scratch / "fresh.txt"), "new");
}

TEST(CopyTree, CopiesFilesAndFoldersAndStopsAtALink) {
    ScratchFolder scratch;
    testing::write_test_file(scratch / "from" / "a" / "b.txt", "b");
    testing::write_test_file(scratch / "from" / "c.txt", "c");
    ASSERT_TRUE(copy_tree(scratch / "from", scratch / "to"));
    EXPECT_EQ(testing::read_test_file(scratch / "to" / "a" / "b.txt"), "b");
    EXPECT_EQ(testing::read_test_file(scratch / "to" / "c.txt"), "c");

    MAROVELA_REQUIRE_LINK_FIXTURES(links);
    const auto copied = copy_tree(links / "junction" / "base", scratch / "through-copy");
    ASSERT_FALSE(copied);
    // The message names the link in the source tree, not its place in the copy.
    EXPECT_EQ(copied.error(), "couldn't copy " + path_display(links / "junction" / "base" / "through") + ": it is a link");
}

TEST(OutputFile, CreateNewNeverOpensAnExistingEntry) {
    ScratchFolder scratch;
    testing::write_test_file(scratch / "taken.txt", "mine");
    EXPECT_FALSE(OutputFile::open(scratch / "taken.txt", OutputFile::Mode::CreateNew));
    // A folder takes the name just as a file does.
    EXPECT_FALSE(OutputFile::open(scratch.path(), OutputFile::Mode::CreateNew));
    EXPECT_EQ(testing::read_test_file(scratch / "taken.txt"), "mine");
    EXPECT_TRUE(OutputFile::open(scratch / "new.txt", OutputFile::Mode::CreateNew));
}

}  // namespace
}  // namespace marovela::platform
