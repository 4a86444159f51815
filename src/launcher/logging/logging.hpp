// Setting up the launcher's logging: the facility (filter, record format, sink),
// the log file with its rotation, and the hook that reports internal failures.
// main calls init_logging and install_internal_error_hook first thing and
// open_log_file once this copy keeps running.
#pragma once

#include "launcher/logging/log_filter.hpp"
#include "launcher/logging/log_state.hpp"
#include "native/model/data_dirs.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"

#include <expected>
#include <memory>
#include <string>

namespace marovela {

// The logger behind platform::log: filters, formats with a UTC time stamp and hands
// each record whole to its sink. Thread-safe.
class LogFacility final : public platform::Logger {
public:
    LogFacility(LogFilter filter, bool colour, LogSink sink, const platform::Clock& clock = platform::system_clock())
        : m_filter(std::move(filter)), m_colour(colour), m_sink(std::move(sink)), m_clock(clock) {}

    bool enabled(platform::LogLevel level, std::string_view target) const override;
    void write(platform::LogLevel level, std::string_view target, std::string_view message) override;

private:
    LogFilter m_filter;
    bool m_colour;
    LogSink m_sink;
    const platform::Clock& m_clock;
};

// Creates the log state and installs the facility, configured from the filter and
// style variables. None when a logger is installed already.
std::shared_ptr<LogState> init_logging();

// Makes internal_error_hook the report of a failure that escapes a thread; the
// process then ends with exit code 101.
void install_internal_error_hook();

// Sets up the log file in the "logs" folder of the data folder: rotates the two
// older files, creates the new one, moves the early records (and the dropped line)
// into it and logs "Marovela Launcher {version}, log file {path}". Every failure
// gives up the early records and logs "no log file: {}" to standard error only.
// `logger` receives those two records.
void open_log_file(LogState& state, const std::expected<DataDirs, std::string>& dirs, platform::Logger& logger);

// The same with the launcher's folders and the installed logger.
void open_log_file(LogState& state);

}  // namespace marovela
