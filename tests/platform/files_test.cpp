// The atomic writer, whole-file reads, renames and the shared output file.
#include "platform/files.hpp"

#include "platform/path_text.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <set>

namespace marovela::platform {
namespace {

using testing::read_test_file;
using testing::ScratchFolder;
using testing::write_test_file;

// Exercises writes that go through a temporary file beside the target: the target ends up with the
// whole new content or keeps what it had, and no temporary file stays. Counting the entries
// directly in a folder, without descending, supplies the second half of that check. A name
// generator passed to the writer forces collisions that random names would hardly ever produce.
// Further tests cover whole-file reads, setting an unreadable file aside, and renaming a file that
// is open or missing.
std::size_t count_entries(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(WriteAtomically, CreatesTheFolderChainAndTheFile) {
    ScratchFolder scratch;
    const auto target = scratch / "a" / "b" / "c" / "installed.json";
    ASSERT_TRUE(write_atomically(target, "{}"));
    EXPECT_EQ(read_test_file(target), "{}");
    EXPECT_EQ(count_entries(target.parent_path()), 1u) << "no temporary file is left behind";
}

TEST(WriteAtomically, ReplacesExistingContentWholeIncludingWithNothing) {
    ScratchFolder scratch;
    const auto target = scratch / "feed.json";
    write_test_file(target, std::string(10000, 'x'));
    // The new text has 5 bytes against 10000 old ones, so writing in place without truncating
    // would leave a tail of x.
    ASSERT_TRUE(write_atomically(target, "short"));
    EXPECT_EQ(read_test_file(target), "short");
    // Empty content is still content: the file must remain with size 0, neither deleted nor left
    // as it was.
    ASSERT_TRUE(write_atomically(target, ""));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(std::filesystem::file_size(target), 0u);
}

TEST(WriteAtomically, RelativeTargetsAreWrittenBesideTheCurrentFolder) {
    ScratchFolder scratch;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    const auto written = write_atomically(std::filesystem::path("sub") / "file.txt", "relative");
    // The current folder belongs to the whole process. It is put back before the first assertion
    // that can leave the test, or later tests would run inside a deleted scratch folder.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(read_test_file(scratch / "sub" / "file.txt"), "relative");
}

TEST(WriteAtomically, TargetWithoutAFolderFails) {
    // A bare file name has an empty parent path, which the writer refuses; it doesn't fall back on
    // the current folder.
    const auto result = write_atomically(std::filesystem::path("installed.json"), "x");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "no parent folder");
}

TEST(WriteAtomically, AFileInPlaceOfTheFolderNamesTheFolder) {
    ScratchFolder scratch;
    write_test_file(scratch / "blocker", "file");
    // The parent of this folder is a file, so the folder can't be created. The error has to name
    // the folder that was wanted, not the file in its way.
    const auto folder = scratch / "blocker" / "data";
    const auto result = write_atomically(folder / "installed.json", "x");
    ASSERT_FALSE(result);
    // The text in brackets comes from the system and varies, so only the fixed start and the
    // closing bracket are compared.
    EXPECT_TRUE(result.error().starts_with("couldn't create " + path_display(folder) + " (")) << result.error();
    EXPECT_TRUE(result.error().ends_with(")"));
    EXPECT_EQ(read_test_file(scratch / "blocker"), "file");
}

TEST(WriteAtomically, ATargetThatCannotBeReplacedKeepsItsContentAndLeavesNoTemporaryFile) {
    ScratchFolder scratch;
    const auto target = scratch / "installed.json";
    std::filesystem::create_directories(target / "inside");  // a folder cannot be replaced by a file
    const auto result = write_atomically(target, "new");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("couldn't replace " + path_display(target) + " (")) << result.error();
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    // The one entry is the target folder itself; a leftover temporary file would make it two.
    EXPECT_EQ(count_entries(scratch.path()), 1u) << "the temporary file was deleted";
}

TEST(WriteAtomically, TakenTemporaryNamesAreSkipped) {
    ScratchFolder scratch;
    write_test_file(scratch / ".tmpAAAAAA", "someone else's");
    // Attempts 0 and 1 give the taken name and attempt 2 the first free one, so the writer must
    // pass on a new attempt number after a collision.
    const auto names = [](std::uint32_t attempt) { return attempt < 2 ? std::string(".tmpAAAAAA") : ".tmpBBBBBB"; };
    ASSERT_TRUE(write_atomically(scratch / "target", "mine", names));
    EXPECT_EQ(read_test_file(scratch / "target"), "mine");
    // The taken file keeps its content only if temporary files are opened in a way that fails on
    // an existing entry.
    EXPECT_EQ(read_test_file(scratch / ".tmpAAAAAA"), "someone else's");
    EXPECT_FALSE(std::filesystem::exists(scratch / ".tmpBBBBBB"));
}

TEST(WriteAtomically, GivesUpAfter65536TakenNames) {
    ScratchFolder scratch;
    write_test_file(scratch / ".tmpAAAAAA", "");
    std::uint32_t tried = 0;
    // The attempt number is ignored and the same taken name is returned each time, so no attempt
    // can succeed and only the writer's own limit ends the loop. Counting the calls here measures
    // that limit.
    const auto names = [&](std::uint32_t) {
        ++tried;
        return std::string(".tmpAAAAAA");
    };
    const auto result = write_atomically(scratch / "target", "x", names);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "couldn't create a temporary file in " + path_display(scratch.path()) +
                                  " (too many temporary files exist)");
    EXPECT_EQ(tried, 65536u);
    EXPECT_FALSE(std::filesystem::exists(scratch / "target"));
}

