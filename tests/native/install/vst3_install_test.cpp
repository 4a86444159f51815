// The VST3 plug-in engine in temporary VST3 folders: first installs, updates in
// place, refusals, replacements of former bundles, roll-backs that keep the user's
// previous bundle whole, removal and the lookup of installed bundles.
#include "native/install/vst3_install.hpp"

#include "platform/environment.hpp"
#include "platform/file_entries.hpp"
#include "platform/path_text.hpp"
#include "support/link_fixtures.hpp"
#include "support/nested_json.hpp"
#include "support/saved_environment.hpp"
#include "support/scratch_folder.hpp"
#include "support/zip_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

namespace marovela {
namespace {

using testing::SavedEnvironment;
using testing::ScratchFolder;
using testing::ZipEntry;
using Files = std::map<std::string, std::string>;

// The app that nearly every test here installs. Its current bundle name is QivZelt.vst3, and
// TirnZelt.vst3 is accepted as a former one.
const CatalogueEntry& vst3_zelt() { return *catalogue_entry_for("qiv-zelt"); }

// Every file below `folder`, by its path relative to it ('/' separated), with its content.
Files files_below(const std::filesystem::path& folder) {
    Files files;
    // A missing folder gives an empty map, so comparing with `Files{}` also proves that nothing
    // was created. The iterator below would throw on a missing path.
    if (!std::filesystem::exists(folder))
        return files;
    // One more than the folder's length, to skip the separator. For C:\x\VST3 the length is 9 and
    // the prefix 10, so C:\x\VST3\a.bin becomes a.bin. The folder must not end in a separator.
    const std::size_t prefix = platform::path_display(folder).size() + 1;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Folders are left out, so an empty folder that stays behind doesn't show up in a
        // comparison.
        if (!entry.is_regular_file())
            continue;
        std::string relative = platform::path_display(entry.path()).substr(prefix);
        std::ranges::replace(relative, '\\', '/');
        files[relative] = testing::read_test_file(entry.path());
    }
    return files;
}

// Adds or overwrites files but clears nothing, so a test that needs a fresh bundle at a used path
// has to remove the tree first.
void make_bundle(const std::filesystem::path& bundle, const Files& files) {
    for (const auto& [relative, content] : files)
        testing::write_test_file(bundle / relative, content);
}

// The two presets have no counterpart in the new bundle. If an update merged into the old folder
// instead of replacing it, they would remain and the comparison with `kNewBundle` would fail.
const Files kOldBundle = {{"Contents/x86_64-win/QivZelt.vst3", "old binary"},
                          {"Contents/Resources/moduleinfo.json", R"({"Version": "1.0.0"})"},
                          {"Contents/Resources/presets/a.preset", "a"},
                          {"Contents/Resources/presets/b.preset", "b"}};

// The paths start with the bundle folder, as in a real plug-in archive. The second entry is
// deflated, so unpacking compressed data is covered as well.
const std::vector<ZipEntry> kNewArchive = {{.name = "QivZelt.vst3/Contents/x86_64-win/QivZelt.vst3", .data = "new"},
                                           {.name = "QivZelt.vst3/Contents/Resources/moduleinfo.json",
                                            .data = R"({"Version": "2.0.0"})", .deflate = true}};
// What `kNewArchive` leaves on disk, relative to the bundle folder. The two constants have to be
// changed together.
const Files kNewBundle = {{"Contents/x86_64-win/QivZelt.vst3", "new"},
                          {"Contents/Resources/moduleinfo.json", R"({"Version": "2.0.0"})"}};

// The defaults describe a plain first install: nothing installed before, no chosen folder and no
// consent to replace anything. An empty `remove_tree` is accepted, and only the tests that need a
// delete to go wrong set one.
struct Options {
    std::optional<std::filesystem::path> current{};
    std::optional<std::filesystem::path> custom{};
    bool replacing = false;
    TreeRemover remove_tree{};
};

// Runs the engine with every folder it looks up moved below a scratch folder. `m_environment` is
// declared first, so it has saved the variables before the constructor changes them, and
// `m_scratch` comes before `m_dirs`, which is built from it.
class Vst3Install : public ::testing::Test {
protected:
    // Without these values the engine would work in the real plug-in folders of the machine.
    // CommonProgramFiles is cleared because it is the fallback for the common folder, and a test
    // that unsets the first variable would otherwise find the real one.
    Vst3Install() : m_dirs{m_scratch / "data", m_scratch / "cache"} {
        platform::set_environment_variable("LOCALAPPDATA", platform::path_display(m_scratch / "Local"));
        platform::set_environment_variable("CommonProgramW6432", platform::path_display(m_scratch / "Common"));
        platform::set_environment_variable("CommonProgramFiles", std::nullopt);
    }

