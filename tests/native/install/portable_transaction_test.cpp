// The portable install transaction in temporary folders: first installs, updates,
// refusals before anything changes, and roll-backs that leave the old app intact.
#include "native/install/portable_transaction.hpp"

#include "native/install/install_path_safety.hpp"
#include "platform/file_entries.hpp"
#include "platform/path_text.hpp"
#include "support/scratch_folder.hpp"
#include "support/zip_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace marovela {
namespace {

using testing::ScratchFolder;
using testing::ZipEntry;

// The sentences the user reads, word for word.
constexpr std::string_view kNoExecutable = "The portable ZIP does not contain the expected executable at its root.";
// Also the answer when a folder, not a file, lies where a new file should go, even if the caller
// passed the replacing flag.
constexpr std::string_view kOverwritesUnrecorded = "The installation would overwrite an unrecorded file.";
constexpr std::string_view kRecordedFileReplaced = "A recorded file was replaced by a link or directory.";
constexpr std::string_view kVersionMismatch =
    "The portable executable does not match the selected version. The installation was rolled back.";

// The id must be in the catalogue, because the lookup result is dereferenced directly. The same id
// is the last folder name in destination(), so the two must change together.
const CatalogueEntry& portable_piano() { return *catalogue_entry_for("marovela-piano"); }

// Each test gets a fresh fixture and so its own data and cache folders. The tests drive the real
// install through install() and then compare the returned record, the files on disk and the
// staging folder.
class PortableTransaction : public ::testing::Test {
protected:
    PortableTransaction() : m_dirs{m_scratch / "data", m_scratch / "cache"} {}

    // Records hold resolved paths, so expected paths must start from the resolved scratch folder
    // or the comparisons would fail where the temporary folder is reached through a link. Only the
    // scratch folder is resolved; the rest is appended, so this also works before a first install
    // has created it.
    std::filesystem::path apps() const { return *platform::resolve_final_path(m_scratch.path()) / "data" / "apps"; }
    std::filesystem::path destination() const { return apps() / "marovela-piano"; }

    // Writes the entries to a ZIP and installs it, with the version given as 2.0.0 on every call.
    // Without a current record it acts as a first install. m_commits restarts at zero and is
    // counted only by the default commit step, so it says nothing when a test passes its own.
    std::expected<Record, std::string> install(const std::vector<ZipEntry>& entries, std::optional<Record> current = {},
                                               bool replacing = false, CommitStep commit = {}) {
        testing::write_zip(m_scratch / "download.zip", entries);
        m_commits = 0;
        if (!commit)
            commit = [this](const Record&) -> std::expected<void, std::string> {
                ++m_commits;
                return {};
            };
        return install_portable_zip({portable_piano(), m_scratch / "download.zip", "2.0.0", std::move(current), m_dirs,
                                     std::nullopt, replacing, std::move(commit)});
    }

    // Every file below the install folder with its content.
    std::map<std::string, std::string> installed_files() const {
        // Keyed by relative path, so the order in which the folder is walked does not matter.
        // Folders are skipped, so an empty folder does not show up in a comparison.
        std::map<std::string, std::string> files;
        if (!std::filesystem::exists(destination()))
            return files;
        // By text: the standard library does not take verbatim paths apart reliably.
        const std::size_t prefix = platform::path_display(destination()).size() + 1;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(destination())) {
            if (!entry.is_regular_file())
                continue;
            // The prefix length includes one separator: below a destination of 30 characters the
            // text is cut at 31, which leaves lib\old.dll on Windows. The next step turns that
            // into lib/old.dll, so one expectation serves every platform.
            std::string relative = platform::path_display(entry.path()).substr(prefix);
            std::ranges::replace(relative, '\\', '/');
            files[relative] = testing::read_test_file(entry.path());
        }
        return files;
    }

    // A missing staging folder counts as empty, since an install may be refused before it needs
    // one.
    bool staging_is_empty() const {
        const auto staging = m_dirs.cache / "staging";
        return !std::filesystem::exists(staging) || std::filesystem::is_empty(staging);
    }

