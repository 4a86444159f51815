// The log filter's longest-prefix rule and the record text.
#include "launcher/logging/log_filter.hpp"
#include "launcher/logging/log_format.hpp"
#include "platform/environment.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using platform::LogLevel;

// Checks which records the log filter lets through and how a record is laid out as text. The
// filter cases are rows of filter text, level, target and verdict; a further test builds the
// filter from the process environment, which it changes and then puts back. The record tests pass
// fixed seconds since 1970, so no clock is involved, and colour is a separate flag derived from a
// style word.
TEST(LogFilter, TheLongestMatchingPrefixDecides) {
    const struct {
        const char* filter_text;
        LogLevel level;
        const char* target;
        bool passes;
    } cases[] = {
        // The default: the launcher's own modules from info up, the others warn and error.
        {"warn,marovela_launcher=info", LogLevel::Info, "marovela_launcher_ui::app", true},
        {"warn,marovela_launcher=info", LogLevel::Info, "marovela_launcher_native::backend", true},
        {"warn,marovela_launcher=info", LogLevel::Debug, "marovela_launcher", false},
        {"warn,marovela_launcher=info", LogLevel::Info, "hyper::client", false},
        {"warn,marovela_launcher=info", LogLevel::Warn, "hyper::client", true},
        {"info,marovela_launcher_native=error", LogLevel::Warn, "marovela_launcher_native::backend", false},
        {"marovela_launcher_native=error,marovela_launcher_native::backend=debug", LogLevel::Debug,
         "marovela_launcher_native::backend", true},
        {"marovela_launcher_native::backend=debug,marovela_launcher_native=error", LogLevel::Debug,
         "marovela_launcher_native::backend", true},
        {"marovela_launcher=trace", LogLevel::Error, "other", false},  // no entry covers it
        {"debug,marovela_launcher=off", LogLevel::Error, "marovela_launcher", false},
        {"INFO", LogLevel::Info, "x", true},
        {"info,x=warn,x=debug", LogLevel::Debug, "x", true},  // the later entry of a prefix counts
        {"nonsense,=info,x=loud,warn", LogLevel::Warn, "x", true},
        {"nonsense,=info,x=loud,warn", LogLevel::Info, "x", false},
        {"", LogLevel::Error, "x", false},
    };
    // For "info,marovela_launcher_native=error" and a Warn record of
    // marovela_launcher_native::backend both entries cover the target. The longer prefix decides,
    // so the record is held back although info alone would pass it. Entries that can't be read are
    // skipped: "nonsense,=info,x=loud,warn" acts as plain warn.
    for (const auto& c : cases)
        EXPECT_EQ(LogFilter::parse(c.filter_text).passes(c.level, c.target), c.passes)
            << c.filter_text << " / " << c.target << " / " << log_level_name(c.level);
}

TEST(LogFilter, ComesFromItsVariableWithTheDefaultWhenUnsetOrBlank) {
    // Kept as an optional, so that putting it back also unsets the variable again if it was not
    // set before.
    const auto saved = platform::environment_variable(kLogFilterVariable);
    platform::set_environment_variable(kLogFilterVariable, "error,marovela_launcher_ui=debug");
    const LogFilter configured = log_filter_from_environment();
    platform::set_environment_variable(kLogFilterVariable, " ");
    const LogFilter blank = log_filter_from_environment();
    platform::set_environment_variable(kLogFilterVariable, std::nullopt);
    const LogFilter unset = log_filter_from_environment();
    platform::set_environment_variable(kLogFilterVariable, saved);

    EXPECT_TRUE(configured.passes(LogLevel::Debug, "marovela_launcher_ui::app"));
    EXPECT_FALSE(configured.passes(LogLevel::Warn, "marovela_launcher"));
    // A value of one space must act like no value at all: info for the launcher's modules, warn
    // for the others.
    for (const LogFilter* filter : {&blank, &unset}) {
        EXPECT_TRUE(filter->passes(LogLevel::Info, "marovela_launcher_ui::app"));
        EXPECT_FALSE(filter->passes(LogLevel::Info, "other::module"));
        EXPECT_TRUE(filter->passes(LogLevel::Warn, "other::module"));
    }
}

TEST(LogRecord, IsOneLineWithTimeLevelAndTarget) {
    // 1738316467 is 20119 whole days and 34867 seconds, which is 9 h 41 min 7 s. WARN gets a
    // padding space so that the targets line up with those after ERROR.
    EXPECT_EQ(format_record(1738316467, LogLevel::Warn, "marovela_launcher", "no log file: x", false),
              "[2025-01-31T09:41:07Z WARN  marovela_launcher] no log file: x\n");
    // A line break inside a message is followed by four spaces, so a continuation can't be taken
    // for a record of its own.
    EXPECT_EQ(format_record(0, LogLevel::Error, "t", "first\nsecond", false),
              "[1970-01-01T00:00:00Z ERROR t] first\n    second\n");
    // 2000 is divisible by 400 and so has a 29 February, unlike most century years.
    EXPECT_EQ(utc_time_stamp(951782400), "2000-02-29T00:00:00Z");
    EXPECT_EQ(utc_time_stamp(4102444799), "2099-12-31T23:59:59Z");
}

TEST(LogRecord, ColourCodesAppearOnlyWithTheStyleAlways) {
    // The padding of INFO follows the reset code, so the width counts the visible letters and not
    // the escape codes.
    const std::string coloured = format_record(0, LogLevel::Info, "t", "m", log_colour_from_style("always"));
    EXPECT_EQ(coloured, "\x1b[2m[\x1b[0m1970-01-01T00:00:00Z \x1b[32mINFO\x1b[0m  t\x1b[2m]\x1b[0m m\n");
    // The style word is matched by case, unlike the level names, where "INFO" is accepted.
    for (const char* style : {"never", "auto", "", "ALWAYS"})
        EXPECT_FALSE(log_colour_from_style(style)) << style;
}

}  // namespace
}  // namespace marovela