    std::filesystem::path user_folder() const { return m_scratch / "Local" / "Programs" / "Common" / "VST3"; }
    std::filesystem::path common_folder() const { return m_scratch / "Common" / "VST3"; }

    // Writes the archive to the same download.zip on each call, so a test can install several
    // times in a row. The version is always 2.0.0, whatever the archive's moduleinfo.json says.
    std::expected<Record, std::string> install(const std::vector<ZipEntry>& entries, Options options = {},
                                               const CatalogueEntry& entry = vst3_zelt()) {
        testing::write_zip(m_scratch / "download.zip", entries);
        return install_vst3_zip({entry, m_scratch / "download.zip", "2.0.0", std::move(options.current), m_dirs,
                                 std::move(options.custom), options.replacing, std::move(options.remove_tree)});
    }

    // Counts a staging folder that was never created the same as one that was emptied, because a
    // refusal may come before anything is unpacked.
    bool staging_is_empty() const {
        const auto staging = m_dirs.cache / "staging";
        return !std::filesystem::exists(staging) || std::filesystem::is_empty(staging);
    }

    SavedEnvironment m_environment{{"LOCALAPPDATA", "CommonProgramW6432", "CommonProgramFiles"}};
    ScratchFolder m_scratch;
    DataDirs m_dirs;
};

TEST_F(Vst3Install, AFirstInstallGoesToTheUserFolderEvenWhenTheCommonFolderExists) {
    // Only the common folder exists at the start. The user folder has to be created by the
    // install, so an engine that picked the first existing folder would fail here.
    std::filesystem::create_directories(common_folder());
    const auto record = install(kNewArchive);
    ASSERT_TRUE(record) << record.error();
    const auto target = user_folder() / "QivZelt.vst3";
    EXPECT_EQ(files_below(target), kNewBundle);
    EXPECT_TRUE(std::filesystem::is_empty(common_folder()));
    EXPECT_EQ(record->path, target);
    EXPECT_EQ(record->kind, PackageKind::Vst3Zip);
    EXPECT_EQ(record->version, "2.0.0");
    EXPECT_FALSE(record->needs_root);
    // Passes for any current time in Unix seconds, but not for a time that was left at zero.
    EXPECT_GT(record->installed_at, 1'700'000'000);
    // The recorded paths are absolute and follow the order of the archive: the binary comes first,
    // although "Resources" would sort before "x86_64-win".
    EXPECT_EQ(record->files, (std::vector<std::filesystem::path>{
                                 target / "Contents" / "x86_64-win" / "QivZelt.vst3",
                                 target / "Contents" / "Resources" / "moduleinfo.json"}));
    EXPECT_TRUE(staging_is_empty());
}

TEST_F(Vst3Install, AFolderOfTheSameNameIsReplacedOnlyWhenTheUserAgreed) {
    const auto target = user_folder() / "QivZelt.vst3";
    make_bundle(target, kOldBundle);
    // No `current` path is passed, so the engine has to treat the folder as something the user put
    // there and must leave each of its files as it was.
    const auto refused = install(kNewArchive);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), platform::path_display(target) + " is already there and wasn't installed by the launcher.");
    EXPECT_EQ(files_below(target), kOldBundle);

    const auto record = install(kNewArchive, {.replacing = true});
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(files_below(target), kNewBundle);  // no file of the old bundle survives
    EXPECT_TRUE(staging_is_empty());
}

