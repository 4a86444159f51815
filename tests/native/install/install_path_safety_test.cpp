// The install-path safety rules against real folders, files and links.
#include "native/install/install_path_safety.hpp"

#include "platform/file_entries.hpp"
#include "platform/path_text.hpp"
#include "support/link_fixtures.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using testing::ScratchFolder;

// The sentences the user reads, word for word.
constexpr std::string_view kNotAbsolute = "Choose an absolute installation folder without parent-directory components.";
constexpr std::string_view kNonDirectory = "The installation folder contains a non-directory component.";
constexpr std::string_view kDangling = "The installation folder contains a dangling link.";
constexpr std::string_view kOutsideFolder = "An installation path points outside its folder.";
// Expected for a link below the base folder, even one that leads to a usable folder.
constexpr std::string_view kLinkOrFile = "The installation folder contains a link or a non-directory component.";
constexpr std::string_view kNoParent = "The portable installation has no parent folder.";
constexpr std::string_view kNoOwnership = "The launcher has no valid ownership record for this portable folder.";
constexpr std::string_view kUnsafeRecord = "The installation record contains an unsafe path.";
constexpr std::string_view kOutsideRecord = "An installation record points outside its folder.";
constexpr std::string_view kFileReplaced = "A recorded file was replaced by a link or directory.";
constexpr std::string_view kAliasChanged =
    "The recorded portable folder resolves through a changed alias. Reinstall it to choose a safe location.";

const CatalogueEntry& recorded_piano() { return *catalogue_entry_for("marovela-piano"); }

// The scratch folder may itself lie behind a link, so expected paths are built from its final
// form. The result is dereferenced, so the path must exist.
std::filesystem::path resolved(const std::filesystem::path& path) { return *platform::resolve_final_path(path); }

// Success becomes "ok", which lets one column of a table hold both outcomes.
std::string error_of(const std::expected<void, std::string>& result) { return result ? "ok" : result.error(); }

