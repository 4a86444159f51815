// The log state: early records, the byte budget, rotation and the log file.
#include "launcher/logging/logging.hpp"

#include "platform/path_text.hpp"
#include "support/fake_clock.hpp"
#include "support/log_capture.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace marovela {
namespace {

using platform::LogLevel;
using testing::read_test_file;
using testing::ScratchFolder;
using testing::write_test_file;

// A facility over a fresh state that is not the process's installed logger.
struct LogFixture {
    explicit LogFixture(bool echo_stderr = false) : echo(echo_stderr) {}
    // Members are built in the order they are declared. The facility's initializer uses state,
    // echo and clock, so all three have to stay above it.
    bool echo;
    std::shared_ptr<LogState> state = std::make_shared<LogState>();
    // A clock that stands at 0 gives each record the stamp 1970-01-01T00:00:00Z, which the
    // expected texts in these tests rely on.
    testing::FakeClock clock{0};
    LogFacility facility{LogFilter::parse("warn,marovela_launcher=info"), false, LogSink{state, echo}, clock};

    // Info is the lowest level that the fixture's filter passes for this target, so these records
    // reach the sink.
    void info(std::string_view message) { facility.write(LogLevel::Info, "marovela_launcher", message); }
};

// Gives the text that LogFixture::info must produce, line end included. It holds only while the
// fixture's clock stands at 0 and colour is off.
std::string info_line(std::string_view message) {
    return "[1970-01-01T00:00:00Z INFO  marovela_launcher] " + std::string(message) + "\n";
}

TEST(LogFile, ThePlaceOfFileNumberK) {
    EXPECT_EQ(log_file_name("logs", 0), std::filesystem::path("logs") / "marovela-launcher.log");
    EXPECT_EQ(log_file_name("logs", 2), std::filesystem::path("logs") / "marovela-launcher.2.log");
}

TEST(LogFile, StartsWithTheFirst512EarlyRecordsAndTheDroppedLine) {
    ScratchFolder scratch;
    LogFixture log;
    // No file is open yet, so the state holds the records. The first 512 stay and the later ones
    // are only counted: 600 - 512 = 88.
    for (int i = 0; i < 600; ++i)
        log.info("early " + std::to_string(i));
    EXPECT_EQ(log.state->early_records.size(), 512u);
    EXPECT_EQ(log.state->dropped_records, 88u);
    const DataDirs dirs{scratch.path(), scratch.path()};
    open_log_file(*log.state, dirs, log.facility);
    log.info("later");

    std::string expected;
    // The expected order is the held records, the dropped line without time or level, the line
    // that names the file, and then what is logged afterwards.
    for (int i = 0; i < 512; ++i)
        expected += info_line("early " + std::to_string(i));
    expected += "88 earlier log lines were dropped before the log file was opened\n";
    const auto file = log_file_name(logs_dir(dirs), 0);
    expected += info_line("Marovela Launcher 0.7.5, log file " + platform::path_display(file));
    expected += info_line("later");
    EXPECT_EQ(read_test_file(file), expected);
    // Opening the file hands the held records over and clears the count, so neither can be written
    // a second time.
    EXPECT_TRUE(log.state->early_records.empty());
    EXPECT_EQ(log.state->dropped_records, 0u);
}

TEST(LogFile, WithoutEarlyRecordsStartsWithTheLineThatNamesIt) {
    ScratchFolder scratch;
    LogFixture log;
    const DataDirs dirs{scratch.path(), scratch.path()};
    open_log_file(*log.state, dirs, log.facility);
    const auto file = log_file_name(logs_dir(dirs), 0);
    // Comparing the whole content also shows that no dropped line appears when the count is 0.
    EXPECT_EQ(read_test_file(file), info_line("Marovela Launcher 0.7.5, log file " + platform::path_display(file)));
}

TEST(LogFile, RotationKeepsTwoOlderFiles) {
    // Each row gives the file numbers present before and the number and content of each older file
    // afterwards. With 0, 1 and 2 present, the old 2 goes, 1 becomes 2 and 0 becomes 1. With only
    // 1 present it still moves to 2, and the gap at 1 stays.
    const struct {
        std::vector<unsigned> existing;
        std::vector<std::pair<unsigned, std::string>> after;
    } cases[] = {
        {{}, {}},
        {{0}, {{1, "file 0"}}},
        {{0, 1, 2}, {{1, "file 0"}, {2, "file 1"}}},
        {{1}, {{2, "file 1"}}},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        LogFixture log;
        const DataDirs dirs{scratch.path(), scratch.path()};
        const auto folder = logs_dir(dirs);
        for (unsigned k : c.existing)
            write_test_file(log_file_name(folder, k), "file " + std::to_string(k));
        open_log_file(*log.state, dirs, log.facility);
        EXPECT_TRUE(read_test_file(log_file_name(folder, 0)).starts_with("[")) << "a new file 0 starts";
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++files;
        // The one added is the new file 0. The count would reveal a file 3, or an old file left
        // behind under its former number.
        EXPECT_EQ(files, c.after.size() + 1);
        for (const auto& [k, content] : c.after)
            EXPECT_EQ(read_test_file(log_file_name(folder, k)), content);
    }
}

TEST(LogFile, AFileInPlaceOfTheLogsFolderLeavesStandardErrorOnly) {
    ScratchFolder scratch;
    LogFixture log(/*echo_stderr=*/true);
    const DataDirs dirs{scratch.path(), scratch.path()};
    // An ordinary file at the folder's own path keeps the folder from being made, so opening the
    // log has to fail.
    write_test_file(logs_dir(dirs), "in the way");
    ::testing::internal::CaptureStderr();
    log.info("early");
    open_log_file(*log.state, dirs, log.facility);
    const std::string output = ::testing::internal::GetCapturedStderr();
    const std::string prefix =
        "[1970-01-01T00:00:00Z WARN  marovela_launcher] no log file: " + platform::path_display(logs_dir(dirs)) + ": ";
    // The early record was echoed when it was logged, and the warning follows it without a repeat.
    // The reason after the last colon depends on the system, so only the start is compared.
    EXPECT_TRUE(output.starts_with(info_line("early") + prefix)) << output;
    EXPECT_TRUE(log.state->file_stopped);
    // With the file stopped for good nothing will ever take the held records, so they are let go.
    EXPECT_TRUE(log.state->early_records.empty());
    EXPECT_EQ(read_test_file(logs_dir(dirs)), "in the way");

    const DataDirs nowhere{scratch / "none", scratch / "none"};
    LogFixture other(/*echo_stderr=*/true);
    ::testing::internal::CaptureStderr();
    // The folders may arrive as an error instead of a value; its text then becomes the reason in
    // the warning.
    open_log_file(*other.state, std::unexpected(std::string("no per-user data folder on this system")),
                  other.facility);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[1970-01-01T00:00:00Z WARN  marovela_launcher] no log file: no per-user data folder on this system\n");
}

TEST(LogFile, TheBudgetLineReplacesTheFirstRecordBeyond16MiB) {
    ScratchFolder scratch;
    LogFixture log;
    const DataDirs dirs{scratch.path(), scratch.path()};
    open_log_file(*log.state, dirs, log.facility);
    const auto file = log_file_name(logs_dir(dirs), 0);
    // The line that names the file is already written and counts towards the budget, so its size
    // has to be taken off the filling.
    const std::uint64_t opening = std::filesystem::file_size(file);
    LogSink sink{log.state, false};
    // Fill the budget to the byte: one large record and one that lands exactly on it.
    const std::string big(kLogByteBudget - opening - 100, 'x');
    sink.write(big);
    sink.write(std::string(100, 'y'));
    // opening + (budget - opening - 100) + 100 is exactly the budget of 16777216 bytes. Reaching
    // it is allowed; only a record that would go beyond it stops the file.
    EXPECT_EQ(log.state->bytes_written, kLogByteBudget);
    EXPECT_FALSE(log.state->file_stopped);
    sink.write("z\n");
    EXPECT_TRUE(log.state->file_stopped);
    sink.write("after\n");
    const std::string content = read_test_file(file);
    // The budget line itself is written on top of the budget. Neither "z" nor "after" adds a byte,
    // so the size is the budget plus that one line.
    EXPECT_EQ(content.size(), kLogByteBudget + budget_line(kLogByteBudget).size());
    EXPECT_TRUE(content.ends_with(std::string(100, 'y') +
                                  "log file reached 16777216 bytes; later records go to standard error only\n"));
}

TEST(LogSink, InvalidUtf8ReachesTheFileAsReplacementCharacters) {
    ScratchFolder scratch;
    LogFixture log;
    // With no file open the record is held in the state, where the replacement can be seen already
    // done. FF and FE never occur in UTF-8, so each becomes a U+FFFD of its own, the bytes EF BF
    // BD.
    LogSink{log.state, false}.write("bad \xFF\xFE end\n");
    EXPECT_EQ(log.state->early_records.at(0), "bad \xEF\xBF\xBD\xEF\xBF\xBD end\n");
}

#ifndef _WIN32
TEST(LogSink, AFailedWriteClosesTheFileForGood) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    LogFixture log;
    // On Linux this device can be opened for writing, but each write to it fails as if the disk
    // were full.
    auto full = platform::SharedOutputFile::create("/dev/full");
    ASSERT_TRUE(full.has_value()) << full.error();
    // Put straight into the state, so that the first write of the sink is the one that fails.
    log.state->log_file = std::move(*full);
    LogSink sink{log.state, false};
    sink.write("refused by the disk\n");
    EXPECT_FALSE(log.state->log_file.has_value());
    EXPECT_TRUE(log.state->file_stopped);
    sink.write("later\n");
    EXPECT_TRUE(log.state->early_records.empty()) << "a stopped file keeps nothing for later";
}
#endif

