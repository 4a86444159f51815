// installed.json: its exact layout, its reading rules, loading and recording.
#include "native/model/installed.hpp"

#include "platform/path_text.hpp"
#include "support/log_capture.hpp"
#include "support/nested_json.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using testing::read_test_file;
using testing::ScratchFolder;
using testing::write_test_file;

// Sample record whose paths contain backslashes and double quotes, so tests that write it exercise
// JSON escaping along with the layout.
Record installed_piano_record() {
    Record record;
    record.version = "2.1.0";
    record.kind = PackageKind::PortableZip;
    record.path = *platform::path_from_utf8("C:\\Apps\\Piano \"Pro\"\\piano.exe");
    record.installed_at = 1767225600;
    // The "\t" in the second path is an escape: the name holds a real tab followed by "here.dll".
    // It has to come out as a backslash and a "t" in the JSON text.
    record.files = {*platform::path_from_utf8("C:\\Apps\\Piano \"Pro\"\\piano.exe"),
                    *platform::path_from_utf8("C:\\Apps\\Piano \"Pro\"\\tab\there.dll")};
    record.needs_root = false;
    return record;
}

// Compares the complete text, so a change in field order, indent, escaping or line breaks fails
// here. The two records differ on purpose: one has a filled file list and one an empty list, which
// must be written as [] on one line.
TEST(InstalledFile, IsWrittenInFieldOrderWithTwoBlankIndentAndNoFinalLineBreak) {
    InstalledApps apps;
    apps["marovela-piano"] = installed_piano_record();
    Record plugin;
    plugin.version = "1.0.0-beta.2";
    plugin.kind = PackageKind::Vst3Zip;
    plugin.path = "/plug";
    // A negative time must be written with its sign, neither clamped to zero nor refused.
    plugin.installed_at = -5;
    plugin.needs_root = true;
    // Added second but expected first in the text: records are written in id order, not in the
    // order they were added.
    apps["inkwell"] = plugin;
    const std::string expected =
        "{\n"
        "  \"apps\": {\n"
        "    \"inkwell\": {\n"
        "      \"version\": \"1.0.0-beta.2\",\n"
        "      \"kind\": \"Vst3Zip\",\n"
        "      \"path\": \"/plug\",\n"
        "      \"installed_at\": -5,\n"
        "      \"files\": [],\n"
        "      \"needs_root\": true\n"
        "    },\n"
        "    \"marovela-piano\": {\n"
        "      \"version\": \"2.1.0\",\n"
        "      \"kind\": \"PortableZip\",\n"
        "      \"path\": \"C:\\\\Apps\\\\Piano \\\"Pro\\\"\\\\piano.exe\",\n"
        "      \"installed_at\": 1767225600,\n"
        "      \"files\": [\n"
        "        \"C:\\\\Apps\\\\Piano \\\"Pro\\\"\\\\piano.exe\",\n"
        "        \"C:\\\\Apps\\\\Piano \\\"Pro\\\"\\\\tab\\there.dll\"\n"
        "      ],\n"
        "      \"needs_root\": false\n"
        "    }\n"
        "  }\n"
        "}";
    EXPECT_EQ(serialize_installed(apps).value(), expected);
    // With no records the "apps" member is still written, as an empty object on one line. A reader
    // needs it, since a document without "apps" is refused.
    EXPECT_EQ(serialize_installed({}).value(), "{\n  \"apps\": {}\n}");
}

TEST(InstalledFile, ControlCharactersAreEscapedAndOtherCharactersWrittenAsThemselves) {
    InstalledApps apps;
    apps["a"] = Record{"1\x1f", PackageKind::Setup,
                       *platform::path_from_utf8("C:\\M\xC3\xBAsic\\\xE3\x83\x94\b\f\r\n.exe"), 0, {}, false};
    const std::string text = serialize_installed(apps).value();
    EXPECT_NE(text.find("\"version\": \"1\\u001f\",\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"path\": \"C:\\\\M\xC3\xBAsic\\\\\xE3\x83\x94\\b\\f\\r\\n.exe\",\n"),
              std::string::npos)
        << text;
    // If the text were refused, the empty result would compare unequal to the map, so this checks
    // both that it reads and that nothing was lost.
    EXPECT_EQ(parse_installed(text), apps);
}

