// The window-state store file and the settings kept in it.
#include "launcher/settings_store.hpp"

#include "native/settings/settings_text.hpp"
#include "platform/path_text.hpp"
#include "support/log_capture.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using testing::read_test_file;
using testing::ScratchFolder;
using testing::write_test_file;

// Checks the store as text, as a file and as the holder of the settings. A store maps keys to
// texts: store_settings puts the encoded settings under one key, save writes the map and open
// reads it back. What can't be decoded is kept and not lost, a whole file under another name and a
// settings text under another key. The tests of those failures set up a LogCapture first, since
// they compare what is logged on the way.
TEST(SettingsStoreFile, HoldsTheDefaultSettingsAsThreeLines) {
    // This test never saves, so the path only serves to construct the store.
    SettingsStore store(std::filesystem::path("unused"));
    store_settings(store, Settings{});
    EXPECT_EQ(encode_store(store.entries()),
              "{\r\n"
              "    \"settings\": \"(install_locations:(root:None,per_app:{}),view:Grid,filter:All,sort:Suite,"
              "sort_descending:false,theme:System,language:\\\"auto\\\",close_to_tray:true,"
              "show_on_current_desktop:true,check_every:Hour,auto_update_v2:true,notify:true,prereleases:false,"
              "preferred_kinds:[],dismissed_notices:[],notified:{},last_check:None,hidden:[],launches:{})\",\r\n"
              "}");
    // An empty store has no line breaks between its braces.
    EXPECT_EQ(encode_store({}), "{}");
}

TEST(SettingsStoreFile, EscapesTheSettingsTextASecondTime) {
    Settings settings;
    settings.install_locations.root = "D:\\Music apps";
    const std::string text = encode_settings(settings).value();
    const std::string file = encode_store({{"settings", text}});
    // The folder has one backslash. The settings text doubles it, and the store doubles both
    // again, which makes four; the quotes around the folder gain a backslash in the second step.
    EXPECT_NE(file.find(R"(root:Some(\"D:\\\\Music apps\"))"), std::string::npos) << file;
    EXPECT_EQ(decode_store(file).value().at("settings"), text);
}

TEST(SettingsStoreFile, ReadsEntriesInAnyLayout) {
    // The key "b" stands twice and the later value, 3, wins. The value of "a" holds an escape that
    // reads as a line break.
    const auto entries = decode_store(" {\n\"b\" : \"2\" , \"a\":\"1\\n\",\"b\":\"3\"}\n");
    ASSERT_TRUE(entries) << entries.error();
    EXPECT_EQ(*entries, (std::map<std::string, std::string>{{"a", "1\n"}, {"b", "3"}}));
    // Errors give line and column, both counted from 1: the digit is the sixth character of the
    // first line.
    EXPECT_EQ(decode_store("{\"a\":1}").error(), "1:6: expected a text");
    EXPECT_EQ(decode_store("").error(), "1:1: expected '{'");
}

TEST(SettingsStore, SavesAndReopensEveryEntry) {
    ScratchFolder scratch;
    // Neither folder exists in the fresh scratch folder, so opening has to cope with a missing
    // file and saving has to make the folders.
    const auto file = scratch / "com.wendamarovela.launcher" / "data" / "window-state.txt";
    SettingsStore store = SettingsStore::open(file);
    EXPECT_TRUE(store.entries().empty());
    Settings settings;
    settings.hidden = {"trackloom"};
    settings.last_check = 5;
    store_settings(store, settings);
    store.set("window", "x=1");
    ASSERT_TRUE(store.save());
    SettingsStore reopened = SettingsStore::open(file);
    // All entries are compared, so "window" has to survive beside the settings.
    EXPECT_EQ(reopened.entries(), store.entries());
    EXPECT_EQ(restore_settings(reopened), settings);
}

TEST(SettingsStore, LivesInTheRoamingFolderUnderTheAppIdentifier) {
    const auto path = settings_store_path();
    ASSERT_TRUE(path) << path.error();
    // Only the last three parts of the path are checked, as what lies above them depends on the
    // user and the system.
    EXPECT_EQ(path->filename(), "window-state.txt");
    EXPECT_EQ(path->parent_path().filename(), "data");
    EXPECT_EQ(path->parent_path().parent_path().filename(), "com.wendamarovela.launcher");
}

TEST(SettingsStore, AnUnreadableStoreFileIsKeptAsideAndTheStoreStartsEmpty) {
    ScratchFolder scratch;
    testing::LogCapture capture;
    const auto file = scratch / "window-state.txt";
    // The closing brace is missing. The text has 27 characters, so the error is reported at column
    // 28, just past its end.
    write_test_file(file, "{\"settings\": \"(view:Table)\"");
    SettingsStore store = SettingsStore::open(file);
    EXPECT_TRUE(store.entries().empty());
    // The copy has to match byte for byte, so that nothing of the user's file is lost.
    EXPECT_EQ(read_test_file(scratch / "window-state.txt.unreadable"), "{\"settings\": \"(view:Table)\"");
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, platform::LogLevel::Warn);
    EXPECT_EQ(records[0].message, "couldn't read " + platform::path_display(file) +
                                      " (1:28: expected '}'); kept it as " +
                                      platform::path_display(scratch / "window-state.txt.unreadable") +
                                      " and started from the defaults");
}

TEST(RestoreSettings, AnUndecodableTextIsKeptUnderItsOwnKeyAndSurvivesTheNextSave) {
    ScratchFolder scratch;
    testing::LogCapture capture;
    SettingsStore store(scratch / "window-state.txt");
    // The view can be read but notify wants a boolean, and the 1 stands at column 20. One bad
    // field rejects the whole text, so the view isn't restored either.
    store.set("settings", "(view:Table,notify:1)");
    EXPECT_EQ(restore_settings(store), std::nullopt);
    EXPECT_EQ(store.get("settings.unreadable"), "(view:Table,notify:1)");
    const auto records = capture.records();
    // Two records are expected, and of the Debug one only the level is compared.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, platform::LogLevel::Debug);
    EXPECT_EQ(records[1].level, platform::LogLevel::Warn);
    EXPECT_EQ(records[1].message, "the stored settings couldn't be read (1:20: expected a boolean); kept them under "
                                  "\"settings.unreadable\" and started from the defaults");

    // Overwrites "settings" with the defaults. The rejected text stays only because it was copied
    // to its own key before.
    store_settings(store, Settings{});
    ASSERT_TRUE(store.save());
    const SettingsStore reopened = SettingsStore::open(scratch / "window-state.txt");
    EXPECT_EQ(reopened.get("settings.unreadable"), "(view:Table,notify:1)");
    EXPECT_EQ(reopened.get("settings"), encode_settings(Settings{}).value());
}

TEST(RestoreSettings, AMissingKeyGivesNothingWithoutAMessage) {
    testing::LogCapture capture;
    SettingsStore store(std::filesystem::path("unused"));
    EXPECT_EQ(restore_settings(store), std::nullopt);
    EXPECT_TRUE(capture.records().empty());
    // A missing key is the normal first start, so no entry is made for a rejected text.
    EXPECT_FALSE(store.get("settings.unreadable"));
}

}  // namespace
}  // namespace marovela
