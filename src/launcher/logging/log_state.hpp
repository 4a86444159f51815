// The process's one log state, shared by the log sink and main: the log file, the
// records kept before it opens, and the per-run byte budget. Every field is guarded
// by `mutex`; no other lock is taken while it is held.
#pragma once

#include "platform/files.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

inline constexpr std::size_t kEarlyRecordLimit = 512;
inline constexpr std::uint64_t kLogByteBudget = 16777216;

// States: buffering (no file, not stopped), writing (file open), stopped (records
// reach standard error only, for good).
struct LogState {
    std::mutex mutex;
    std::optional<platform::SharedOutputFile> log_file;
    std::vector<std::string> early_records;
    std::uint64_t dropped_records = 0;  // saturating
    std::uint64_t bytes_written = 0;    // saturating
    std::uint64_t byte_budget = kLogByteBudget;
    bool file_stopped = false;
};

// The writer that receives every formatted record whole, on the logging thread.
struct LogSink {
    std::shared_ptr<LogState> state;
    bool echo_stderr = true;

    // Echoes the record to standard error, then files it (or keeps it early) under
    // the lock. Answers the whole length: the facility never sees a failure. Should
    // a failure inside the sink make this thread log again while it holds the lock,
    // that record goes to standard error only instead of waiting on the lock.
    std::size_t write(std::string_view record) const;
    bool flush() const;
};

// Runs `body` with the state's lock held, marked on this thread so that a record
// logged from inside (a failure there reported through the log) goes to standard
// error instead of waiting on the lock this thread holds.
void with_log_state_locked(LogState& state, const std::function<void()>& body);

// Writes one text to the log file within the budget; the caller holds the lock.
// Passing the budget writes the budget line in place of the text and stops the file;
// a failed write closes it and stops it, without a report.
void log_file_write(LogState& state, std::string_view text);

// Gives up the early records for good and stops the file.
void discard_early_records(LogState& state);

// "marovela-launcher.log" for k = 0, "marovela-launcher.{k}.log" otherwise.
std::filesystem::path log_file_name(const std::filesystem::path& folder, unsigned k);

// The two lines that reach the file without a record header.
std::string dropped_records_line(std::uint64_t count);
std::string budget_line(std::uint64_t budget);

}  // namespace marovela