TEST(TemporaryNames, AreTmpAndSixLettersOrDigitsAndVary) {
    const auto is_letter_or_digit = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    std::set<std::string> seen;
    std::set<char> characters;
    for (std::uint32_t attempt = 0; attempt < 2000; ++attempt) {
        // The attempt number only runs from 0 to 7 and repeats, so the names must vary even for
        // equal attempt numbers.
        const std::string name = next_temporary_name(attempt % 8);
        ASSERT_EQ(name.size(), 10u) << name;
        EXPECT_TRUE(name.starts_with(".tmp")) << name;
        // Skips the 4 characters of the prefix; the other 6 of the 10 are the drawn ones.
        for (char c : name.substr(4)) {
            EXPECT_TRUE(is_letter_or_digit(c)) << name;
            characters.insert(c);
        }
        seen.insert(name);
    }
    // 26 + 26 + 10 characters make 62. The 2000 names draw 12000 of them, about 190 for each, so
    // an absent one points to the generator and not to chance.
    EXPECT_EQ(characters.size(), 62u) << "every letter and digit is drawn";
    // Six characters out of 62 allow about 57 billion names, so repeats are very unlikely; up to 9
    // are tolerated.
    EXPECT_GT(seen.size(), 1990u);
}

TEST(ReadFile, ToldMissingFromUnreadable) {
    ScratchFolder scratch;
    const auto missing = read_file(scratch / "missing.json");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().not_found);

    std::filesystem::create_directories(scratch / "folder");
    const auto folder = read_file(scratch / "folder");
    // Reading a folder may fail or give nothing, depending on the system. Both are accepted, but
    // it may not produce bytes, nor be reported as missing.
    EXPECT_FALSE(folder && !folder->empty());
    if (!folder) {
        EXPECT_FALSE(folder.error().not_found);
    }

    // The length is given because the string would otherwise end at the zero byte after the a. The
    // carriage return must also come back untranslated.
    write_test_file(scratch / "bytes", std::string("a\0b\r\n", 5));
    EXPECT_EQ(read_file(scratch / "bytes").value(), std::string("a\0b\r\n", 5));
}

TEST(KeepUnreadableFile, MovesTheFileAsideReplacingAnOlderCopy) {
    ScratchFolder scratch;
    write_test_file(scratch / "installed.json", "new garbage");
    write_test_file(scratch / "installed.json.unreadable", "old garbage");
    const auto kept = keep_unreadable_file(scratch / "installed.json");
    ASSERT_TRUE(kept) << kept.error();
    // The caller learns the new name from the result, and the older copy under that name is
    // overwritten.
    EXPECT_EQ(*kept, scratch / "installed.json.unreadable");
    EXPECT_EQ(read_test_file(*kept), "new garbage");
    EXPECT_FALSE(std::filesystem::exists(scratch / "installed.json"));
}

TEST(SharedOutputFile, EmptiesAnExistingFileAndLetsOthersRenameIt) {
    ScratchFolder scratch;
    const auto path = scratch / "log.txt";
    write_test_file(path, "previous run");
    // Creation drops the previous content, while the writes that follow add to each other. Windows
    // allows renaming an open file only if it was opened with delete sharing.
    auto file = SharedOutputFile::create(path);
    ASSERT_TRUE(file) << file.error();
    ASSERT_TRUE(file->write_all("line 1\n"));
    ASSERT_TRUE(file->write_all("line 2\n"));
    // The file is still open here, so written text must be readable by others without waiting for
    // a close.
    EXPECT_EQ(read_test_file(path), "line 1\nline 2\n");
    // Another process may rotate the file while it is open.
    ASSERT_TRUE(rename_replacing(path, scratch / "log.1.txt"));
    EXPECT_EQ(read_test_file(scratch / "log.1.txt"), "line 1\nline 2\n");
}

TEST(RenameReplacing, ReportsAMissingSource) {
    ScratchFolder scratch;
    const auto result = rename_replacing(scratch / "missing", scratch / "other");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().not_found);
}

}  // namespace
}  // namespace marovela::platform