TEST(VerifyInstallFolder, AcceptsAnchoredAbsoluteFoldersAndRefusesTheRest) {
    ScratchFolder scratch;
    testing::write_test_file(scratch / "notes.txt", "a file");
    // Folders that don't exist yet are fine as long as what exists above them is a folder.
    // "C:Apps" has a drive but no root, so it isn't absolute. The ".." case is refused although it
    // would end up inside the scratch folder, and notes.txt blocks the path both as its end and as
    // a parent.
    const std::vector<std::pair<std::filesystem::path, std::string_view>> cases = {
        {scratch.path(), "ok"},
        {scratch / "New" / "Deeper", "ok"},
        {"Apps", kNotAbsolute},
        {"C:Apps", kNotAbsolute},
        {scratch / "Apps" / ".." / "Other", kNotAbsolute},
        {scratch / "notes.txt" / "Apps", kNonDirectory},
        {scratch / "notes.txt", kNonDirectory},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(error_of(verify_install_folder(folder)), expected) << folder;
}

TEST(VerifyInstallFolder, RefusesAFolderBelowADanglingLink) {
    MAROVELA_REQUIRE_LINK_FIXTURES(links);
    // The link itself exists while its target doesn't, so the lookup must see the entry without
    // following it.
    const std::filesystem::path link = links / "dangling" / "missing";
    if (!platform::read_entry_attributes(link))
        GTEST_SKIP() << "this system does not show a link whose target is missing";
    EXPECT_EQ(error_of(verify_install_folder(link / "Apps")), kDangling);
    // The dangling link is reported as an error; treating it as merely missing would climb past it
    // and give a path that ignores the link.
    EXPECT_EQ(resolve_existing_ancestor(link / "Apps").error(), kDangling);
}

// In the first check the scratch folder is the nearest existing ancestor, so it alone is resolved
// and New/Deeper is appended unchanged. In the second nothing is missing and nothing is appended.
TEST(ResolveExistingAncestor, AppendsTheMissingRestToTheResolvedAncestor) {
    ScratchFolder scratch;
    EXPECT_EQ(*resolve_existing_ancestor(scratch / "New" / "Deeper"), resolved(scratch.path()) / "New" / "Deeper");
    EXPECT_EQ(*resolve_existing_ancestor(scratch.path()), resolved(scratch.path()));
}

TEST(EnsureInsideFolder, RefusesPathsOutsideAndLinksOrFilesOnTheWay) {
    ScratchFolder scratch;
    testing::write_test_file(scratch / "base" / "file.txt", "x");
    const std::filesystem::path base = scratch / "base";
    EXPECT_EQ(error_of(ensure_inside_folder(base, base / "new" / "deeper")), "ok");
    // The base counts as inside itself.
    EXPECT_EQ(error_of(ensure_inside_folder(base, base)), "ok");
    EXPECT_EQ(error_of(ensure_inside_folder(base, scratch / "other")), kOutsideFolder);
    // "base2" starts with the text "base" but is a sibling, so a plain comparison of text prefixes
    // would wrongly let it through.
    EXPECT_EQ(error_of(ensure_inside_folder(base, scratch / "base2")), kOutsideFolder);
    EXPECT_EQ(error_of(ensure_inside_folder(base, base / "file.txt")), kNonDirectory);
}

TEST(EnsureInsideFolder, AFolderReachedThroughALinkPassesTheFolderCheckButNotTheInsideCheck) {
    MAROVELA_REQUIRE_LINK_FIXTURES(links);
    // "through" is a link below base. The folder check accepts it because it leads to a real
    // folder; the inside check refuses it because files written there would land wherever the link
    // points.
    const std::filesystem::path base = links / "junction" / "base";
    EXPECT_EQ(error_of(verify_install_folder(base / "through" / "x")), "ok");
    EXPECT_EQ(error_of(ensure_inside_folder(base, base / "through" / "x")), kLinkOrFile);
}

TEST(SamePath, IgnoresVerbatimPrefixTrailingSeparatorsAndCase) {
    // The text is read as UTF-8, so the escaped bytes below mean the same letters whatever the
    // code page of the system.
    const auto path = [](std::string_view text) { return *platform::path_from_utf8(text); };
    EXPECT_TRUE(same_path(path("C:\\Apps\\Tool\\"), path("\\\\?\\c:\\apps\\tool")));
    // The bytes spell a capital and a small a with diaeresis, so ignoring case has to work beyond
    // ASCII. The two trailing slashes are ignored as well.
    EXPECT_TRUE(same_path(path("C:\\\xC3\x84pps"), path("c:\\\xC3\xA4pps//")));
    EXPECT_FALSE(same_path(path("C:\\Apps"), path("C:\\Apps2")));
}

// Starts every test with a portable copy on disk, one program and one library in a subfolder, and
// a record that matches it. Tests then change either the record or the disk and see whether
// ownership still holds.
class PortableOwnership : public ::testing::Test {
protected:
    PortableOwnership() {
        // Built on the resolved path, because a link above the scratch folder would otherwise make
        // the recorded folder differ from the one it resolves to.
        m_folder = resolved(m_scratch.path()) / "apps" / "marovela-piano";
        testing::write_test_file(m_folder / "marovela-piano.exe", "MZ");
        testing::write_test_file(m_folder / "lib" / "core.dll", "dll");
        m_record.kind = PackageKind::PortableZip;
        m_record.path = m_folder / "marovela-piano.exe";
        m_record.files = {m_folder / "marovela-piano.exe", m_folder / "lib" / "core.dll"};
    }

    ScratchFolder m_scratch;
    std::filesystem::path m_folder;
    Record m_record;
};

TEST_F(PortableOwnership, AcceptsTheLaunchersOwnRecord) {
    std::filesystem::remove(m_folder / "lib" / "core.dll");  // a file already gone is accepted
    const auto verified = verify_portable_ownership(recorded_piano(), m_record);
    ASSERT_TRUE(verified) << verified.error();
    EXPECT_EQ(verified->folder, m_folder);
    // The record holds full paths, but the verified files come back relative to the folder and in
    // the same order. The library deleted above is still listed.
    EXPECT_EQ(verified->files,
              (std::vector<std::filesystem::path>{"marovela-piano.exe", std::filesystem::path("lib") / "core.dll"}));
}

TEST_F(PortableOwnership, RefusesRecordsThatCannotBeTrusted) {
    struct Case {
        const char* label;
        // Receives a copy of the good record to spoil; some cases also change the folders on disk.
        std::function<void(Record&)> change;
        std::string_view sentence;
    };
    const std::vector<Case> cases = {
        {"no parent", [](Record& r) { r.path = "marovela-piano.exe"; }, kNoParent},
        {"kind", [](Record& r) { r.kind = PackageKind::Msi; }, kNoOwnership},
        {"folder in another case",
         [this](Record& r) {
             // Where case matters this makes a second folder, elsewhere it finds the existing one.
             // The refusal is the same, because the folder name in the record is compared with the
             // id letter by letter.
             std::filesystem::create_directories(m_folder.parent_path() / "Marovela-Piano");
             r.path = m_folder.parent_path() / "Marovela-Piano" / "marovela-piano.exe";
         },
         kNoOwnership},
        {"another app's folder",
         [this](Record& r) { r.path = m_folder.parent_path() / "trackloom" / "x.exe"; }, kNoOwnership},
        {"parent escape", [this](Record& r) { r.files.push_back(m_folder / ".." / "x.dll"); }, kUnsafeRecord},
        {"outside", [this](Record& r) { r.files.push_back(m_scratch / "x.dll"); }, kOutsideRecord},
        {"the folder itself", [this](Record& r) { r.files.push_back(m_folder); }, kUnsafeRecord},
        {"replaced by a folder",
         [this](Record& r) {
             // This case changes the disk and leaves the record alone. The fixture is set up once
             // for the whole loop, so a case added after this one would find a folder in place of
             // core.dll.
             std::filesystem::remove(m_folder / "lib" / "core.dll");
             std::filesystem::create_directory(m_folder / "lib" / "core.dll");
             (void)r;
         },
         kFileReplaced},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // A fresh copy for each case keeps one change from hiding the next.
        Record record = m_record;
        test.change(record);
        const auto verified = verify_portable_ownership(recorded_piano(), record);
        ASSERT_FALSE(verified);
        EXPECT_EQ(verified.error(), test.sentence);
    }
}

TEST_F(PortableOwnership, AcceptsAFormerIdAsTheFolderName) {
    const std::filesystem::path former = m_folder.parent_path() / "wenda-piano";
    testing::write_test_file(former / "wenda-piano.exe", "MZ");
    Record record = m_record;
    record.path = former / "wenda-piano.exe";
    // The file list has to move along with the path: the old entries lie outside the former folder
    // and would be refused for that.
    record.files = {record.path};
    EXPECT_TRUE(verify_portable_ownership(recorded_piano(), record));
}

TEST_F(PortableOwnership, RefusesAFolderRecordedThroughALinkThatNowLeadsElsewhere) {
    MAROVELA_REQUIRE_LINK_FIXTURES(links);
    Record record = m_record;
    // The folder has the right name, so the refusal comes from where the link now leads.
    record.path = links / "alias" / "link" / "marovela-piano" / "marovela-piano.exe";
    record.files = {record.path};
    const auto verified = verify_portable_ownership(recorded_piano(), record);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error(), kAliasChanged);
}

