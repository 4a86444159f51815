// Portable ZIP extraction over archives the tests write themselves, hostile ones
// included: every refusal has its exact sentence, and nothing lands outside the
// destination.
#include "native/install/zip_extract.hpp"

#include "native/install/zip_entry_rules.hpp"
#include "platform/file_stream.hpp"
#include "platform/path_text.hpp"
#include "support/scratch_folder.hpp"
#include "support/zip_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace marovela {
namespace {

using testing::ScratchFolder;
using testing::ZipEntry;

// The sentences the user reads, word for word.
constexpr std::string_view kUnsafePathOrLink = "The portable ZIP contains an unsafe path or link.";
constexpr std::string_view kUnsafePath = "The portable ZIP contains an unsafe path.";
constexpr std::string_view kDuplicatePaths = "The portable ZIP contains duplicate paths.";
constexpr std::string_view kTooManyFiles = "The portable ZIP contains too many files.";
constexpr std::string_view kTooLarge = "The portable ZIP is too large.";
constexpr std::string_view kUnexpectedSize = "The portable ZIP has an unexpected unpacked size.";

// In octal, 0120000 is the POSIX file type of a symbolic link and 0777 its permission bits.
constexpr std::uint32_t kSymbolicLinkMode = 0120777;

// Each test gets a scratch folder of its own, with the archive beside the destination rather than
// in it. An entry that climbs one level out therefore lands where everything_written() still
// looks.
class ZipExtract : public ::testing::Test {
protected:
    // m_scratch is a member, so it is ready before this body runs and destination() can be used
    // here.
    ZipExtract() { std::filesystem::create_directories(destination()); }

    std::filesystem::path archive() const { return m_scratch / "app.zip"; }
    std::filesystem::path destination() const { return m_scratch / "out"; }

    // Writes the entries to the one archive path and unpacks that. The destination is not emptied
    // first, so a test that runs several cases must clear it between calls or it will see the
    // files of the case before.
    std::expected<ExtractedFiles, std::string> extract(const std::vector<ZipEntry>& entries, bool zip64 = false) {
        testing::write_zip(archive(), entries, zip64);
        return extract_portable_zip(archive(), destination());
    }

    // Every path below the scratch folder other than the archive, relative to the destination.
    std::vector<std::string> everything_written() const {
        std::vector<std::string> found;
        // The walk starts at the scratch folder, not at the destination, or an escaped file would
        // go unnoticed.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_scratch.path())) {
            // Skipping the destination drops only its own entry from the list; the iterator still
            // descends into it.
            if (entry.path() == archive() || entry.path() == destination())
                continue;
            // The comparison is purely lexical. With the destination at out, a stray evil.txt
            // beside it becomes "../evil.txt", and its leading ".." earns the OUTSIDE mark, which
            // no expected list contains.
            const auto relative = entry.path().lexically_relative(destination());
            found.push_back(relative.empty() || *relative.begin() == ".." ? "OUTSIDE " + entry.path().string()
                                                                          : relative_path_text(relative));
        }
        // Directory iteration has no fixed order. Expected lists must therefore be written in
        // sorted order, a folder before its contents: "a", then "a\\b".
        std::ranges::sort(found);
        return found;
    }

    ScratchFolder m_scratch;
};

// Keeps the order of the result, unlike everything_written(), so that tests can check the archive
// order.
std::vector<std::string> listing(const ExtractedFiles& files) {
    std::vector<std::string> texts;
    for (const auto& file : files)
        texts.push_back(relative_path_text(file));
    return texts;
}

TEST_F(ZipExtract, AnEmptyArchiveGivesAnEmptyListAndCreatesNothing) {
    const auto result = extract({});
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(result->empty());
    EXPECT_TRUE(everything_written().empty());

    // A file of no bytes: the reader may take it for an empty archive or refuse it.
    for (const auto& nothing : {extract_portable_zip_bytes("", destination()),
                                (testing::write_test_file(archive(), ""), extract_portable_zip(archive(), destination()))}) {
        // Both outcomes are accepted, but a refusal must carry exactly this sentence. Both
        // extractions have already run when the loop starts, because the braced list is built
        // first; the comma expression empties the archive file just before the second one reads
        // it.
        if (nothing)
            EXPECT_TRUE(nothing->empty());
        else
            EXPECT_EQ(nothing.error(), "couldn't read the portable ZIP (Not a zip archive)");
    }
    EXPECT_TRUE(everything_written().empty());
}