TEST_F(Vst3Install, AnUpdateStaysInTheFolderOfTheInstalledBundle) {
    const struct {
        const char* name;
        std::filesystem::path current;
    } cases[] = {
        {"common folder", common_folder() / "QivZelt.vst3"},
        {"custom folder", m_scratch / "Studio" / "Plugins" / "QivZelt.vst3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_bundle(c.current, kOldBundle);
        // `replacing` stays false: a bundle passed as `current` may be replaced without further
        // consent, unlike an unknown folder of the same name.
        const auto record = install(kNewArchive, {.current = c.current});
        ASSERT_TRUE(record) << record.error();
        EXPECT_EQ(record->path, c.current);
        EXPECT_EQ(files_below(c.current), kNewBundle);
        // A second copy in the user folder would leave two versions of the plug-in installed side
        // by side.
        EXPECT_FALSE(std::filesystem::exists(user_folder() / "QivZelt.vst3"));
    }
}

TEST_F(Vst3Install, ABundleOfAFormerNameIsReplacedByTheCurrentName) {
    const auto former = user_folder() / "TirnZelt.vst3";
    make_bundle(former, kOldBundle);
    // The new bundle goes next to the former one under the current name, and the former one is
    // removed afterwards as part of the same install.
    const auto record = install(kNewArchive, {.current = former});
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(record->path, user_folder() / "QivZelt.vst3");
    // Compares the whole VST3 folder and not just the new bundle, so a leftover file of
    // TirnZelt.vst3 would show up.
    EXPECT_EQ(files_below(user_folder()), (Files{{"QivZelt.vst3/Contents/x86_64-win/QivZelt.vst3", "new"},
                                                 {"QivZelt.vst3/Contents/Resources/moduleinfo.json",
                                                  R"({"Version": "2.0.0"})"}}));
    EXPECT_TRUE(staging_is_empty());
}

TEST_F(Vst3Install, ACurrentPathThatIsNoBundleOfTheAppIsNeverTouched) {
    // Each case meets only half of the condition: the first is a folder with a foreign name, the
    // second has the right name but is a file. Both are ignored, and the install goes on as a
    // first install.
    const struct {
        const char* name;
        std::filesystem::path current;
        bool folder;
    } cases[] = {
        {"a folder of another name", m_scratch / "Documents", true},
        {"a file with the bundle's name", m_scratch / "Elsewhere" / "QivZelt.vst3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder)
            make_bundle(c.current, {{"letter.txt", "keep me"}});
        else
            testing::write_test_file(c.current, "keep me");
        // The second round finds the bundle that the first one put into the user folder, so
        // without `replacing` it would be refused. The consent must still not reach the path in
        // `current`.
        const auto record = install(kNewArchive, {.current = c.current, .replacing = true});
        ASSERT_TRUE(record) << record.error();
        EXPECT_EQ(record->path, user_folder() / "QivZelt.vst3");
        EXPECT_EQ(c.folder ? testing::read_test_file(c.current / "letter.txt") : testing::read_test_file(c.current),
                  "keep me");
    }
}

TEST_F(Vst3Install, AnArchiveMustHoldExactlyOneBundleFolder) {
    const std::string sentence = "The plugin archive must hold exactly one QivZelt.vst3 folder.";
    // The archive's top level alone decides. An empty extra folder is enough for a refusal, and so
    // is a bundle folder without a single file.
    const struct {
        const char* name;
        std::vector<ZipEntry> entries;
    } cases[] = {
        {"a second top-level folder", {{.name = "QivZelt.vst3/a", .data = "1"}, {.name = "Other.vst3/b", .data = "2"}}},
        {"a loose file at the root", {{.name = "QivZelt.vst3/a", .data = "1"}, {.name = "readme.txt", .data = "2"}}},
        {"a bundle of another name", {{.name = "TirnZelt.vst3/a", .data = "1"}}},
        {"an extra empty folder", {{.name = "Empty/"}, {.name = "QivZelt.vst3/a", .data = "1"}}},
        {"no files at all", {{.name = "QivZelt.vst3/"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = install(c.entries);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), sentence);
        EXPECT_FALSE(std::filesystem::exists(user_folder() / "QivZelt.vst3"));
        EXPECT_TRUE(staging_is_empty());
    }
}

TEST_F(Vst3Install, ABundleFolderSpelledInOtherLetterCaseIsInstalledUnderTheCurrentName) {
    // The archive's folder name is compared without regard to letter case, but the folder on disk
    // and the recorded paths take the catalogue's spelling.
    const auto record = install({{.name = "qivzelt.VST3/Contents/plugin.bin", .data = "x"}});
    ASSERT_TRUE(record) << record.error();
    const auto target = user_folder() / "QivZelt.vst3";
    EXPECT_EQ(files_below(user_folder()), (Files{{"QivZelt.vst3/Contents/plugin.bin", "x"}}));
    EXPECT_EQ(record->files, std::vector<std::filesystem::path>{target / "Contents" / "plugin.bin"});
}

TEST_F(Vst3Install, RefusalsBeforeAnythingChanges) {
    EXPECT_EQ(install(kNewArchive, {}, *catalogue_entry_for("marovela-piano")).error(),
              "Marovela Piano isn't a plugin");
    // A relative folder would depend on the launcher's working directory at the time of the
    // install.
    EXPECT_EQ(install(kNewArchive, {.custom = std::filesystem::path("relative") / "VST3"}).error(),
              "Choose an absolute installation folder without parent-directory components.");
    // Comes last because the variable stays unset for the rest of the test. The common folder is
    // still configured here, yet the engine doesn't fall back to it.
    platform::set_environment_variable("LOCALAPPDATA", std::nullopt);
    EXPECT_EQ(install(kNewArchive).error(), "no VST3 folder for this user");
    EXPECT_TRUE(staging_is_empty());
}

// A delete that stops part-way, as when a music program holds one of the files open.
TreeRemover failing_part_way(const std::filesystem::path& victim) {
    // Captures the path by value, because the remover is called after the argument's lifetime may
    // have ended.
    return [victim](const std::filesystem::path& path) -> std::expected<void, std::string> {
        if (path != victim)
            return platform::remove_tree(path);
        // Deletes two of the old bundle's four files and then reports failure. What is left at the
        // path is incomplete, so a whole bundle afterwards can only have come from a backup.
        std::filesystem::remove(path / "Contents" / "Resources" / "presets" / "a.preset");
        std::filesystem::remove(path / "Contents" / "x86_64-win" / "QivZelt.vst3");
        return std::unexpected("Access is denied.");
    };
}

TEST_F(Vst3Install, ADeleteThatStopsPartWayKeepsTheUsersBundlesWhole) {
    const auto target = user_folder() / "QivZelt.vst3";
    const auto former = user_folder() / "TirnZelt.vst3";
    // In the third case the bundle at the target is already moved aside when the delete of the
    // former one fails, so both have to come back.
    const struct {
        const char* name;
        bool target_installed;
        bool former_installed;
        std::filesystem::path victim;
    } cases[] = {
        {"the bundle at the target", true, false, target},
        {"a bundle of a former name", false, true, former},
        {"the former bundle after the target was moved", true, true, former},
    };
    // Each round starts by clearing the VST3 folder and the cache. A failed round leaves its
    // backup in staging, and without the clearing the next round's last check would pass on that
    // leftover.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)platform::remove_tree(user_folder());
        (void)platform::remove_tree(m_dirs.cache);
        if (c.target_installed)
            make_bundle(target, kOldBundle);
        if (c.former_installed)
            make_bundle(former, kOldBundle);
        // In the third case `current` names the former bundle, so the one at the target is
        // replaced only thanks to `replacing`.
        const auto result = install(kNewArchive, {.current = c.former_installed ? former : target,
                                                  .replacing = true, .remove_tree = failing_part_way(c.victim)});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "couldn't replace " + platform::path_display(c.victim) +
                                      " (Access is denied.). Is a DAW using it?");
        // An empty map for a bundle that wasn't there before also proves that no part of the new
        // one stayed behind.
        EXPECT_EQ(files_below(target), c.target_installed ? kOldBundle : Files{});
        EXPECT_EQ(files_below(former), c.former_installed ? kOldBundle : Files{});
        // The backup was the only complete copy while the delete was stuck: it stays.
        EXPECT_FALSE(staging_is_empty());
    }
}

TEST_F(Vst3Install, AFailedCopyOfTheNewBundleRestoresThePreviousOne) {
    const auto target = user_folder() / "QivZelt.vst3";
    make_bundle(target, kOldBundle);
    // Something takes the bundle's place right after the old one was moved aside.
    const TreeRemover remove_then_block = [&](const std::filesystem::path& path) -> std::expected<void, std::string> {
        // The delete itself succeeds. The file written afterwards has the bundle's name, so the
        // new bundle's folder can't be created there.
        auto removed = platform::remove_tree(path);
        testing::write_test_file(path, "in the way");
        return removed;
    };
    const auto result = install(kNewArchive, {.current = target, .remove_tree = remove_then_block});
    ASSERT_FALSE(result);
    const std::string prefix = "couldn't create " + platform::path_display(target) + " (";
    EXPECT_EQ(result.error().substr(0, prefix.size()), prefix);
    // The blocking file has to be gone as well, since the old bundle's folder can't exist under
    // the same name next to it.
    EXPECT_EQ(files_below(target), kOldBundle);
    // Here the old bundle was restored, so its backup is no longer needed. After a stuck delete,
    // in the test above, it is kept.
    EXPECT_TRUE(staging_is_empty());
}

// Wine shows the fixtures' links (made on the build host) as plain folders.
bool shows_as_link(const std::filesystem::path& path) {
    const auto attributes = platform::read_entry_attributes(path);
    // A path whose attributes can't be read counts as no link, which makes the tests below skip
    // and not fail.
    return attributes && attributes->is_reparse_point();
}

TEST_F(Vst3Install, ALinkInTheInstalledBundleEndsTheInstallAndLeavesItInPlace) {
    MAROVELA_REQUIRE_LINK_FIXTURES(links);
    const struct {
        const char* name;
        std::filesystem::path current;
    } cases[] = {
        {"a link inside the bundle", links / "vst3" / "inner" / "QivZelt.vst3"},
        {"the bundle's name is a link", links / "vst3" / "outer" / "QivZelt.vst3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the `name` pointers works because `c` refers to an element of this very array.
        // The first case looks at the link inside the bundle, the second at the bundle's own path.
        // A skip ends the whole test, including the check after the loop.
        if (!shows_as_link(c.name == cases[0].name ? c.current / "Contents" / "linked.txt" : c.current))
            GTEST_SKIP() << "this system shows these links as plain folders";
        // The fixture's folder is passed as the chosen folder and not as `current`, so the engine
        // meets the bundle with the link at its target, with consent to replace it.
        const auto result = install(kNewArchive, {.custom = c.current.parent_path(), .replacing = true});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "The plugin archive contains a link.");
        EXPECT_TRUE(platform::read_entry_attributes(c.current));
        EXPECT_TRUE(staging_is_empty());
    }
    EXPECT_EQ(testing::read_test_file(links / "vst3" / "inner" / "QivZelt.vst3" / "Contents" / "plugin.bin"), "mine\n");
}

TEST_F(Vst3Install, UninstallRemovesOnlyTheAppsBundle) {
    // The former name is used on purpose: removal has to accept it as the app's bundle just as it
    // does the current one.
    const auto bundle = user_folder() / "TirnZelt.vst3";
    make_bundle(bundle, kOldBundle);
    ASSERT_TRUE(uninstall_vst3(vst3_zelt(), bundle));
    EXPECT_FALSE(std::filesystem::exists(bundle));

    const auto other = user_folder() / "Other.vst3";
    make_bundle(other, kOldBundle);
    const auto file = user_folder() / "QivZelt.vst3";
    testing::write_test_file(file, "a file");
    // One path has a foreign name, the other the right name but is a file. Both get the same
    // refusal and keep their content.
    for (const auto& path : {other, file}) {
        const auto result = uninstall_vst3(vst3_zelt(), path);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), platform::path_display(path) + " isn't QIV Zelt's plugin folder, so it was left alone");
    }
    EXPECT_EQ(files_below(other), kOldBundle);
    EXPECT_EQ(testing::read_test_file(file), "a file");
}

