// The phase of a running job, and the callback that downloads and installs report
// it through. A sink is called on the job's own thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace marovela {

struct JobProgress {
    enum class Phase : std::uint8_t { Downloading, Reconnecting, Verifying, WaitingForOtherApp, Installing, Removing };
    Phase phase = Phase::Downloading;
    std::uint64_t done = 0;   // Downloading and Reconnecting only
    std::uint64_t total = 0;  // Downloading and Reconnecting only
    friend bool operator==(const JobProgress&, const JobProgress&) = default;

    static JobProgress downloading(std::uint64_t done, std::uint64_t total) { return {Phase::Downloading, done, total}; }
    static JobProgress reconnecting(std::uint64_t done, std::uint64_t total) { return {Phase::Reconnecting, done, total}; }
    static JobProgress of(Phase phase) { return {phase, 0, 0}; }
};

using ProgressSink = std::function<void(const JobProgress&)>;

}  // namespace marovela
