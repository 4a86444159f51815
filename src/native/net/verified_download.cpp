// The resumable verified download: preparation, the attempt loop and verification.
#include "native/net/verified_download.hpp"

#include "native/net/download_attempt.hpp"
#include "native/net/download_files.hpp"
#include "native/net/log_targets.hpp"
#include "platform/log.hpp"
#include "native/net/url_text.hpp"
#include "platform/file_stream.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"
#include "platform/files.hpp"

#include <algorithm>

namespace marovela {
namespace {

using namespace std::chrono_literals;

// Counts attempts in a row that brought no bytes. The waits between eight of them are 1, 2, 4, 8,
// 16, 30 and 30 seconds, about a minute and a half in all.
constexpr std::uint32_t kAttemptsBeforePause = 8;

// Turns a stop signal into the job's outcome. Cancel deletes the partial file, while a pause
// leaves it so that a later call can continue from its size. A failed deletion doesn't change the
// outcome.
std::unexpected<JobOutcome> stopped_by(JobSignal signal, const std::filesystem::path& partial) {
    if (signal == JobSignal::Cancel) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return std::unexpected(JobOutcome::cancelled());
    }
    return std::unexpected(JobOutcome::paused());
}

// Waits the given time in steps of at most 100 ms, reading the control byte before each.
JobSignal wait_polling(const platform::Clock& clock, std::chrono::milliseconds duration, const JobControl& control) {
    const auto end = clock.steady_now() + duration;
    for (;;) {
        const JobSignal signal = read_job_signal(control);
        if (signal != JobSignal::Run)
            return signal;
        const auto now = clock.steady_now();
        if (now >= end)
            return JobSignal::Run;
        // Rounding up matters for the last step: with 0.4 ms left, rounding down would give a
        // sleep of zero and the loop would spin until the end is reached.
        clock.sleep_for(std::min<std::chrono::milliseconds>(100ms, std::chrono::ceil<std::chrono::milliseconds>(end - now)));
    }
}

// Reuses a complete file that is already at the destination when its digest matches.
bool reuse_finished_file(const std::filesystem::path& destination, std::string_view sha256, const JobControl& control) {
    std::error_code error;
    // symlink_status looks at the entry itself, so a symbolic link at the destination isn't reused
    // even when its target has the right bytes.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(destination, error)) || error)
        return false;
    if (!platform::OutputFile::open(destination, platform::OutputFile::Mode::Append))
        return false;
    // The time is set before the digest is read, so a file that then fails the comparison has a
    // new time as well. When setting it fails, the hashing is skipped and the file isn't reused.
    std::filesystem::last_write_time(destination, std::filesystem::file_time_type::clock::now(), error);
    return !error && file_matches_sha256(destination, sha256, control);
}

}  // namespace