TEST(InstalledFile, WhatIsWrittenReadsBackEqual) {
    InstalledApps apps;
    apps["marovela-piano"] = installed_piano_record();
    // Complements the piano record: no files, a zero time and needs_root set, so values that look
    // like defaults or differ from them both make the round trip.
    apps["a"] = Record{"0.1", PackageKind::Msi, "x", 0, {}, true};
    EXPECT_EQ(parse_installed(serialize_installed(apps).value()), apps);
}

// The main path is valid and only an entry in the file list is not, which shows that the list is
// checked too. One bad path fails the save of the entire map instead of being dropped or altered.
TEST(InstalledFile, APathThatIsNotUnicodeFailsTheSaveAndWritesNothing) {
    ScratchFolder scratch;
    InstalledApps apps;
    apps["a"] = Record{"1", PackageKind::Msi, "ok", 0, {testing::invalid_unicode_path("folder")}, false};
    const auto target = scratch / "installed.json";
    const auto saved = save_installed(apps, target);
    // Stops the test here if the save succeeded, because the next line reads the error, which
    // exists only after a failure.
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "path contains invalid UTF-8 characters");
    // The target must not even exist afterwards, so a failed save can't leave an empty or
    // half-written file for the next load to find.
    EXPECT_FALSE(std::filesystem::exists(target));
}

struct ReadCase {
    // Becomes the last part of the generated test's name, so it must be unique in the list and use
    // only ASCII letters, digits and underscores.
    const char* name;
    // A view with its own length, so that a case can carry a NUL byte. The text {"apps":{}} is 11
    // bytes; with a NUL and an "x" it is 13, the length given in that case.
    std::string_view text;
    bool readable;
};

class InstalledReading : public ::testing::TestWithParam<ReadCase> {};

// Checks only whether the text is accepted. One bad record makes the whole result empty; there is
// no partial map holding the good ones.
TEST_P(InstalledReading, AcceptsOrRefusesTheWholeFile) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(parse_installed(c.text).has_value(), c.readable) << c.text;
}

constexpr const char* kGood = R"({"version":"1","kind":"Msi","path":"p","installed_at":1})";