    // Starts the update tests from a real install, so the record and the files on disk agree.
    // lib/old.dll is there for later archives to leave out. The record's version is 2.0.0 even
    // though the contents say v1. EXPECT is used because the ASSERT macros need a function that
    // returns void.
    Record version_one() {
        const auto record = install({{.name = "marovela-piano.exe", .data = "v1"},
                                     {.name = "lib/old.dll", .data = "old"},
                                     {.name = "lib/core.dll", .data = "core1"}});
        EXPECT_TRUE(record) << record.error();
        return *record;
    }

    // Must stay declared before m_dirs: members are initialised in declaration order, and the
    // constructor builds both folders in m_dirs from this one.
    ScratchFolder m_scratch;
    DataDirs m_dirs;
    int m_commits = 0;
};

TEST_F(PortableTransaction, AFirstInstallWritesToTheResolvedAppsFolderAndRecordsEveryFile) {
    // The executable is found although its letter case differs from the usual name, and the
    // archive's spelling is kept on disk and in the record. The data/ entry stands for a folder
    // and must not appear among the recorded files.
    const auto record = install({{.name = "Marovela-Piano.EXE", .data = "MZ", .deflate = true},
                                 {.name = "data/", .data = ""},
                                 {.name = "data/sounds.bin", .data = "snd"}});
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(m_commits, 1);
    EXPECT_EQ(record->path, destination() / "Marovela-Piano.EXE");
    EXPECT_EQ(record->files, (std::vector<std::filesystem::path>{destination() / "Marovela-Piano.EXE",
                                                                 destination() / "data" / "sounds.bin"}));
    EXPECT_EQ(record->kind, PackageKind::PortableZip);
    EXPECT_EQ(record->version, "2.0.0");
    EXPECT_FALSE(record->needs_root);
    // The time differs on each run, so only a lower bound can be checked.
    EXPECT_GT(record->installed_at, 1700000000);
    EXPECT_EQ(installed_files(),
              (std::map<std::string, std::string>{{"Marovela-Piano.EXE", "MZ"}, {"data/sounds.bin", "snd"}}));
    EXPECT_TRUE(staging_is_empty());
    EXPECT_TRUE(verify_portable_ownership(portable_piano(), *record)) << "the record passes its own ownership check";
}

TEST_F(PortableTransaction, TheExecutableMustLieAtTheRootUnderAKnownName) {
    // One archive has the right name in a subfolder, the other a wrong name at the root. Both run
    // in the same fixture, so the first refusal must leave nothing behind for the second.
    const std::vector<std::vector<ZipEntry>> refused = {
        {{.name = "App/marovela-piano.exe", .data = "MZ"}},
        {{.name = "other.exe", .data = "MZ"}},
    };
    for (const auto& entries : refused) {
        const auto record = install(entries);
        ASSERT_FALSE(record);
        EXPECT_EQ(record.error(), kNoExecutable);
        EXPECT_TRUE(installed_files().empty());
        EXPECT_TRUE(staging_is_empty());
    }
    // Both executables here have accepted names and lie at the root. The record points to the one
    // that comes earlier in the archive, and the text file before them is passed over.
    const auto record = install({{.name = "readme.txt", .data = "r"},
                                 {.name = "WendaPiano.exe", .data = "former"},
                                 {.name = "marovela-piano.exe", .data = "current"}});
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(record->path, destination() / "WendaPiano.exe");
}

TEST_F(PortableTransaction, AnUpdateDropsOldFilesAndKeepsTheUsersUnrecordedFiles) {
    const Record old = version_one();
    // Written after the first install, so the old record does not list it. That is what separates
    // it from lib/old.dll, which is recorded, absent from the new archive and therefore removed.
    testing::write_test_file(destination() / "settings.ini", "user");
    const auto record = install({{.name = "marovela-piano.exe", .data = "v2"}, {.name = "lib/core.dll", .data = "core2"}},
                                old);
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(installed_files(), (std::map<std::string, std::string>{{"marovela-piano.exe", "v2"},
                                                                     {"lib/core.dll", "core2"},
                                                                     {"settings.ini", "user"}}));
    EXPECT_TRUE(staging_is_empty());
}