TEST_F(ZipExtract, WritesFilesAndFoldersAndListsFilesInArchiveOrder) {
    const std::string big(100000, 'x');
    const auto result = extract({
        {.name = "a/b/c.txt", .data = "deep", .deflate = true},
        {.name = "docs/"},
        {.name = "a/../b.txt", .data = "b"},
        {.name = "/top.txt", .data = big, .deflate = true},
        {.name = "dir/"},
        {.name = "dir/file.txt", .data = "in dir"},
        {.name = "\x81" "ber.txt", .data = "cp437", .utf8_name = false},
    });
    ASSERT_TRUE(result) << result.error();
    // The folder entries docs/ and dir/ are missing from the list because it names files only.
    // "a/../b.txt" is resolved to b.txt, "/top.txt" loses its leading slash, and the CP437 byte
    // 0x81 arrives as the UTF-8 pair C3 BC. The literals are split because b and e are hex digits
    // and would otherwise be read as part of the escape.
    EXPECT_EQ(listing(*result),
              (std::vector<std::string>{"a\\b\\c.txt", "b.txt", "top.txt", "dir\\file.txt", "\xC3\xBC" "ber.txt"}));
    EXPECT_EQ(testing::read_test_file(destination() / "a" / "b" / "c.txt"), "deep");
    EXPECT_EQ(testing::read_test_file(destination() / "top.txt"), big);
    EXPECT_EQ(testing::read_test_file(destination() / *platform::path_from_utf8("\xC3\xBC" "ber.txt")), "cp437");
    // A folder entry still creates its folder, even an empty one that the result doesn't list.
    EXPECT_TRUE(std::filesystem::is_directory(destination() / "docs"));
}

TEST_F(ZipExtract, ReadsZip64Archives) {
    const auto result = extract({{.name = "app.exe", .data = "MZ", .deflate = true}, {.name = "lib/x.dll", .data = "x"}},
                                /*zip64=*/true);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(listing(*result), (std::vector<std::string>{"app.exe", "lib\\x.dll"}));
    EXPECT_EQ(testing::read_test_file(destination() / "lib" / "x.dll"), "x");
}

TEST_F(ZipExtract, ExtractsAnArchiveHeldInMemoryByTheSameRules) {
    // The explicit length 3 keeps the NUL and what follows it; a plain literal would end at "x"
    // and be a harmless name.
    testing::write_zip(archive(), {{.name = "app.exe", .data = "MZ", .deflate = true},
                                   {.name = std::string("x\0y", 3), .data = "x"}});
    const auto result = extract_portable_zip_bytes(testing::read_test_file(archive()), destination());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kUnsafePath);
    // Entries are handled one after another and nothing is rolled back, so the good first entry
    // stays on disk when the second is refused.
    EXPECT_EQ(everything_written(), std::vector<std::string>{"app.exe"});
}

// left_behind is what the entries before the refused one wrote, in the sorted form of
// everything_written(). It is compared in full, so a refused entry that left even a folder would
// fail the case.
struct RefusedCase {
    const char* label;
    std::vector<ZipEntry> entries;
    std::string_view sentence;
    std::vector<std::string> left_behind;
};