// Cases of note: 9223372036854775808 is one more than a signed 64-bit integer can hold, while the
// negative of it is the smallest that fits. 1e3 is refused although it equals 1000, so the time
// must be written as a plain integer. Kinds match by exact case. An optional member may be absent,
// but if present it must have the right type.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledReading,
    ::testing::Values(
        ReadCase{"empty", "", false}, ReadCase{"white_space", " \n\t ", false},
        ReadCase{"trailing_text", R"({"apps":{}} x)", false},
        ReadCase{"trailing_white_space", "{\"apps\":{}}\r\n ", true},
        // A NUL byte does not end the document: what follows it is trailing text.
        ReadCase{"nul_then_text", std::string_view("{\"apps\":{}}\0x", 13), false},
        ReadCase{"nul_after", std::string_view("{\"apps\":{}}\0", 12), false},
        ReadCase{"no_apps", R"({"other":1})", false}, ReadCase{"apps_not_object", R"({"apps":[]})", false},
        ReadCase{"top_array", R"([{}])", false},
        ReadCase{"minimal_record", R"({"apps":{"a":{"version":"1","kind":"Msi","path":"p","installed_at":1}}})", true},
        ReadCase{"members_any_order_unknown_skipped",
                 R"({"x":[1,{"y":2}],"apps":{"a":{"needs_root":true,"z":null,"installed_at":1,"path":"p","kind":"Setup","version":"1"}}})",
                 true},
        ReadCase{"no_installed_at", R"({"apps":{"a":{"version":"1","kind":"Msi","path":"p"}}})", false},
        ReadCase{"no_version", R"({"apps":{"a":{"kind":"Msi","path":"p","installed_at":1}}})", false},
        ReadCase{"kind_lower_case", R"({"apps":{"a":{"version":"1","kind":"msi","path":"p","installed_at":1}}})", false},
        ReadCase{"kind_unknown", R"({"apps":{"a":{"version":"1","kind":"Exe","path":"p","installed_at":1}}})", false},
        ReadCase{"installed_at_fraction", R"({"apps":{"a":{"version":"1","kind":"Msi","path":"p","installed_at":1.5}}})", false},
        ReadCase{"installed_at_exponent", R"({"apps":{"a":{"version":"1","kind":"Msi","path":"p","installed_at":1e3}}})", false},
        ReadCase{"installed_at_too_large", R"({"apps":{"a":{"version":"1","kind":"Msi","path":"p","installed_at":9223372036854775808}}})", false},
        ReadCase{"installed_at_smallest", R"({"apps":{"a":{"version":"1","kind":"Msi","path":"p","installed_at":-9223372036854775808}}})", true},
        ReadCase{"files_not_strings", R"({"apps":{"a":{"version":"1","kind":"Msi","path":"p","installed_at":1,"files":[1]}}})", false},
        ReadCase{"needs_root_as_number", R"({"apps":{"a":{"version":"1","kind":"Msi","path":"p","installed_at":1,"needs_root":1}}})", false},
        ReadCase{"member_twice_in_record", R"({"apps":{"a":{"version":"1","version":"2","kind":"Msi","path":"p","installed_at":1}}})", false},
        ReadCase{"apps_twice", R"({"apps":{},"apps":{}})", false},
        ReadCase{"invalid_utf8", "{\"apps\":{\"\xFF\":{}}}", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged file may nest without end; reading it must neither exhaust the stack
// nor take time or memory that grows with its depth. No file the launcher writes
// nests deeper than three levels, so anything past 64 is refused whole.
TEST(InstalledFile, DeepNestingIsRefusedWhole) {
    // Leaves three objects open: the document, "apps" and the record "a". The "}}}" added below
    // closes them again.
    const std::string record = R"({"apps":{"a":{"version":"1","kind":"Msi","path":"p","installed_at":1,"x":)";
    // The unknown member "x" opens the fourth level.
    EXPECT_TRUE(parse_installed(record + testing::nested_objects(61) + "}}}").has_value());
    // Three open levels plus 61 make 64, the deepest that is accepted; 62 make 65. Unknown members
    // are skipped, yet their depth still counts.
    EXPECT_FALSE(parse_installed(record + testing::nested_objects(62) + "}}}").has_value());
    EXPECT_FALSE(parse_installed(record + testing::nested_arrays(50'000) + "}}}").has_value());
}

// The same id twice in "apps" is allowed, unlike a member repeated inside a record or "apps"
// itself, which refuses the file. The later record replaces the earlier one as a whole.
TEST(InstalledFile, MissingOptionalMembersTakeTheirDefaultsAndTheLaterIdWins) {
    const auto apps = parse_installed(
        R"({"apps":{"a":{"version":"1","kind":"Msi","path":"first","installed_at":1},)"
        R"("a":{"version":"2","kind":"Deb","path":"second","installed_at":2}}})");
    ASSERT_TRUE(apps);
    // Checked before at(), which would throw if "a" were missing.
    ASSERT_EQ(apps->size(), 1u);
    const Record& record = apps->at("a");
    EXPECT_EQ(record.version, "2");
    EXPECT_EQ(record.kind, PackageKind::Deb);
    EXPECT_EQ(record.path, std::filesystem::path("second"));
    EXPECT_TRUE(record.files.empty());
    EXPECT_FALSE(record.needs_root);
}

// A missing file is an ordinary state, not a fault: loading must neither log nor create the file.
TEST(LoadInstalled, AMissingFileGivesNoRecordsAndCreatesNothing) {
    ScratchFolder scratch;
    testing::LogCapture capture;
    EXPECT_TRUE(load_installed(scratch / "installed.json").empty());
    EXPECT_FALSE(std::filesystem::exists(scratch / "installed.json"));
    EXPECT_TRUE(capture.records().empty());
}

// The parser itself refuses text of nothing but white space, so loading has to treat this case
// separately: no warning and no file kept aside.
TEST(LoadInstalled, AnEmptyFileGivesNoRecordsSilently) {
    ScratchFolder scratch;
    testing::LogCapture capture;
    write_test_file(scratch / "installed.json", "  \n");
    EXPECT_TRUE(load_installed(scratch / "installed.json").empty());
    EXPECT_TRUE(capture.records().empty());
    EXPECT_FALSE(std::filesystem::exists(scratch / "installed.json.unreadable"));
}

TEST(LoadInstalled, AnUnreadableFileIsKeptAsideWithAWarningBeforeAnySaveReplacesIt) {
    ScratchFolder scratch;
    testing::LogCapture capture;
    const auto path = scratch / "installed.json";
    // Well-formed JSON whose only fault is the lower-case kind. A file that breaks the record
    // rules is therefore kept aside just like one that isn't JSON.
    const std::string damaged = R"({"apps":{"a":{"version":"1","kind":"msi","path":"p","installed_at":1}}})";
    write_test_file(path, damaged);
    EXPECT_TRUE(load_installed(path).empty());
    // No save has run yet, so the copy must be made by the load itself, with the contents
    // unchanged. Otherwise the next save would overwrite the user's only copy.
    EXPECT_EQ(read_test_file(scratch / "installed.json.unreadable"), damaged);
    const auto records = capture.records();
    // Exactly one warning is expected, and the check must stop the test on failure because the
    // lines below index the first entry.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, platform::LogLevel::Warn);
    EXPECT_EQ(records[0].target, "marovela_launcher_native::installed");
    EXPECT_EQ(records[0].message, "couldn't read " + platform::path_display(path) +
                                      " (it isn't a readable record file); kept it as " +
                                      platform::path_display(scratch / "installed.json.unreadable") +
                                      " and started without install records");
}

// Both former ids lead to "marovela-piano", so two old records compete for one place. The one
// under "wenda-piano", with the higher installed_at, is expected to remain.
TEST(LoadInstalled, RecordsUnderFormerIdsMoveToTheCurrentId) {
    ScratchFolder scratch;
    const auto path = scratch / "installed.json";
    write_test_file(path, R"({"apps":{
        "wendapiano":{"version":"1.0.0","kind":"Msi","path":"old","installed_at":1},
        "wenda-piano":{"version":"2.0.0","kind":"Msi","path":"older","installed_at":2}}})");
    InstalledApps apps = load_installed(path);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps.at("marovela-piano").version, "2.0.0");

    // Now the current id has a record of its own next to a former one. The former one must be
    // dropped, not merged in or kept as a second entry.
    write_test_file(path, R"({"apps":{
        "marovela-piano":{"version":"3.0.0","kind":"Msi","path":"new","installed_at":3},
        "wenda-piano":{"version":"2.0.0","kind":"Msi","path":"older","installed_at":2}}})");
    apps = load_installed(path);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps.at("marovela-piano").version, "3.0.0") << "the record under the current id wins";
    // Moving ids happens in memory only; loading must not rewrite the file, so the old id is still
    // found in it.
    EXPECT_NE(read_test_file(path).find("wenda-piano"), std::string::npos) << "the file changes only at the next save";
}