TEST_F(PortableTransaction, AnUnrecordedFileInTheWayIsReplacedOnlyWhenTheUserAgreed) {
    // With no current record, a file already at the target path counts as unrecorded, even under
    // the app's own executable name.
    testing::write_test_file(destination() / "marovela-piano.exe", "someone else's");
    auto record = install({{.name = "marovela-piano.exe", .data = "ours"}});
    ASSERT_FALSE(record);
    EXPECT_EQ(record.error(), kOverwritesUnrecorded);
    EXPECT_EQ(installed_files(), (std::map<std::string, std::string>{{"marovela-piano.exe", "someone else's"}}));

    record = install({{.name = "marovela-piano.exe", .data = "ours"}}, std::nullopt, /*replacing=*/true);
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(installed_files(), (std::map<std::string, std::string>{{"marovela-piano.exe", "ours"}}));
    EXPECT_TRUE(staging_is_empty());
}

TEST_F(PortableTransaction, FoldersInTheWayStopAnUpdateBeforeAnythingChanges) {
    const Record old = version_one();
    const auto before = installed_files();

    // A folder sits where the new archive has a file. The call passes replacing as true and is
    // still refused, so the user's consent covers files but not folders.
    std::filesystem::create_directories(destination() / "new.dll");
    auto record = install({{.name = "marovela-piano.exe", .data = "v2"}, {.name = "new.dll", .data = "n"}}, old, true);
    ASSERT_FALSE(record);
    EXPECT_EQ(record.error(), kOverwritesUnrecorded);
    EXPECT_EQ(installed_files(), before);
    // Cleared so that the second half can fail only for its own reason.
    std::filesystem::remove(destination() / "new.dll");

    // Now a recorded file has become a folder. The new archive does not contain lib/old.dll, so
    // the update would have to remove it, and it stops with the other sentence instead.
    std::filesystem::remove(destination() / "lib" / "old.dll");
    std::filesystem::create_directories(destination() / "lib" / "old.dll");
    record = install({{.name = "marovela-piano.exe", .data = "v2"}}, old);
    ASSERT_FALSE(record);
    EXPECT_EQ(record.error(), kRecordedFileReplaced);
    // The earlier snapshot cannot be used here, because the test itself took lib/old.dll away.
    EXPECT_EQ(testing::read_test_file(destination() / "marovela-piano.exe"), "v1");
    EXPECT_TRUE(staging_is_empty());
}

TEST_F(PortableTransaction, AVersionMismatchRollsTheUpdateBackCompletely) {
    const Record old = version_one();
    testing::write_test_file(destination() / "settings.ini", "user");
    const auto before = installed_files();
    std::vector<std::filesystem::path> asked;
    Release release;
    release.version = *parse_version_strict("2.0.0");
    // The reader reports 2.0.0+other against the release's 2.0.0, so the build part alone is
    // enough to fail the check.
    const ExeVersionReader reader = [&](const std::filesystem::path& program) -> std::optional<Version> {
        asked.push_back(program);
        EXPECT_EQ(testing::read_test_file(program), "v2") << "the new executable is in place when it is read";
        return parse_version_strict("2.0.0+other");
    };
    bool recorded = false;
    // This update replaces two files, adds one in a new folder and drops lib/old.dll, so the
    // roll-back has to undo all three kinds of change.
    const auto record = install({{.name = "marovela-piano.exe", .data = "v2"},
                                 {.name = "lib/core.dll", .data = "core2"},
                                 {.name = "lib/extra/new.dll", .data = "new"}},
                                old, false, portable_version_commit(release, reader, [&](const Record&) {
                                    // Stands for saving the record. It must not run after a
                                    // mismatch, or the record would describe files that were
                                    // rolled back.
                                    recorded = true;
                                    return std::expected<void, std::string>{};
                                }));
    ASSERT_FALSE(record);
    EXPECT_EQ(record.error(), kVersionMismatch);
    EXPECT_EQ(asked, std::vector<std::filesystem::path>{destination() / "marovela-piano.exe"});
    EXPECT_FALSE(recorded);
    EXPECT_EQ(installed_files(), before);
    EXPECT_TRUE(staging_is_empty());
}

