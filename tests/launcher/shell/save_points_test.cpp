// The window's save points over the window-state store: a save point with nothing
// new leaves the store file as it is, and a change reaches the file at the next
// save point or at the window's close.
#include "launcher/shell/save_points.hpp"

#include "launcher/settings_store.hpp"
#include "platform/files.hpp"
#include "support/fake_clock.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using testing::read_test_file;
using testing::write_test_file;

// A store file and the program's side of it: the live settings, the store, and the
// save points that save as the window does (the settings and the window's place).
class SavePointsTest : public ::testing::Test {
protected:
    SavePointsTest() { settings.hidden = {"trackloom"}; }

    // Opens the store as a start of the program does, and starts its save points;
    // the store's writes fail while `write_fails` is set.
    void start() {
        store = SettingsStore::open(file, [this](const std::filesystem::path& target, std::string_view bytes) {
            if (write_fails)
                return std::expected<void, std::string>(std::unexpected("couldn't replace the file (no room left)"));
            return platform::write_atomically(target, bytes);
        });
        points.emplace(clock, [this] { save(); });
    }

    void save() {
        store_settings(*store, settings);
        store->set("window", "10 20 900 560 0");
        saved = store->save();
    }

    // What the file looks like now; a later look compares with it.
    void look() {
        std::filesystem::remove(seen);
        std::filesystem::create_hard_link(file, seen);
        text = read_test_file(file);
        written = std::filesystem::last_write_time(file);
    }

    // Whether the file is still the one last looked at: not replaced (the atomic
    // write puts a new file in its place), not written and with the same text.
    bool untouched() const {
        return std::filesystem::exists(file) && std::filesystem::equivalent(file, seen) &&
               std::filesystem::last_write_time(file) == written && read_test_file(file) == text;
    }

    std::optional<Settings> stored() const {
        SettingsStore reopened = SettingsStore::open(file);
        return restore_settings(reopened);
    }

    testing::ScratchFolder scratch;
    const std::filesystem::path file = scratch / "data" / "window-state.txt";
    const std::filesystem::path seen = scratch / "seen";
    testing::FakeClock clock;
    Settings settings;
    std::optional<SettingsStore> store;
    std::optional<SavePoints> points;
    std::expected<void, std::string> saved;
    bool write_fails = false;
    std::string text;
    std::filesystem::file_time_type written;
};

TEST_F(SavePointsTest, ASavePointWithNothingChangedWritesNothing) {
    start();
    clock.advance(30s);
    ASSERT_TRUE(points->reach());
    ASSERT_TRUE(saved) << saved.error();
    look();

    // The program at rest, save point after save point, and its close.
    for (int point = 0; point < 3; ++point) {
        clock.advance(30s);
        EXPECT_TRUE(points->reach());
        EXPECT_TRUE(saved) << saved.error();
        EXPECT_TRUE(untouched()) << "save point " << point;
    }
    save();
    EXPECT_TRUE(untouched()) << "the close";

    // The next start finds what it left, and finds nothing to write.
    start();
    clock.advance(30s);
    ASSERT_TRUE(points->reach());
    EXPECT_TRUE(untouched()) << "a start with the same settings";
    EXPECT_EQ(stored(), settings);
}

TEST_F(SavePointsTest, AChangeIsWrittenAtTheNextSavePointAndAtTheClose) {
    start();
    clock.advance(30s);
    ASSERT_TRUE(points->reach());
    look();

    clock.advance(10s);
    settings.theme = ThemeChoice::Dark;
    clock.advance(19s);
    EXPECT_FALSE(points->reach()) << "29 s after the last save point";
    EXPECT_TRUE(untouched());
    clock.advance(1s);
    EXPECT_TRUE(points->reach());
    EXPECT_FALSE(untouched());
    EXPECT_EQ(stored(), settings);

    // The next save point counts from this one.
    look();
    clock.advance(29s);
    EXPECT_FALSE(points->reach());
    settings.notify = false;
    save();
    EXPECT_TRUE(saved) << saved.error();
    EXPECT_FALSE(untouched()) << "a change made before the close";
    EXPECT_EQ(stored(), settings);
}