TEST(RecordInstall, WritesTheWholeMapInIdOrderAndKeepsTheLatestRecord) {
    ScratchFolder scratch;
    // Neither folder is created by the test, so recording has to work when the data folder isn't
    // there yet.
    const DataDirs dirs{scratch / "data", scratch / "cache"};
    InstalledApps apps;
    Record first = installed_piano_record();
    // Each call updates the caller's map and saves all of it. "trackloom" goes in first so that
    // the order check below can tell id order from the order of adding.
    ASSERT_TRUE(record_install(apps, "trackloom", dirs, first));
    ASSERT_TRUE(record_install(apps, "marovela-piano", dirs, first));
    Record second = first;
    second.version = "2.2.0";
    // Recording under an id already present replaces its record, so version 2.2.0 takes the place
    // of 2.1.0.
    ASSERT_TRUE(record_install(apps, "marovela-piano", dirs, second));
    const std::string text = read_test_file(installed_file_path(dirs));
    EXPECT_LT(text.find("marovela-piano"), text.find("trackloom"));
    const InstalledApps loaded = load_installed(installed_file_path(dirs));
    // The file and the map in memory must agree after the last call, with no further save needed.
    EXPECT_EQ(loaded, apps);
    EXPECT_EQ(loaded.at("marovela-piano").version, "2.2.0");
}

}  // namespace
}  // namespace marovela
