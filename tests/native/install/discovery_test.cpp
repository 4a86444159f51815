// Discovery of installed copies through the Uninstall registry, App Paths, the
// folders the registry names and Program Files: against a memory registry on Linux
// and wine's real registry under Windows (the keys are removed afterwards).
#include "native/install/discovery.hpp"

#include "platform/environment.hpp"
#include "platform/file_entries.hpp"
#include "platform/path_text.hpp"
#include "support/build_paths.hpp"
#include "support/scratch_folder.hpp"
#include "support/test_registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace marovela {
namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryValue;
using platform::RegistryView;

// The former id and name take part in every kind of match below: the id as an App Paths key and as
// a program file name, the name as a publisher, a display name, a folder and a program file name.
constexpr std::string_view kLegacyIds[] = {"old-discovery-probe"};
constexpr std::string_view kLegacyNames[] = {"Old Discovery Probe"};

// A made-up app, so that nothing else in a real registry can match it.
CatalogueEntry probe_entry(bool plugin = false) {
    // Value-initialised, so whatever isn't set here keeps its default. The plug-in name in
    // particular stays unset unless asked for, and that decides whether a bundle is looked up at
    // all.
    CatalogueEntry entry{};
    entry.id = "marovela-discovery-probe";
    entry.name = "Marovela Discovery Probe";
    entry.legacy_ids = kLegacyIds;
    entry.legacy_names = kLegacyNames;
    if (plugin)
        entry.plugin_name = "DiscoveryProbe";
    return entry;
}

// Ends in a backslash so that a key name can be appended directly: "ProbeMaker" gives
// "...\Uninstall\ProbeMaker".
constexpr std::string_view kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The defaults name the 64-bit view of HKLM, which is the place whose entry wins when a key name
// occurs more than once.
RegistryKey uninstall_key(std::string_view name, RegistryRoot root = RegistryRoot::LocalMachine,
                          RegistryView view = RegistryView::Bits64) {
    return {root, std::string(kUninstall) + std::string(name), view};
}

// Takes the id without ".exe", current or former. The program's path belongs in the key's default
// value, so callers write it under the empty value name.
RegistryKey app_paths_key(std::string_view id, RegistryView view = RegistryView::Bits64) {
    return {RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + std::string(id) + ".exe",
            view};
}

// The members' order matters: `program_files` and `sources` are initialised from `registry` and
// `scratch`, so those two must be declared first. The last member of `sources` is left empty, so
// tests that need a bundle finder build sources of their own.
struct Discovery : ::testing::Test {
    testing::TestRegistry registry;
    testing::ScratchFolder scratch;
    std::filesystem::path program_files = scratch / "Program Files";
    DiscoverySources sources{registry, {scratch / "Program Files"}, {}};

    // Without a version, DisplayVersion isn't written at all, which differs from writing an empty
    // or unreadable one. The same key name with another root or view describes a separate entry,
    // which the duplicate test relies on.
    void add_entry(std::string_view key_name, std::string_view publisher, std::string_view display_name,
                   std::optional<std::string_view> version = std::nullopt,
                   RegistryRoot root = RegistryRoot::LocalMachine, RegistryView view = RegistryView::Bits64) {
        const auto key = uninstall_key(key_name, root, view);
        registry.put(key, "Publisher", publisher);
        registry.put(key, "DisplayName", display_name);
        if (version)
            registry.put(key, "DisplayVersion", *version);
    }
    // Two bytes are enough because the location search is tested on whether the file is there, not
    // on whether it could run. Returns the path so that a test can create a file and expect it in
    // one step.
    std::filesystem::path make_file(const std::filesystem::path& path) {
        testing::write_test_file(path, "MZ");
        return path;
    }
    // Keeps the order in which the search returned the entries. A test that isn't about order has
    // to sort the result before comparing.
    std::vector<std::string> found_keys() {
        std::vector<std::string> keys;
        for (const auto& entry : find_uninstall_entry(probe_entry(), sources))
            keys.push_back(entry.key_name);
        return keys;
    }
};

