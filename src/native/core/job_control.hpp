// The control byte shared by the dispatcher and one running job: 0 run, 1 pause,
// 2 cancel. The job only reads it, between pieces of work and while it waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace marovela {

enum class JobSignal : std::uint8_t { Run = 0, Pause = 1, Cancel = 2 };

using JobControl = std::atomic<std::uint8_t>;

// A new control byte holding Run, owned jointly by the jobs map and the worker.
inline std::shared_ptr<JobControl> make_job_control() { return std::make_shared<JobControl>(0); }

// The signal the byte holds; a value other than 1 or 2 counts as Run.
inline JobSignal read_job_signal(const JobControl& control) {
    switch (control.load()) {
    case 1: return JobSignal::Pause;
    case 2: return JobSignal::Cancel;
    default: return JobSignal::Run;
    }
}

// Pause only a running job, so that a cancel is never turned back into a pause.
inline bool request_pause(JobControl& control) {
    std::uint8_t expected = 0;
    return control.compare_exchange_strong(expected, 1);
}

inline void request_cancel(JobControl& control) { control.store(2); }

}  // namespace marovela