JobResult<void> download_verified(const HttpClients& clients, std::string_view url,
                                  const std::filesystem::path& destination, std::uint64_t size,
                                  std::string_view sha256, const JobControl& control,
                                  const DownloadProgressCallback& progress, const platform::Clock& clock,
                                  DownloadOptions options) {
    const std::string shown_url = redact_url(url);
    const auto folder = destination.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            return job_failure("couldn't create " + platform::path_display(folder) + " (" + platform::error_code_text(error) + ")");
    }
    // A false result can also come from a stop during the hashing. The first read of the control
    // byte in the loop below then ends the call before any request is made.
    if (reuse_finished_file(destination, sha256, control)) {
        progress({DownloadProgress::Phase::Downloading, size, size});
        return {};
    }

    const auto partial = partial_download_path(destination, size);
    std::uint32_t attempts = 0;
    bool restarted_after_mismatch = false;
    // Only the log line names the address, in its redacted form; the caller's message goes without
    // it. The partial file stays on disk.
    auto stop_with = [&](const std::string& message) {
        platform::log(platform::LogLevel::Warn, kHttpLogTarget, "download of " + shown_url + " failed: " + message);
        return job_failure(message);
    };

    for (;;) {
        if (const JobSignal signal = read_job_signal(control); signal != JobSignal::Run)
            return stopped_by(signal, partial);
        std::error_code error;
        // The size is read from disk on each pass because the attempt before may have added to the
        // file. A file that is missing or can't be measured counts as 0 bytes, a start from the
        // beginning.
        std::uint64_t kept = std::filesystem::file_size(partial, error);
        if (error)
            kept = 0;
        if (attempts >= kAttemptsBeforePause) {
            platform::log(platform::LogLevel::Warn, kHttpLogTarget,
                     shown_url + ": no progress after " + std::to_string(attempts) + " attempts; pausing");
            return std::unexpected(JobOutcome::paused());
        }
        if (attempts >= 1) {
            progress({DownloadProgress::Phase::Reconnecting, kept, size});
            // The wait doubles with each attempt: attempt 1 gives 1 << 0 = 1 s, attempt 5 gives 16
            // s, and from attempt 6 on 1 << 5 = 32 is cut to 30 s. Limiting the exponent keeps the
            // shift small however high the count is.
            const auto seconds = std::min<std::uint64_t>(1ull << (std::min<std::uint32_t>(attempts, 6) - 1), 30);
            if (const JobSignal signal = wait_polling(clock, std::chrono::seconds(seconds), control);
                signal != JobSignal::Run)
                return stopped_by(signal, partial);
        }

        AttemptOutcome outcome;
        // A partial file longer than the expected size can't be continued. It is removed and the
        // loop starts over with 0 bytes kept; the attempt count stays as it was because no request
        // was made.
        if (size != 0 && kept > size) {
            std::filesystem::remove(partial, error);
            if (error)
                return stop_with("couldn't save the download (" + platform::error_code_text(error) + ")");
            continue;
        }
        // All bytes may already be there, for example after a stop during verification. Then only
        // the digest is left to check and no request is sent.
        if (size != 0 && kept == size)
            outcome = {AttemptOutcome::Kind::Verify, {}, false};
        else
            outcome = run_download_attempt(clients.download_agent, url, partial, kept, size, control, progress);

        switch (outcome.kind) {
        case AttemptOutcome::Kind::Retry:
            if (outcome.refused && options.stop_when_refused)
                return stop_with(outcome.message);
            platform::log(platform::LogLevel::Info, kHttpLogTarget, shown_url + ": " + outcome.message + "; retrying");
            // An attempt that brought bytes sets the count to 1, not 0, so the next one still
            // waits 1 s, but the growing waits and the way to the self-pause begin again.
            attempts = outcome.brought_bytes ? 1 : attempts + 1;
            continue;
        case AttemptOutcome::Kind::Stop: return stop_with(outcome.message);
        case AttemptOutcome::Kind::Paused: return stopped_by(JobSignal::Pause, partial);
        case AttemptOutcome::Kind::Cancelled: return stopped_by(JobSignal::Cancel, partial);
        case AttemptOutcome::Kind::Verify: break;
        }

        // The rename comes only after the digest matched, so unverified bytes stay under the
        // partial name and never replace what is at the destination.
        if (file_matches_sha256(partial, sha256, control)) {
            if (auto moved = platform::rename_replacing(partial, destination); !moved)
                return job_failure("couldn't save the download (" + moved.error().text + ")");
            return {};
        }
        // Hashing that was stopped gives the same false as a real mismatch. Without this read
        // before the removal, a pause during verification would throw away a complete download.
        if (const JobSignal signal = read_job_signal(control); signal != JobSignal::Run)
            return stopped_by(signal, partial);
        std::filesystem::remove(partial, error);
        // The flag is never reset within a call, so one mismatch leads to a full new download and
        // a second one ends in failure.
        if (restarted_after_mismatch)
            return job_failure(std::string(kChecksumMismatch));
        restarted_after_mismatch = true;
        platform::log(platform::LogLevel::Warn, kHttpLogTarget, "checksum mismatch for " + shown_url + "; downloading again from the start");
        // Zero lets the new download begin without a wait.
        attempts = 0;
    }
}

DownloadProgressCallback download_progress_to(const ProgressSink& sink) {
    return [&sink](const DownloadProgress& progress) {
        switch (progress.phase) {
        case DownloadProgress::Phase::Downloading: sink(JobProgress::downloading(progress.done, progress.total)); return;
        case DownloadProgress::Phase::Reconnecting: sink(JobProgress::reconnecting(progress.done, progress.total)); return;
        }
    };
}

}  // namespace marovela