// What someone else does to the file between two save points of a program at
// rest: the save point writes again when the file no longer holds the program's
// entries, so that it holds them after the save point as it does after every
// other, and leaves alone a file that still holds them. A change of the same size
// that leaves the file its time, as another writer's within the same second does
// where the program reads times to the second, is seen too.
TEST_F(SavePointsTest, ASavePointWritesAgainAFileThatSomeoneElseChanged) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> act;
        bool written;
    };
    const Case cases[] = {
        {"left alone", [](const std::filesystem::path&) {}, false},
        {"removed", [](const std::filesystem::path& file) { std::filesystem::remove(file); }, true},
        {"replaced with other settings",
         [](const std::filesystem::path& file) {
             std::filesystem::remove(file);
             write_test_file(file, "{\"settings\": \"(theme:Dark)\"}");
         },
         true},
        {"written over in place", [](const std::filesystem::path& file) { write_test_file(file, "{}"); }, true},
        {"given another time",
         [](const std::filesystem::path& file) {
             std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - 1h);
         },
         false},
        {"written over with as many bytes, keeping its time",
         [](const std::filesystem::path& file) {
             const std::filesystem::file_time_type time = std::filesystem::last_write_time(file);
             std::string other = read_test_file(file);
             const std::size_t hidden = other.find("trackloom");
             ASSERT_NE(hidden, std::string::npos) << other;
             other.replace(hidden, 9, "trackbeam");
             write_test_file(file, other);
             std::filesystem::last_write_time(file, time);
             ASSERT_EQ(std::filesystem::last_write_time(file), time);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        start();
        clock.advance(30s);
        ASSERT_TRUE(points->reach());
        c.act(file);
        if (std::filesystem::exists(file))
            look();
        clock.advance(30s);
        ASSERT_TRUE(points->reach());
        EXPECT_TRUE(saved) << saved.error();
        EXPECT_EQ(!std::filesystem::exists(seen) || !untouched(), c.written);
        EXPECT_EQ(stored(), settings);
        std::filesystem::remove(seen);
    }
}

TEST_F(SavePointsTest, TheFirstSavePointWritesAStoreThatHadNoFileOrAnUnreadableOne) {
    for (const char* before : {"", "{\"settings\": \"(view:Table)\""}) {
        SCOPED_TRACE(before);
        std::filesystem::remove(file);
        if (*before)
            write_test_file(file, before);
        start();
        EXPECT_FALSE(std::filesystem::exists(file));
        clock.advance(30s);
        ASSERT_TRUE(points->reach());
        EXPECT_TRUE(saved) << saved.error();
        EXPECT_EQ(stored(), settings);
    }
}

TEST_F(SavePointsTest, AWriteThatFailedIsTriedAgainAtTheNextSavePoint) {
    start();
    // A file where the store's folder belongs stops every write.
    write_test_file(scratch / "data", "in the way");
    clock.advance(30s);
    ASSERT_TRUE(points->reach());
    EXPECT_FALSE(saved);

    std::filesystem::remove(scratch / "data");
    clock.advance(30s);
    ASSERT_TRUE(points->reach());
    EXPECT_TRUE(saved) << saved.error();
    EXPECT_EQ(stored(), settings);
}

// A write that fails over the file there, the one this store read at the start
// or the one it wrote at a save point, leaves that file as it was; the next save
// point writes the change again, since the file still holds the old entries.
TEST_F(SavePointsTest, AFailedWriteOverTheFileIsTriedAgainAtTheNextSavePoint) {
    for (const bool read_at_start : {true, false}) {
        SCOPED_TRACE(read_at_start ? "the file read at the start" : "the file written at a save point");
        std::filesystem::remove(file);
        settings.theme = ThemeChoice::System;
        if (read_at_start) {
            start();
            save();
            ASSERT_TRUE(saved) << saved.error();
        }
        start();
        clock.advance(30s);
        ASSERT_TRUE(points->reach());
        ASSERT_TRUE(saved) << saved.error();
        look();

        settings.theme = ThemeChoice::Dark;
        write_fails = true;
        clock.advance(30s);
        ASSERT_TRUE(points->reach());
        EXPECT_FALSE(saved);
        EXPECT_TRUE(untouched());

        write_fails = false;
        clock.advance(30s);
        ASSERT_TRUE(points->reach());
        EXPECT_TRUE(saved) << saved.error();
        EXPECT_FALSE(untouched());
        EXPECT_EQ(stored(), settings);
    }
}

}  // namespace
}  // namespace marovela