TEST_F(ZipExtract, RefusesHostileNamesWithTheirSentenceAndWritesNothingOutside) {
    // The two unsafe sentences mark two stages. A name that gives no relative path at all, because
    // it climbs above the root or holds a NUL, gets kUnsafePath: in "a/../../b.txt" the first ".."
    // removes a and the second finds nothing to remove. A name that does resolve but has a
    // forbidden component, character or mode gets kUnsafePathOrLink. Duplicates are judged on the
    // resolved path without regard to case, so "a/./b" collides with "a/b".
    const std::vector<RefusedCase> cases = {
        {"parent escape", {{.name = "../b.txt", .data = "x"}}, kUnsafePath, {}},
        {"deep parent escape", {{.name = "a/../../b.txt", .data = "x"}}, kUnsafePath, {}},
        {"NUL in the name", {{.name = std::string("a\0b.txt", 7), .data = "x"}}, kUnsafePath, {}},
        {"drive", {{.name = "C:/x.txt", .data = "x"}}, kUnsafePathOrLink, {}},
        {"backslash", {{.name = "a\\b.txt", .data = "x"}}, kUnsafePathOrLink, {}},
        {"stream", {{.name = "notes.txt:extra", .data = "x"}}, kUnsafePathOrLink, {}},
        {"link mode", {{.name = "harmless.txt", .data = "target", .unix_mode = kSymbolicLinkMode}},
         kUnsafePathOrLink, {}},
        {"device", {{.name = "CON", .data = "x"}}, kUnsafePathOrLink, {}},
        {"device with extension", {{.name = "sub/lpt1.txt", .data = "x"}}, kUnsafePathOrLink, {}},
        {"trailing dot", {{.name = "dir./x.txt", .data = "x"}}, kUnsafePathOrLink, {}},
        {"trailing blank", {{.name = "x.txt ", .data = "x"}}, kUnsafePathOrLink, {}},
        {"case duplicate files",
         {{.name = "Readme.TXT", .data = "1"}, {.name = "readme.txt", .data = "2"}}, kDuplicatePaths,
         {"Readme.TXT"}},
        {"case duplicate folders", {{.name = "dir/"}, {.name = "DIR/"}}, kDuplicatePaths, {"dir"}},
        {"dot duplicate", {{.name = "a/./b", .data = "1"}, {.name = "a/b", .data = "2"}}, kDuplicatePaths,
         {"a", "a\\b"}},
        {"unsafe after good", {{.name = "good.txt", .data = "g"}, {.name = "../evil.txt", .data = "e"}},
         kUnsafePath, {"good.txt"}},
    };
    for (const RefusedCase& test : cases) {
        SCOPED_TRACE(test.label);
        // All cases share one fixture, so the destination is emptied here. Otherwise a file such
        // as good.txt would show up in the next case's list.
        std::filesystem::remove_all(destination());
        std::filesystem::create_directories(destination());
        const auto result = extract(test.entries);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), test.sentence);
        EXPECT_EQ(everything_written(), test.left_behind);
    }
}

TEST_F(ZipExtract, EntryCountLimitIsCheckedBeforeAnythingIsWritten) {
    // One entry more than allowed, each with a distinct name and no data, so that only the count
    // can be the reason for the refusal.
    std::vector<ZipEntry> entries(kMaxZipEntries + 1);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].name = "f" + std::to_string(i);
    auto result = extract(entries);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kTooManyFiles);
    EXPECT_TRUE(everything_written().empty());

    // Exactly the limit passes the count check: the extraction goes on to the entries.
    entries.resize(kMaxZipEntries);
    // The escape stops the run at the second entry, which spares the test from unpacking the full
    // limit. That f0 is on disk proves the count check let the archive through.
    entries[1].name = "../stop-here";
    result = extract(entries);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kUnsafePath);
    EXPECT_EQ(everything_written(), std::vector<std::string>{"f0"});
}

struct SizeCase {
    const char* label;
    std::vector<ZipEntry> entries;
    std::string_view sentence;
    std::vector<std::string> left_behind;
};

TEST_F(ZipExtract, DeclaredSizesAreCheckedAgainstTheTotalAndTheBytesRead) {
    const std::uint64_t total = kMaxZipUnpackedTotal;
    const std::string thousand(1000, 'z');
    // The sums decide the sentence. 5 + (total - 5) is exactly the limit and passes, so b.bin is
    // created before its real size is found wrong. 5 + (total - 4) is one over and is refused
    // before b.bin is created. In the overflow case 1 + UINT64_MAX wraps to 0 in 64 bits, so a
    // plain sum compared with the limit would let it through.
    const std::vector<SizeCase> cases = {
        // Entries that lie about their size are deflated: the reader checks the sizes of a stored entry itself.
    // Declared exactly at the limit: the total passes, the lie about the size does not.
        {"total exactly 4 GiB", {{.name = "a.txt", .data = "12345"}, {.name = "b.bin", .data = "x", .deflate = true, .declared_size = total - 5}},
         kUnexpectedSize, {"a.txt", "b.bin"}},
        {"total one byte over", {{.name = "a.txt", .data = "12345"}, {.name = "b.bin", .data = "x", .declared_size = total - 4}},
         kTooLarge, {"a.txt"}},
        {"one entry over", {{.name = "huge.bin", .data = "x", .declared_size = total + 1}}, kTooLarge, {}},
        {"overflow", {{.name = "a.bin", .data = "x", .declared_size = 1}, {.name = "b.bin", .data = "x", .declared_size = UINT64_MAX}},
         kTooLarge, {"a.bin"}},
        {"fewer bytes than declared", {{.name = "short.bin", .data = "abc", .deflate = true, .declared_size = 4}}, kUnexpectedSize,
         {"short.bin"}},
        // The reader itself fails the read of a stored entry whose sizes disagree.
        {"stored size lie", {{.name = "short.bin", .data = "abc", .declared_size = 4}}, "Zip archive inconsistent",
         {"short.bin"}},
    };
    for (const SizeCase& test : cases) {
        SCOPED_TRACE(test.label);
        std::filesystem::remove_all(destination());
        std::filesystem::create_directories(destination());
        // Sizes such as total + 1 and UINT64_MAX don't fit the 32-bit size fields of a plain ZIP,
        // so these archives need the ZIP64 form.
        const auto result = extract(test.entries, /*zip64=*/true);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), test.sentence);
        EXPECT_EQ(everything_written(), test.left_behind);
    }
}