// Both texts must match exactly. The publisher may be either vendor name, the app's name or its
// former name. A difference in case, one trailing space or a foreign publisher is enough to drop
// an entry, even when the other text is right. No entry has a version here, so the keys are sorted
// rather than relying on the search's order.
TEST_F(Discovery, MatchesPublisherAndDisplayNameByteForByte) {
    add_entry("ProbeVendorFormer", "QIV Instruments", "Old Discovery Probe");
    add_entry("ProbeMaker", "Marovela", "Marovela Discovery Probe");
    add_entry("ProbeOwnName", "Marovela Discovery Probe", "Marovela Discovery Probe");
    add_entry("ProbeFormerPublisher", "Old Discovery Probe", "Old Discovery Probe");
    add_entry("ProbePublisherCase", "marovela", "Marovela Discovery Probe");
    add_entry("ProbeNameCase", "Marovela", "marovela discovery probe");
    add_entry("ProbeTrailingSpace", "Marovela", "Marovela Discovery Probe ");
    add_entry("ProbeOtherMaker", "Someone Else", "Marovela Discovery Probe");
    auto keys = found_keys();
    std::ranges::sort(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"ProbeFormerPublisher", "ProbeMaker", "ProbeOwnName", "ProbeVendorFormer"}));
}

// Duplicates are dropped before versions are compared: "ProbeTwice" is reported as 1.0.0 from the
// first place searched, although 3.0.0 exists further on. It still precedes "ProbeUser" because
// 1.0.0 is higher than 0.5.0.
TEST_F(Discovery, TakesEachKeyNameOnceAcrossViewsAndRoots) {
    add_entry("ProbeTwice", "Marovela", "Marovela Discovery Probe", "1.0.0");
    // Windows keeps separate 32-bit and 64-bit copies of HKLM\SOFTWARE, so this is a second key.
    // HKCU\Software is shared between the two, hence the native view for the user entries below.
    add_entry("ProbeTwice", "Marovela", "Marovela Discovery Probe", "2.0.0", RegistryRoot::LocalMachine,
              RegistryView::Bits32);
    add_entry("ProbeTwice", "Marovela", "Marovela Discovery Probe", "3.0.0", RegistryRoot::CurrentUser,
              RegistryView::Native);
    add_entry("ProbeUser", "Marovela", "Marovela Discovery Probe", "0.5.0", RegistryRoot::CurrentUser,
              RegistryView::Native);
    const auto entries = find_uninstall_entry(probe_entry(), sources);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key_name, "ProbeTwice");
    EXPECT_EQ(entries[0].version, parse_version_lenient("1.0.0"));  // the first found: HKLM's 64-bit view
    EXPECT_EQ(entries[1].key_name, "ProbeUser");
}

// Expected order: B has no version and E's text can't be parsed, so both count as unversioned and
// lead. Then come D (3.0.0, its "v" and build part tolerated), F (beta.10), C (beta.2) and A
// (2.0.0). A release ranks above its pre-releases, and pre-release numbers compare as numbers: as
// text, "beta.2" would come before "beta.10" here.
TEST_F(Discovery, SortsEntriesWithoutVersionFirstThenHighestVersion) {
    // HKCU keeps the order of the test's own writes stable on every registry.
    const auto user = [&](std::string_view key, std::optional<std::string_view> version) {
        add_entry(key, "Marovela", "Marovela Discovery Probe", version, RegistryRoot::CurrentUser, RegistryView::Native);
    };
    add_entry("ProbeA", "Marovela", "Marovela Discovery Probe", "2.0.0");
    add_entry("ProbeB", "Marovela", "Marovela Discovery Probe");
    user("ProbeC", "3.0.0-beta.2");
    user("ProbeD", "v3.0.0+build.7");
    user("ProbeE", "not a version");
    user("ProbeF", "3.0.0-beta.10");
    EXPECT_EQ(found_keys(), (std::vector<std::string>{"ProbeB", "ProbeE", "ProbeD", "ProbeF", "ProbeC", "ProbeA"}));
}