TEST_F(PortableTransaction, AFailedRestoreKeepsTheWorkFolderAndNamesIt) {
    const Record old = version_one();
    const auto record = install({{.name = "marovela-piano.exe", .data = "v2"}, {.name = "lib/core.dll", .data = "core2"}},
                                old, false, [this](const Record&) -> std::expected<void, std::string> {
                                    // Something takes the place of a file that must be restored.
                                    std::filesystem::remove(destination() / "lib" / "core.dll");
                                    // The inner folder keeps core.dll from being empty, so a plain
                                    // remove cannot clear it and the old file cannot be put back.
                                    std::filesystem::create_directories(destination() / "lib" / "core.dll" / "held");
                                    // A failing commit step is what starts the roll-back. Its text
                                    // must come first in the final error, followed by the reason
                                    // the restore failed.
                                    return std::unexpected("the record could not be saved");
                                });
    ASSERT_FALSE(record);
    const std::string prefix = "the record could not be saved; could not restore the previous version (";
    ASSERT_TRUE(record.error().starts_with(prefix)) << record.error();
    const auto recovery = record.error().find("). Recovery files: ");
    ASSERT_NE(recovery, std::string::npos) << record.error();
    // The marker "). Recovery files: " is 19 characters long, and everything after it is the path.
    // Changing the sentence means changing this number.
    const std::filesystem::path work = *platform::path_from_utf8(record.error().substr(recovery + 19));
    EXPECT_EQ(work.parent_path(), m_dirs.cache / "staging");
    // The installed copy was removed above, so the backup is what the user would recover the file
    // from.
    EXPECT_EQ(testing::read_test_file(work / "backup" / "lib" / "core.dll"), "core1");
    EXPECT_EQ(testing::read_test_file(destination() / "marovela-piano.exe"), "v1") << "restored before the failure";
}

TEST_F(PortableTransaction, AFailedCommitOfAFirstInstallLeavesNoFiles) {
    const auto record = install({{.name = "marovela-piano.exe", .data = "v1"}, {.name = "a/b.dll", .data = "b"}},
                                std::nullopt, false,
                                [](const Record&) -> std::expected<void, std::string> { return std::unexpected("no"); });
    ASSERT_FALSE(record);
    // The restore succeeds here, so the commit step's own text comes back with nothing added.
    EXPECT_EQ(record.error(), "no");
    EXPECT_TRUE(installed_files().empty());
    EXPECT_TRUE(staging_is_empty());
}

TEST_F(PortableTransaction, AHostileArchiveIsRefusedWithTheExtractionSentence) {
    // Counted from the install folder, the second entry would land two levels up, in the data
    // folder.
    const auto record = install({{.name = "marovela-piano.exe", .data = "v1"}, {.name = "../../escape.dll", .data = "x"}});
    ASSERT_FALSE(record);
    EXPECT_EQ(record.error(), "The portable ZIP contains an unsafe path.");
    // Stricter than finding no files: the install folder itself must not have been created,
    // although the first entry is acceptable.
    EXPECT_FALSE(std::filesystem::exists(destination()));
    EXPECT_TRUE(staging_is_empty());
}

TEST(CheckPortableVersion, ComparesAllFivePartsThenCallsTheNextStep) {
    Release release;
    // The five parts are 1, 2, 3, rc.1 and b7.
    release.version = *parse_version_strict("1.2.3-rc.1+b7");
    Record record;
    record.path = "piano.exe";
    int next_calls = 0;
    // Returns an error on purpose, so the test can tell the next step's result being passed on
    // from a plain success.
    const CommitStep next = [&](const Record&) -> std::expected<void, std::string> {
        ++next_calls;
        return std::unexpected("saved badly");
    };
    // Captures the version by value because the returned reader outlives this call. It ignores the
    // path, so piano.exe need not exist.
    const auto reader_of = [](std::optional<Version> version) {
        return [version](const std::filesystem::path&) { return version; };
    };
    EXPECT_EQ(check_portable_version(release, reader_of(release.version), next, record).error(), "saved badly");
    EXPECT_EQ(next_calls, 1);
    // The next step is optional: with an empty one, a matching version is a success by itself.
    EXPECT_TRUE(check_portable_version(release, reader_of(release.version), {}, record));
    // One lacks the build part, one lacks the pre-release part, and one stands for a version that
    // could not be read. Each gives the mismatch sentence, and the call count below stays at 1.
    for (const auto& other : {parse_version_strict("1.2.3-rc.1"), parse_version_strict("1.2.3+b7"),
                              std::optional<Version>{}}) {
        EXPECT_EQ(check_portable_version(release, reader_of(other), next, record).error(), kVersionMismatch);
    }
    EXPECT_EQ(next_calls, 1);
}

}  // namespace
}  // namespace marovela
