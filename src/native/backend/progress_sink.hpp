// The progress sinks that jobs hand to downloads and installs. Each sends a
// Progress event for one app id. The throttled sinks let through the first and
// the last download value and every phase change, and at most one intermediate
// download value per 50 ms, so reporting after every received piece is cheap.
#pragma once

#include "native/backend/backend_shared.hpp"
#include "native/core/job_progress.hpp"
#include "native/net/verified_download.hpp"
#include "platform/clock.hpp"

#include <atomic>
#include <memory>
#include <string>

namespace marovela {

// The 50 ms rule, on the monotonic clock.
class ProgressThrottle {
public:
    explicit ProgressThrottle(const platform::Clock& clock);
    // True when the value is to be sent; it then counts as the last one sent.
    bool admit(const JobProgress& progress);

private:
    const platform::Clock& m_clock;
    std::chrono::steady_clock::time_point m_last_sent;
};

// Install and update jobs (and the self-update, under "marovela-launcher").
ProgressSink app_progress_sink(std::shared_ptr<BackendShared> shared, std::string app_id,
                               const platform::Clock& clock = platform::system_clock());

// The sound-bank job: throttled, and it sets `sent` whenever it sends a value.
ProgressSink bank_progress_sink(std::shared_ptr<BackendShared> shared, std::string app_id,
                                std::shared_ptr<std::atomic<bool>> sent,
                                const platform::Clock& clock = platform::system_clock());

// The removal path: every value is sent.
ProgressSink plain_progress_sink(std::shared_ptr<BackendShared> shared, std::string app_id);

}  // namespace marovela
