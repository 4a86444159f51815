// Downloads one published file to disk so that it survives interruptions and is
// handed on only when its SHA-256 digest matches the published one. Bytes go to
// a partial file beside the destination (named with the expected size); a broken
// transfer continues with a range request; failures are retried with growing
// waits until eight attempts in a row bring nothing, when the download pauses
// itself. The job's control byte can pause or cancel it at any moment.
//
// Runs entirely on the calling worker thread and holds no lock. The control byte
// is read between pieces and every 100 ms while waiting.
#pragma once

#include "native/core/job_control.hpp"
#include "native/core/job_outcome.hpp"
#include "native/core/job_progress.hpp"
#include "native/net/http_clients.hpp"
#include "platform/clock.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace marovela {

struct DownloadProgress {
    enum class Phase { Downloading, Reconnecting };
    Phase phase = Phase::Downloading;
    std::uint64_t done = 0;
    std::uint64_t total = 0;  // 0 when neither the caller nor the server gave a length
    friend bool operator==(const DownloadProgress&, const DownloadProgress&) = default;
};

using DownloadProgressCallback = std::function<void(const DownloadProgress&)>;

// Passes a download's progress on to a job's sink, byte counts unchanged; the sink
// must outlive the callback.
DownloadProgressCallback download_progress_to(const ProgressSink& sink);

// How a download treats answers that its caller may handle better itself.
struct DownloadOptions {
    // An answer of 401 or 403 ends the download at once with "the server refused
    // the download (HTTP {})" instead of being retried with waits: for links that
    // expire, where only a fresh link helps. App downloads leave it off.
    bool stop_when_refused = false;
};

inline constexpr std::string_view kChecksumMismatch =
    "the download doesn't match its published checksum, so it wasn't installed";

// Success leaves the verified file at `destination`. `size` 0 means unknown and
// turns off every size comparison; `sha256` is compared without regard to case.
// A Paused or Cancelled outcome reports a stop asked for through `control` (or
// the self-pause); a Failed one carries the finished sentence for the user.
// Waits go through `clock`, so tests need not sleep. Hashing reads the control
// byte between pieces too, so a large file stops promptly.
JobResult<void> download_verified(const HttpClients& clients, std::string_view url,
                                  const std::filesystem::path& destination, std::uint64_t size,
                                  std::string_view sha256, const JobControl& control,
                                  const DownloadProgressCallback& progress,
                                  const platform::Clock& clock = platform::system_clock(),
                                  DownloadOptions options = {});

}  // namespace marovela