TEST_F(Vst3Install, UninstallLeavesABundleNameThatIsALinkAlone) {
    MAROVELA_REQUIRE_LINK_FIXTURES(links);
    const auto link = links / "vst3" / "outer" / "QivZelt.vst3";
    if (!shows_as_link(link)) GTEST_SKIP() << "this system shows these links as plain folders";
    // The name matches the catalogue, so only the check for a link can lead to this refusal.
    const auto result = uninstall_vst3(vst3_zelt(), link);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), platform::path_display(link) + " isn't QIV Zelt's plugin folder, so it was left alone");
    EXPECT_TRUE(platform::read_entry_attributes(link));
}

TEST_F(Vst3Install, TheLookupTakesTheCommonFolderFirstAndNamesInOrder) {
    EXPECT_FALSE(find_vst3_bundle(vst3_zelt()));
    make_bundle(user_folder() / "QivZelt.vst3", {{"Contents/Resources/moduleinfo.json", R"({"Version":"3.1.0"})"}});
    // The folder counts before the name: a former name in the common folder wins over the current
    // name in the user folder, even though the user's bundle has the higher version, 3.1.0 against
    // 1.0.
    make_bundle(common_folder() / "TirnZelt.vst3", {{"Contents/Resources/moduleinfo.json", R"({"Version":"1.0"})"}});
    auto found = find_vst3_bundle(vst3_zelt());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, common_folder() / "TirnZelt.vst3");
    EXPECT_EQ(found->version, parse_version_lenient("1.0"));

    // Within one folder the current name wins over the former. This bundle has no moduleinfo.json,
    // so it is still found, but without a version.
    make_bundle(common_folder() / "QivZelt.vst3", {{"Contents/plugin.bin", "x"}});
    found = find_vst3_bundle(vst3_zelt());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, common_folder() / "QivZelt.vst3");
    EXPECT_EQ(found->version, std::nullopt);
    // Bundles are present in both folders at this point, so the empty result comes from the app
    // having no plug-in.
    EXPECT_FALSE(find_vst3_bundle(*catalogue_entry_for("marovela-piano")));
}