TEST_F(Discovery, ReadsTheUninstallCommandAsTheRegistryDescribesIt) {
    struct Case {
        const char* key;
        // A raw registry value rather than a number, so that a case can store the flag under an
        // unusual or wrong type.
        std::optional<RegistryValue> windows_installer;
        // For both commands, null means the value is never written, while a blank text is written
        // as it stands. The two lead to different results.
        std::optional<std::string> quiet;
        std::optional<std::string> plain;
        std::optional<std::string> expected;
    };
    // A non-zero WindowsInstaller number, in either byte order, means no command, even if a quiet
    // one exists. The text "1" isn't a number and is ignored. Otherwise the quiet command wins
    // over the plain one. A quiet command that is present but blank gives no command and does not
    // fall back to the plain one.
    const Case cases[] = {
        {"ProbeMsi", RegistryValue::dword(1), "quiet.exe /S", "plain.exe", std::nullopt},
        {"ProbeMsiBigEndian", RegistryValue{platform::RegistryType::DwordBigEndian, {0, 0, 0, 1}}, std::nullopt,
         "plain.exe", std::nullopt},
        {"ProbeMsiAsText", RegistryValue::string("1"), std::nullopt, "plain.exe", "plain.exe"},
        {"ProbeNotMsi", RegistryValue::dword(0), "\"C:\\p\\un.exe\" /S", "plain.exe", "\"C:\\p\\un.exe\" /S"},
        {"ProbeBlankQuiet", std::nullopt, "  ", "plain.exe", std::nullopt},
        {"ProbePlainOnly", std::nullopt, std::nullopt, "plain.exe", "plain.exe"},
        {"ProbeBlankPlain", std::nullopt, std::nullopt, "\t", std::nullopt},
    };
    // All entries are written before the single search, so every case also has to hold with the
    // others present.
    for (const auto& item : cases) {
        add_entry(item.key, "Marovela", "Marovela Discovery Probe");
        const auto key = uninstall_key(item.key);
        if (item.windows_installer) {
            ASSERT_TRUE(registry.write(key, "WindowsInstaller", *item.windows_installer).has_value());
        }
        if (item.quiet)
            registry.put(key, "QuietUninstallString", *item.quiet);
        if (item.plain)
            registry.put(key, "UninstallString", *item.plain);
    }
    const auto entries = find_uninstall_entry(probe_entry(), sources);
    // Entries without a usable command are still found; only their `uninstall_command` is empty.
    ASSERT_EQ(entries.size(), std::size(cases));
    for (const auto& item : cases) {
        // Looked up by key name because all these entries lack a version, and their order among
        // themselves isn't what is tested.
        const auto found = std::ranges::find(entries, std::string(item.key), &UninstallEntry::key_name);
        ASSERT_NE(found, entries.end()) << item.key;
        EXPECT_EQ(found->uninstall_command, item.expected) << item.key;
    }
}

// A bad display name costs the entry, since it can't be matched; a bad version costs only the
// version. Neither may stop the search from reaching the good entries. The number 5 is no text,
// and the second name is UTF-16 for "M" followed by half a surrogate pair (0xD800), which has no
// valid UTF-8 form.
TEST_F(Discovery, RefusesBadValuesWithoutFailing) {
    const auto key = uninstall_key("ProbeBadValues");
    registry.put(key, "Publisher", "Marovela");
    ASSERT_TRUE(registry.write(key, "DisplayName", RegistryValue::dword(5)).has_value());
    const auto lossy = uninstall_key("ProbeLossyName");
    registry.put(lossy, "Publisher", "Marovela");
    ASSERT_TRUE(registry.write(lossy, "DisplayName",
                               RegistryValue{platform::RegistryType::String, {'M', 0, 0x00, 0xd8, 0, 0}})
                    .has_value());
    // Far too long for a version number, so the entry is kept and counts as unversioned.
    add_entry("ProbeLongVersion", "Marovela", "Marovela Discovery Probe", std::string(40000, '9'));
    // A multi-string value holding one string is accepted as a display name.
    const auto multi = uninstall_key("ProbeMultiName");
    registry.put(multi, "Publisher", "Marovela");
    const std::u16string text = u"Marovela Discovery Probe";
    RegistryValue name{platform::RegistryType::MultiString, {}};
    for (const char16_t unit : text) {
        // Registry text is UTF-16 with the low byte first: "M" (0x004D) is stored as 4D 00.
        name.data.push_back(static_cast<std::uint8_t>(unit));
        name.data.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    // Two zero units: the first ends the string, the second ends the list.
    name.data.insert(name.data.end(), {0, 0, 0, 0});
    ASSERT_TRUE(registry.write(multi, "DisplayName", name).has_value());

    const auto entries = find_uninstall_entry(probe_entry(), sources);
    ASSERT_EQ(entries.size(), 2u);
    auto keys = std::vector<std::string>{entries[0].key_name, entries[1].key_name};
    std::ranges::sort(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"ProbeLongVersion", "ProbeMultiName"}));
    EXPECT_EQ(entries[0].version, std::nullopt);
    EXPECT_EQ(entries[1].version, std::nullopt);
}