TEST_F(ZipExtract, AnEntryThatInflatesBeyondItsDeclaredSizeIsCutAfterOneMoreByte) {
    const auto result = extract({{.name = "bomb.bin", .data = std::string(100000, 'a'), .deflate = true, .declared_size = 10}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kUnexpectedSize);
    // Ten declared bytes plus the one that proves there are more: 11 of the 100000 reach the disk.
    // The cut file stays there after the refusal.
    EXPECT_EQ(testing::read_test_file(destination() / "bomb.bin"), std::string(11, 'a'));
}

TEST_F(ZipExtract, ACrcMismatchFailsWithTheReadersMessageAfterTheDataWasWritten) {
    for (const bool deflate : {false, true}) {
        std::filesystem::remove_all(destination());
        std::filesystem::create_directories(destination());
        // Flipping the lowest bit gives a checksum that is certain to differ from the right one.
        // Stored and deflated entries are both tried and must fail alike.
        const auto result = extract({{.name = "bad.txt", .data = "payload", .deflate = deflate,
                                      .crc = testing::crc32_of("payload") ^ 1}});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "CRC error");
        // The checksum can only be judged once all data has been read, so the whole payload is
        // already on disk. A caller must not take a file's presence for success.
        EXPECT_EQ(testing::read_test_file(destination() / "bad.txt"), "payload");
    }
}

TEST_F(ZipExtract, AnEncryptedEntryFailsWithTheReadersMessageBeforeItIsWritten) {
    const auto result = extract({{.name = "ok.txt", .data = "ok"}, {.name = "secret.txt", .data = "s", .encrypted = true}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "No password provided");
    // secret.txt is missing altogether, not just empty: the entry fails before its output file is
    // created.
    EXPECT_EQ(everything_written(), std::vector<std::string>{"ok.txt"});
}

TEST_F(ZipExtract, AnExistingFileInTheDestinationIsNeverOverwritten) {
    testing::write_test_file(destination() / "app.exe", "mine");
    // Opening the existing file with CreateNew yields the system's own error text, so the test
    // doesn't depend on its wording. Reading error() is valid only because this open fails, which
    // is why the file must be written first.
    const std::string expected = platform::OutputFile::open(destination() / "app.exe",
                                                            platform::OutputFile::Mode::CreateNew).error();
    const auto result = extract({{.name = "app.exe", .data = "theirs"}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), expected);
    EXPECT_EQ(testing::read_test_file(destination() / "app.exe"), "mine");
}

TEST_F(ZipExtract, ArchivesThatAreNotZipsOrCannotBeOpenedAreRefused) {
    testing::write_test_file(archive(), "this is not a zip archive at all, just some text");
    auto result = extract_portable_zip(archive(), destination());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "couldn't read the portable ZIP (Not a zip archive)");

    testing::write_zip(archive(), {{.name = "app.exe", .data = std::string(5000, 'q')}});
    std::string bytes = testing::read_test_file(archive());
    // A ZIP is located through the end of central directory record in its last bytes. Without an
    // archive comment that record takes 22 bytes, so cutting 30 removes it and the reader no
    // longer recognises the file.
    testing::write_test_file(archive(), bytes.substr(0, bytes.size() - 30));
    result = extract_portable_zip(archive(), destination());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "couldn't read the portable ZIP (Not a zip archive)");

    const std::filesystem::path missing = m_scratch / "missing.zip";
    result = extract_portable_zip(missing, destination());
    ASSERT_FALSE(result);
    // A file that can't be opened gives the platform's message unchanged, without the "couldn't
    // read the portable ZIP" wording used for content that isn't a ZIP.
    EXPECT_EQ(result.error(), platform::InputFile::open(missing).error());
    EXPECT_TRUE(everything_written().empty());
}

