// The process-wide logger and the internal-error report.
#include "platform/log.hpp"

#include "platform/environment.hpp"
#include "platform/internal_error.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace marovela::platform {
namespace {

// Accepts every record and drops it, so a record that went here instead of to the capture would be
// missing from the test's count.
class Silent final : public Logger {
public:
    bool enabled(LogLevel, std::string_view) const override { return true; }
    void write(LogLevel, std::string_view, std::string_view) override {}
};

TEST(Log, OnlyTheFirstLoggerIsInstalled) {
    // The capture has to exist before install_logger is called, since the test relies on it
    // holding the logger's place already.
    testing::LogCapture capture;
    ASSERT_TRUE(capture.is_installed());
    // Static, so the object still exists after the test returns, whatever the process-wide logger
    // refers to.
    static Silent other;
    EXPECT_FALSE(install_logger(other));
    log(LogLevel::Info, "marovela_launcher", "kept");
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].message, "kept");
}

TEST(InternalError, IsLoggedAsAnErrorUnderTheLoggingTarget) {
    testing::LogCapture capture;
    // The report is given only the name of the place. It takes the text from the exception being
    // handled, so it has to be called inside the catch block.
    try {
        throw std::runtime_error("index out of range");
    } catch (...) {
        report_caught_failure("feed-check worker");
    }
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, LogLevel::Error);
    EXPECT_EQ(records[0].target, "marovela_launcher::logging");
    EXPECT_EQ(records[0].message, "internal error: feed-check worker: index out of range");
}

// An int has no what() text, so the report falls back to "unknown failure". As the capture refuses
// the target, the line goes to standard error with the program's name in front and a newline at
// the end.
TEST(InternalError, GoesToStandardErrorWhenTheFilterRefusesIt) {
    testing::LogCapture capture;
    capture.refuse_target("marovela_launcher::logging");
    ::testing::internal::CaptureStderr();
    try {
        throw 42;
    } catch (...) {
        report_caught_failure("tray thread");
    }
    // This also ends the redirection, so that messages from the checks below reach the real
    // standard error.
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(capture.records().empty());
    EXPECT_EQ(output, "marovela-launcher: internal error: tray thread: unknown failure\n");
}

// Unset, empty and "0" all mean no backtrace, while "1" and "full" ask for one. The variable is
// process-wide, so its old value is saved first and put back after the last case.
TEST(InternalError, CarriesABacktraceOnlyWhenItsVariableAsksForOne) {
    const auto saved = environment_variable(kBacktraceVariable);
    const struct {
        std::optional<std::string> setting;
        bool backtrace;
    } cases[] = {{std::nullopt, false}, {"0", false}, {"", false}, {"1", true}, {"full", true}};
    for (const auto& c : cases) {
        // A new capture for each setting keeps the count at one record per case.
        testing::LogCapture capture;
        set_environment_variable(kBacktraceVariable, c.setting);
        internal_error_hook("probe: boom");
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        const std::string& message = records[0].message;
        EXPECT_TRUE(message.starts_with("internal error: probe: boom")) << message;
        if (c.backtrace) {
            // The frames differ between machines and builds, so the test only asks that the
            // message goes on after the newline.
            EXPECT_TRUE(message.starts_with("internal error: probe: boom\n")) << message;
            EXPECT_GT(message.size(), std::string_view("internal error: probe: boom\n").size()) << message;
        } else {
            EXPECT_EQ(message, "internal error: probe: boom") << c.setting.value_or("(unset)");
        }
    }
    set_environment_variable(kBacktraceVariable, saved);
}

}  // namespace
}  // namespace marovela::platform