// One location case: a registry and folders of its own, and the entry "ProbeLocate".
struct Place {
    // Each case gets its own registry and folder, so every case can use the same entry key and the
    // same folder names without seeing what another one left.
    testing::TestRegistry registry;
    testing::ScratchFolder scratch;
    std::filesystem::path install_folder() const { return scratch / "Installed"; }
    std::filesystem::path program_files() const { return scratch / "Program Files"; }
    RegistryKey entry_key() const { return uninstall_key("ProbeLocate"); }
    // Returns the path it wrote, so that a case can create the expected program and return it in
    // one expression.
    std::filesystem::path file(const std::filesystem::path& path) const {
        testing::write_test_file(path, "MZ");
        return path;
    }
    void install_location(std::string_view text) { registry.put(entry_key(), "InstallLocation", text); }
};

TEST(DiscoveryLocation, FindsTheProgramFileByTheRulesOrder) {
    using Expected = std::optional<std::filesystem::path>;
    struct Case {
        const char* what;
        // Sets up the place and returns the expected answer together, because the paths lie in a
        // scratch folder that doesn't exist until the case runs.
        std::function<Expected(Place&)> arrange;  // returns the location expected
    };
    // The very file that the relative texts in the last case would reach if they were resolved
    // against the current folder.
    const std::filesystem::path in_current_folder = std::filesystem::current_path() / "old-discovery-probe.exe";
    const Case cases[] = {
        {"App Paths (quoted, a former id, 32-bit view) wins over the install folder",
         [](Place& p) -> Expected {
             // A valid program in the install folder, which would be the answer if App Paths
             // weren't asked first.
             p.file(p.install_folder() / "marovela-discovery-probe.exe");
             p.install_location(platform::path_display(p.install_folder()));
             const auto program = p.file(p.scratch / "elsewhere" / "probe.exe");
             // The path is stored with quotes around it and expected back without them. The key
             // exists only under the former id and only in the 32-bit view, so both have to be
             // tried.
             p.registry.put(app_paths_key("old-discovery-probe", RegistryView::Bits32), "",
                            "\"" + platform::path_display(program) + "\"");
             return program;
         }},
        {"the install folder before Program Files, the former id before the name",
         [](Place& p) -> Expected {
             // Three candidates compete. Program Files holds the current id, the best file name,
             // yet loses because the folder is decided first. Within the install folder the former
             // id then beats the current name.
             p.file(p.install_folder() / "Marovela Discovery Probe.exe");
             p.file(p.program_files() / "Marovela Discovery Probe" / "marovela-discovery-probe.exe");
             p.install_location(platform::path_display(p.install_folder()));
             return p.file(p.install_folder() / "old-discovery-probe.exe");
         }},
        {"InstallDir when InstallLocation is empty",
         [](Place& p) -> Expected {
             // An empty InstallLocation counts as missing, so the search goes on to InstallDir
             // under the app's own key, here in the 32-bit view.
             p.install_location("");
             p.registry.put({RegistryRoot::LocalMachine, "SOFTWARE\\Marovela Discovery Probe", RegistryView::Bits32},
                            "InstallDir", platform::path_display(p.install_folder()));
             return p.file(p.install_folder() / "Old Discovery Probe.exe");
         }},
        {"a vanished App Paths file falls through to the vendor folder",
         [](Place& p) -> Expected {
             // The App Paths text is well formed but its file was never created, so it must not be
             // reported. The answer lies two folders down in Program Files, under a vendor name
             // and then the app's former name.
             p.registry.put(app_paths_key("marovela-discovery-probe"), "",
                            platform::path_display(p.scratch / "gone" / "probe.exe"));
             return p.file(p.program_files() / "QIV Instruments" / "Old Discovery Probe" / "marovela-discovery-probe.exe");
         }},
        {"a folder holding no candidate is never the location",
         [](Place& p) -> Expected {
             // The install folder exists and isn't empty, but without a matching program there is
             // no location; the folder itself is not a substitute.
             p.file(p.install_folder() / "readme.txt");
             p.install_location(platform::path_display(p.install_folder()));
             return std::nullopt;
         }},
        {"folders named like a program, or App Paths naming a folder, don't count",
         [](Place& p) -> Expected {
             // Everything named here exists, so a check for mere existence would accept it. A
             // location has to be a file.
             std::filesystem::create_directories(p.install_folder() / "marovela-discovery-probe.exe");
             std::filesystem::create_directories(p.program_files() / "Marovela Discovery Probe" / "Old Discovery Probe.exe");
             p.install_location(platform::path_display(p.install_folder()));
             p.registry.put(app_paths_key("marovela-discovery-probe"), "", platform::path_display(p.install_folder()));
             return std::nullopt;
         }},
        {"relative and unexpanded texts are passed over, not looked up in the current folder",
         [&](Place& p) -> Expected {
             // Variables in the text aren't expanded, so this isn't an absolute path and is passed
             // over.
             p.install_location("%ProgramFiles%\\Probe");
             // "." would mean the current folder, which holds a matching program once the file
             // below is written. Picking that up would report whatever happens to lie where the
             // process was started.
             p.registry.put({RegistryRoot::LocalMachine, "SOFTWARE\\Marovela Discovery Probe", RegistryView::Bits64},
                            "InstallDir", ".");
             p.registry.put(app_paths_key("marovela-discovery-probe"), "", "old-discovery-probe.exe");
             p.file(in_current_folder);
             return p.file(p.program_files() / "Marovela Discovery Probe" / "Marovela Discovery Probe.exe");
         }},
    };
    for (const auto& item : cases) {
        Place place;
        // The entry has to match before its location is looked at, so these two values are the
        // same for all cases.
        place.registry.put(place.entry_key(), "Publisher", "Marovela");
        place.registry.put(place.entry_key(), "DisplayName", "Marovela Discovery Probe");
        const Expected expected = item.arrange(place);
        const auto entries = find_uninstall_entry(probe_entry(), {place.registry, {place.program_files()}, {}});
        ASSERT_EQ(entries.size(), 1u) << item.what;
        EXPECT_EQ(entries[0].location, expected) << item.what;
        // This file lies outside the scratch folder, so it is removed by hand. For the cases that
        // didn't create it, the call does nothing.
        std::filesystem::remove(in_current_folder);
    }
}