TEST_F(PortableOwnership, RemovalDeletesRecordedFilesAndEmptiedFoldersAndKeepsTheUsersFiles) {
    // This file isn't in the record, so removal must leave it, and with it the app's folder. The
    // lib folder goes because it is empty once core.dll is deleted.
    testing::write_test_file(m_folder / "settings.ini", "user");
    ASSERT_TRUE(remove_portable_install(recorded_piano(), m_record));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "marovela-piano.exe"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "lib"));
    EXPECT_EQ(testing::read_test_file(m_folder / "settings.ini"), "user");

    std::filesystem::remove(m_folder / "settings.ini");
    testing::write_test_file(m_folder / "marovela-piano.exe", "MZ");
    ASSERT_TRUE(remove_portable_install(recorded_piano(), m_record));  // the missing dll is skipped
    EXPECT_FALSE(std::filesystem::exists(m_folder));
    // Clearing up emptied folders stops at the app's own folder: its parent stays although nothing
    // is left in it.
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.parent_path()));
}

TEST_F(PortableOwnership, RemovalTouchesNothingWhenTheRecordIsRefused) {
    Record record = m_record;
    // The bad entry comes last. That the program still exists afterwards shows that the whole
    // record is checked before the first file is deleted.
    record.files.push_back(m_folder / ".." / "x.dll");
    EXPECT_EQ(remove_portable_install(recorded_piano(), record).error(), kUnsafeRecord);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "marovela-piano.exe"));
}

TEST(InstallFolderError, NamesTheFolderAndTheError) {
    EXPECT_EQ(install_folder_error(*platform::path_from_utf8("D:\\Apps"), "Access is denied. (os error 5)"),
              "couldn't use install folder D:\\Apps: Access is denied. (os error 5)");
}

}  // namespace
}  // namespace marovela