TEST(ZipEntryRules, RelativePathsFollowTheComponentWalk) {
    // Empty and "." components are dropped, and ".." removes the component before it, or gives no
    // path when none is left. An empty path, as from "a/..", is a valid result and differs from
    // none. The walk accepts names that are refused later: "C:/x.txt" loses its drive and a
    // backslash counts as a separator.
    const std::vector<std::pair<std::string, std::optional<EntryPath>>> cases = {
        {"a/b/c.txt", EntryPath{"a", "b", "c.txt"}},
        {"a\\b", EntryPath{"a", "b"}},
        {"a/../b.txt", EntryPath{"b.txt"}},
        {"./a//b/.", EntryPath{"a", "b"}},
        {"/top.txt", EntryPath{"top.txt"}},
        {"C:/x.txt", EntryPath{"x.txt"}},
        {"dir/", EntryPath{"dir"}},
        {"a/..", EntryPath{}},
        {"../b.txt", std::nullopt},
        {"a/../../b", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(entry_relative_path(name), expected) << name;
}

TEST(ZipEntryRules, UnsafeComponentsAndModesAreRefused) {
    // The last value says whether the entry is accepted; no mode means that the archive gives
    // none. Device names match without regard to case and up to the first dot, so "Nul.tar.gz" is
    // refused, while "console.txt" and "COM10" merely begin like one. The trailing blank in "name
    // /x" shows that folders are checked as well as the last component.
    const std::vector<std::tuple<std::string, std::optional<std::uint32_t>, bool>> cases = {
        {"app/tool.exe", std::nullopt, true},
        {"app/tool.exe", 0100755, true},
        {"app/console.txt", std::nullopt, true},
        {"app/COM10", std::nullopt, true},
        {"app/tool.exe", 0120777, false},
        {"a:b", std::nullopt, false},
        {"x\\y", std::nullopt, false},
        {"aux", std::nullopt, false},
        {"Nul.tar.gz", std::nullopt, false},
        {"com7", std::nullopt, false},
        {"LPT9.log", std::nullopt, false},
        {"x/../C:/y", std::nullopt, false},
        {"name.", std::nullopt, false},
        {"name /x", std::nullopt, false},
    };
    for (const auto& [name, mode, safe] : cases) {
        const auto path = entry_relative_path(name);
        // Each name here must resolve, so that a refusal below comes from is_safe_entry alone; it
        // also guards the dereference.
        ASSERT_TRUE(path) << name;
        // The raw name is passed along with the path because the walk loses evidence: "x\\y"
        // resolves to the same two components as "x/y".
        EXPECT_EQ(is_safe_entry(*path, name, mode), safe) << name;
    }
    EXPECT_EQ(unix_mode_of(0), std::nullopt);
    // The mode sits in the upper 16 bits of the attributes. 0120777 is 0xA1FF, so the shifted
    // value is 0xA1FF0000, which needs the unsigned suffix to fit 32 bits.
    EXPECT_EQ(unix_mode_of(0120777u << 16), 0120777u);
}

TEST(ZipEntryRules, KeysIgnoreCaseByTheFullUnicodeMapping) {
    EXPECT_EQ(entry_key({"Docs", "\xC3\x84PFEL.TXT"}), "docs\\\xC3\xA4pfel.txt");
    // Two capital sigmas must match a small sigma followed by a final sigma. Lowercasing letter by
    // letter would give two plain small sigmas for the first name and keep the final form in the
    // second, so the keys would differ.
    EXPECT_EQ(entry_key({"\xCE\xA3\xCE\xA3"}), entry_key({"\xCF\x83\xCF\x82"}));
}

}  // namespace
}  // namespace marovela