// The steps build on each other: entries and files added for one expectation stay for the next, so
// their order can't be changed freely.
TEST_F(Discovery, ReportsTheFirstEntryAndPrefersThePluginBundle) {
    const auto bundle_path = scratch / "VST3" / "DiscoveryProbe.vst3";
    const FoundBundle bundle{bundle_path, parse_version_lenient("1.5.0")};
    int lookups = 0;
    const BundleFinder finder = [&](const CatalogueEntry& entry) -> std::optional<FoundBundle> {
        // Counts the calls, to show that a plain app doesn't trigger a bundle lookup even when a
        // finder is supplied.
        ++lookups;
        EXPECT_EQ(entry.id, "marovela-discovery-probe");
        return bundle;
    };

    // Neither an entry nor a bundle lookup: nothing; a plain app never asks for a bundle.
    EXPECT_EQ(find_system_install(probe_entry(/*plugin=*/true), sources), std::nullopt);
    EXPECT_EQ(find_system_install(probe_entry(), {registry, {program_files}, finder}), std::nullopt);
    EXPECT_EQ(lookups, 0);

    // A bundle alone.
    EXPECT_EQ(find_system_install(probe_entry(/*plugin=*/true), {registry, {program_files}, finder}),
              (DetectedInstall{platform::path_display(bundle_path), std::nullopt, bundle.version, InstallOrigin::Vst3Folder}));

    // An entry whose program isn't found: the app's name stands for the location.
    add_entry("ProbeVersioned", "Marovela", "Marovela Discovery Probe", "2.0.0");
    // The location is never left blank: with no program file on disk yet, the display text falls
    // back to the app's name.
    EXPECT_EQ(find_system_install(probe_entry(), sources),
              (DetectedInstall{"Marovela Discovery Probe", "ProbeVersioned", parse_version_lenient("2.0.0"),
                               InstallOrigin::WindowsInstaller}));

    // The entry without a version sorts first and is the one reported; its program is found.
    add_entry("ProbeUnversioned", "Marovela", "Marovela Discovery Probe");
    // From here on a program can be found. The version stays empty all the same: it isn't borrowed
    // from the other entry's 2.0.0.
    const auto program = make_file(program_files / "Marovela Discovery Probe" / "marovela-discovery-probe.exe");
    EXPECT_EQ(find_system_install(probe_entry(), sources),
              (DetectedInstall{platform::path_display(program), "ProbeUnversioned", std::nullopt,
                               InstallOrigin::WindowsInstaller}));

    // A plug-in: the bundle is the location, and its version fills in the missing one.
    EXPECT_EQ(find_system_install(probe_entry(/*plugin=*/true), {registry, {program_files}, finder}),
              (DetectedInstall{platform::path_display(bundle_path), "ProbeUnversioned", bundle.version,
                               InstallOrigin::WindowsInstaller}));
}