TEST(LogSink, ARecordLoggedWhileThisThreadHoldsTheLockDoesNotWaitForIt) {
    LogFixture log;
    LogSink sink{log.state, true};
    ::testing::internal::CaptureStderr();
    // A failure reported from inside the locked section must not deadlock.
    with_log_state_locked(*log.state, [&] { sink.write("from inside\n"); });
    // While this thread holds the lock, the record goes to standard error alone and is not held
    // for the file.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "from inside\n");
    EXPECT_TRUE(log.state->early_records.empty());
    // The same state takes records again once the lock is released, so the detour lasts no longer
    // than the locked section.
    LogSink{log.state, false}.write("outside\n");
    EXPECT_EQ(log.state->early_records.size(), 1u);
}

TEST(InternalErrorHookDeathTest, AFailureThatEscapesEndsTheProcessWithCode101) {
    // This style runs the test program anew for the child instead of going on from a bare fork,
    // which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            install_internal_error_hook();
            try {
                throw std::runtime_error("boom");
            } catch (...) {
                // Called inside the handler, while the exception is still the current one, so that
                // the hook can report its text.
                std::terminate();
            }
        },
        ::testing::ExitedWithCode(101), "internal error: main thread: boom");
    // An exception that leaves a thread's function calls std::terminate on that thread. The join
    // is never completed, and the message names a worker thread instead of the main one.
    EXPECT_EXIT(
        {
            install_internal_error_hook();
            std::thread([] { throw std::runtime_error("lost"); }).join();
        },
        ::testing::ExitedWithCode(101), "internal error: a worker thread: lost");
}

TEST(InitLogging, RefusesWhenALoggerIsInstalledAlready) {
    testing::LogCapture capture;
    // Stops here if the capture isn't the installed logger, since the call below could then set up
    // real logging in the test process.
    ASSERT_TRUE(capture.is_installed());
    EXPECT_EQ(init_logging(), nullptr);
}

}  // namespace
}  // namespace marovela