TEST_F(Vst3Install, TheBundleVersionComesFromASmallModuleInfo) {
    // Padded with spaces below, which are valid after a JSON value, so only the size decides. The
    // text has 20 characters, so 1,048,556 spaces fill exactly 1 MiB, which is still read; one
    // more is too many.
    const std::string exact = R"({"Version": "1.2.3"})";
    // The outer object counts as one level: with 63 nested arrays the depth is 64 and accepted,
    // with 64 arrays it is 65 and refused, even though the version itself could be read.
    const struct {
        const char* name;
        std::optional<std::string> content;
        std::optional<Version> expected;
    } cases[] = {
        {"exactly 1 MiB", exact + std::string(kModuleInfoLimit - exact.size(), ' '), parse_version_lenient("1.2.3")},
        {"one byte more", exact + std::string(kModuleInfoLimit - exact.size() + 1, ' '), std::nullopt},
        {"a number", R"({"Version": 2})", std::nullopt},
        {"no version", R"({"Name": "QivZelt"})", std::nullopt},
        {"not an object", R"(["1.2.3"])", std::nullopt},
        {"not JSON", "Version=1.2.3", std::nullopt},
        {"64 levels deep", R"({"Version": "1.2.3", "x": )" + testing::nested_arrays(63) + "}", parse_version_lenient("1.2.3")},
        {"65 levels deep", R"({"Version": "1.2.3", "x": )" + testing::nested_arrays(64) + "}", std::nullopt},
        {"a repeated member keeps its last value", R"({"Version": "1.0.0", "Version": "1.2.3"})", parse_version_lenient("1.2.3")},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bundle = m_scratch / "QivZelt.vst3";
        (void)platform::remove_tree(bundle);
        // The bundle folder exists even when a case has no content, so "missing" tests a bundle
        // without its file and not a missing bundle.
        std::filesystem::create_directories(bundle);
        if (c.content)
            testing::write_test_file(bundle / "Contents" / "Resources" / "moduleinfo.json", *c.content);
        EXPECT_EQ(vst3_bundle_version(bundle), c.expected);
    }
}

TEST_F(Vst3Install, TheFoldersComeFromTheEnvironment) {
    // The order is part of the result: the common folder comes first, and the lookup of installed
    // bundles relies on it.
    EXPECT_EQ(vst3_folders(), (std::vector<std::filesystem::path>{common_folder(), user_folder()}));
    // With the first variable gone, CommonProgramFiles takes over as the base of the common
    // folder.
    platform::set_environment_variable("CommonProgramW6432", std::nullopt);
    platform::set_environment_variable("CommonProgramFiles", platform::path_display(m_scratch / "Files"));
    EXPECT_EQ(common_vst3_folder(), m_scratch / "Files" / "VST3");
    platform::set_environment_variable("CommonProgramFiles", std::nullopt);
    platform::set_environment_variable("LOCALAPPDATA", std::nullopt);
    // A folder without its variable is dropped from the list and doesn't appear as an empty or
    // relative path.
    EXPECT_EQ(common_vst3_folder(), std::nullopt);
    EXPECT_TRUE(vst3_folders().empty());
}

}  // namespace
}  // namespace marovela