// The bundle's version only fills a gap. Here the entry says 2.0.0 and the bundle 1.0.0: the
// entry's version is reported, while the location still comes from the bundle.
TEST_F(Discovery, KeepsTheEntrysVersionOverTheBundles) {
    add_entry("ProbeVersioned", "Marovela", "Marovela Discovery Probe", "2.0.0");
    const BundleFinder finder = [&](const CatalogueEntry&) -> std::optional<FoundBundle> {
        return FoundBundle{scratch / "DiscoveryProbe.vst3", parse_version_lenient("1.0.0")};
    };
    const auto found = find_system_install(probe_entry(/*plugin=*/true), {registry, {program_files}, finder});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->version, parse_version_lenient("2.0.0"));
    EXPECT_EQ(found->location, platform::path_display(scratch / "DiscoveryProbe.vst3"));
}

// An unset variable is skipped, and a folder named twice is returned twice, so callers can't count
// on distinct folders.
TEST(ProgramFilesFolders, ReadsTheThreeVariablesInOrder) {
    const char* names[] = {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"};
    // Null records that a variable was unset, and writing null back unsets it again.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        saved[i] = platform::environment_variable(names[i]);
    testing::ScratchFolder scratch;
    platform::set_environment_variable("ProgramW6432", platform::path_display(scratch / "a"));
    platform::set_environment_variable("ProgramFiles", std::nullopt);
    platform::set_environment_variable("ProgramFiles(x86)", platform::path_display(scratch / "a"));
    const auto folders = program_files_folders();
    // Restored before the comparison, because the environment belongs to the whole process and
    // later tests read it too.
    for (int i = 0; i < 3; ++i)
        platform::set_environment_variable(names[i], saved[i]);
    EXPECT_EQ(folders, (std::vector<std::filesystem::path>{scratch / "a", scratch / "a"}));
}

TEST(ReadExeProductVersion, ReadsTheVersionResourceOfTheFile) {
    const std::string folder = testing::built_fixtures_folder();
    struct Case {
        const char* file;
        std::optional<Version> expected;
    };
    // A program without version information and a file that doesn't exist give the same empty
    // result, so a caller can't tell them apart by it.
    const Case cases[] = {
        {"translated.exe", parse_version_lenient("3.4.5-beta.1")},
        {"fallback.exe", parse_version_lenient("2.0.1")},
        {"plain.exe", std::nullopt},
        {"missing.exe", std::nullopt},
    };
    for (const auto& item : cases)
        EXPECT_EQ(read_exe_product_version(*platform::path_from_utf8(folder + "/" + item.file)), item.expected)
            << item.file;
}

// The portable install records its paths in the form the system resolves them to
// ("\\?\C:\..." on Windows); the version check reads the program by that path.
TEST(ReadExeProductVersion, ReadsAProgramByItsResolvedPathAndNoFolder) {
    const auto folder = platform::resolve_final_path(*platform::path_from_utf8(testing::built_fixtures_folder()));
    // Stops the test before the result is dereferenced below.
    ASSERT_TRUE(folder);
    // Joined with the path operator, not with a "/" in text as above: Windows doesn't convert
    // forward slashes in paths that start with "\\?\".
    EXPECT_EQ(read_exe_product_version(*folder / "translated.exe"), parse_version_lenient("3.4.5-beta.1"));
    // A folder gives no version rather than an error, just as a missing file does.
    EXPECT_EQ(read_exe_product_version(*folder), std::nullopt);
}

// The second argument is the name without ".exe". The whole file name has to equal it plus the
// extension, so a longer name, a further extension, a cut-off one or a missing one all fail, and
// so does ".exe" with nothing before it.
TEST(IsExeNamed, ComparesTheWholeNameIgnoringAsciiCase) {
    struct Case {
        std::string_view file_name;
        bool expected;
    };
    const Case cases[] = {
        {"Marovela Piano.exe", true}, {"MAROVELA PIANO.EXE", true}, {"marovela piano.Exe", true},
        {"Marovela Piano.exe.bak", false}, {"Marovela Piano.ex", false}, {"Marovela Pianos.exe", false},
        {"Marovela Piano", false}, {".exe", false},
    };
    for (const auto& item : cases)
        EXPECT_EQ(is_exe_named(item.file_name, "Marovela Piano"), item.expected) << item.file_name;
}

}  // namespace
}  // namespace marovela
