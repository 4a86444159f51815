// Setting up the launcher's logging and the log file.
#include "launcher/logging/logging.hpp"

#include "build_config.hpp"
#include "launcher/logging/log_format.hpp"
#include "platform/environment.hpp"
#include "platform/internal_error.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <thread>

namespace marovela {
namespace {

constexpr std::string_view kLoggingTarget = "marovela_launcher";

// LogFacility::write does not filter by itself, so the level and target are checked here before
// the record is handed over.
void log_through(platform::Logger& logger, platform::LogLevel level, std::string_view message) {
    if (logger.enabled(level, kLoggingTarget))
        logger.write(level, kLoggingTarget, message);
}

// Rotates and creates the file; the error is "{folder}: {system error}" or the
// folders' own error.
std::expected<std::pair<platform::SharedOutputFile, std::filesystem::path>, std::string> create_log_file(
    const std::expected<DataDirs, std::string>& dirs) {
    if (!dirs)
        return std::unexpected(dirs.error());
    const std::filesystem::path folder = logs_dir(*dirs);
    const std::string shown = platform::path_display(folder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::unexpected(shown + ": " + platform::error_code_text(error));
    // Counting down moves each file out of the way first: k = 2 renames ".1" to ".2", then k = 1
    // renames the current file to ".1". Counting up would overwrite ".1" before it had been moved.
    for (unsigned k = 2; k >= 1; --k) {
        std::expected<void, platform::FileError> renamed =
            platform::rename_replacing(log_file_name(folder, k - 1), log_file_name(folder, k));
        // A missing file is normal, as on a first run with nothing to rotate; any other rename
        // error ends the attempt before a new file is created.
        if (!renamed && !renamed.error().not_found)
            return std::unexpected(shown + ": " + renamed.error().text);
    }
    const std::filesystem::path path = log_file_name(folder, 0);
    std::expected<platform::SharedOutputFile, std::string> file = platform::SharedOutputFile::create(path);
    if (!file)
        return std::unexpected(shown + ": " + file.error());
    return std::pair{std::move(*file), path};
}

// The thread that installed the hook: main's own.
std::atomic<std::thread::id> g_main_thread;

[[noreturn]] void on_terminate() {
    // Every worker catches its own failures; one that still escapes ends the process
    // all the same, so the report says which thread it came from.
    platform::report_caught_failure(std::this_thread::get_id() == g_main_thread.load() ? "main thread"
                                                                                         : "a worker thread");
    // _Exit runs no static destructors or atexit handlers, so threads that are still running do
    // not lose objects they use.
    std::_Exit(101);
}

}  // namespace

bool LogFacility::enabled(platform::LogLevel level, std::string_view target) const {
    return m_filter.passes(level, target);
}

void LogFacility::write(platform::LogLevel level, std::string_view target, std::string_view message) {
    // The time is taken before the sink acquires its lock, so records from two threads can land in
    // the file slightly out of time order.
    const std::int64_t now = m_clock.unix_seconds();
    m_sink.write(format_record(now, level, target, message, m_colour));
}

std::shared_ptr<LogState> init_logging() {
    auto state = std::make_shared<LogState>();
    const std::optional<std::string> style = platform::environment_variable(kLogStyleVariable);
    auto facility = std::make_unique<LogFacility>(log_filter_from_environment(),
                                                  log_colour_from_style(style.value_or("")),
                                                  LogSink{state, /*echo_stderr=*/true});
    // On failure the unique_ptr destroys the facility, and the state goes with it once the local
    // pointer ends.
    if (!platform::install_logger(*facility))
        return nullptr;
    facility.release();  // lives until the process ends, as the installed logger must
    return state;
}

void install_internal_error_hook() {
    // The identity is stored before the handler is installed, so on_terminate cannot compare
    // against an unset value.
    g_main_thread.store(std::this_thread::get_id());
    std::set_terminate(on_terminate);
}

void open_log_file(LogState& state, const std::expected<DataDirs, std::string>& dirs, platform::Logger& logger) {
    auto created = create_log_file(dirs);
    if (!created) {
        // Stopping the file comes before the warning, because a sink on this state would otherwise
        // put the warning into the early records, which are then thrown away.
        discard_early_records(state);
        log_through(logger, platform::LogLevel::Warn, "no log file: " + created.error());
        return;
    }
    // Setting the file and replaying the early records happen under one lock, so a record from
    // another thread cannot get in ahead of older ones.
    with_log_state_locked(state, [&] {
        state.log_file = std::move(created->first);
        std::vector<std::string> early = std::move(state.early_records);
        state.early_records.clear();
        for (const std::string& record : early)
            log_file_write(state, record);
        // The line follows the replayed records because the dropped ones came after them. With 600
        // records logged before the file opened, 512 are replayed and the line reports 88.
        if (state.dropped_records > 0) {
            log_file_write(state, dropped_records_line(state.dropped_records));
            state.dropped_records = 0;
        }
    });
    // This is logged after the lock is released; inside the locked body the thread's mark would
    // send it to standard error only.
    log_through(logger, platform::LogLevel::Info,
                "Marovela Launcher " + std::string(build::kVersion) + ", log file " +
                    platform::path_display(created->second));
}

void open_log_file(LogState& state) {
    // Since enabled answers false, log_through never reaches write; the log file is still opened
    // and filled when no logger is installed.
    struct NoLogger final : platform::Logger {
        bool enabled(platform::LogLevel, std::string_view) const override { return false; }
        void write(platform::LogLevel, std::string_view, std::string_view) override {}
    };
    static NoLogger none;
    platform::Logger* logger = platform::installed_logger();
    open_log_file(state, data_dirs(), logger != nullptr ? *logger : none);
}

}  // namespace marovela
