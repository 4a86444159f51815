// The log state and the sink that writes into it.
#include "launcher/logging/log_state.hpp"

#include "platform/text/lossy_utf8.hpp"
#include "platform/text/ascii.hpp"

#include <cstdio>
#include <limits>
#include <utility>

namespace marovela {
namespace {

// Set while this thread holds a LogState lock, so that a record logged from inside
// the sink (by a failure there) cannot wait on the lock this thread already holds.
thread_local bool t_inside_sink = false;

using text::add_saturating;

void write_stderr(std::string_view record) {
    std::fwrite(record.data(), 1, record.size(), stderr);
}

}  // namespace

std::string dropped_records_line(std::uint64_t count) {
    return std::to_string(count) + " earlier log lines were dropped before the log file was opened\n";
}

std::string budget_line(std::uint64_t budget) {
    return "log file reached " + std::to_string(budget) + " bytes; later records go to standard error only\n";
}

std::filesystem::path log_file_name(const std::filesystem::path& folder, unsigned k) {
    if (k == 0)
        return folder / "marovela-launcher.log";
    return folder / ("marovela-launcher." + std::to_string(k) + ".log");
}

void log_file_write(LogState& state, std::string_view text) {
    if (state.file_stopped || !state.log_file)
        return;
    // The whole text is charged before anything is written, so a record is never cut in two. With
    // a budget of 100 and 90 bytes written, 10 more make exactly 100 and still go out, while 20
    // make 110 and only the budget line does.
    const std::uint64_t total = add_saturating<std::uint64_t>(state.bytes_written, text.size());
    std::string budget_text;
    std::string_view out = text;
    if (total > state.byte_budget) {
        state.file_stopped = true;
        budget_text = budget_line(state.byte_budget);
        out = budget_text;
    } else {
        state.bytes_written = total;
    }
    if (!state.log_file->write_all(out)) {
        // An absent file alone would mean "buffering" to LogSink::write, which would start keeping
        // early records again; file_stopped tells the two states apart.
        state.log_file.reset();
        state.file_stopped = true;
    }
}

void discard_early_records(LogState& state) {
    with_log_state_locked(state, [&] {
        state.early_records.clear();
        state.early_records.shrink_to_fit();
        state.dropped_records = 0;
        state.file_stopped = true;
    });
}

void with_log_state_locked(LogState& state, const std::function<void()>& body) {
    std::lock_guard lock(state.mutex);
    // The earlier value is put back on both ways out, normal and by exception; a mark left set
    // would keep this thread's later records out of the file.
    const bool was_inside = std::exchange(t_inside_sink, true);
    try {
        body();
    } catch (...) {
        t_inside_sink = was_inside;
        throw;
    }
    t_inside_sink = was_inside;
}

std::size_t LogSink::write(std::string_view record) const {
    if (echo_stderr)
        write_stderr(record);
    // This test has to come before the lock: std::mutex is not recursive, so a thread that already
    // holds it must not lock it again.
    if (t_inside_sink || !state)
        return record.size();
    try {
        with_log_state_locked(*state, [&] {
            std::string text = text::replace_invalid_utf8(record);
            // A stopped state takes this branch too, where log_file_write returns at once, so
            // nothing piles up in early_records after the file is given up.
            if (state->log_file || state->file_stopped) {
                log_file_write(*state, text);
            } else if (state->early_records.size() >= kEarlyRecordLimit) {
                // The first 512 records are kept and later ones only counted.
                state->dropped_records = add_saturating<std::uint64_t>(state->dropped_records, 1);
            } else {
                state->early_records.push_back(std::move(text));
            }
        });
    } catch (...) {
        // The record is lost; logging never fails its caller.
    }
    return record.size();
}

bool LogSink::flush() const {
    if (echo_stderr)
        std::fflush(stderr);
    return true;
}

}  // namespace marovela
