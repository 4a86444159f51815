// Time and randomness as injectable sources, so that throttles, back-offs, retry
// waits and expiries are tested without sleeping. The system sources are
// process-wide and safe to use from any thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace marovela::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time in Unix seconds.
    virtual std::int64_t unix_seconds() const = 0;
    // A monotonic time for measuring intervals.
    virtual std::chrono::steady_clock::time_point steady_now() const = 0;
    // Blocks the calling thread for the given time (a fake clock advances instead).
    virtual void sleep_for(std::chrono::milliseconds duration) const = 0;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniformly distributed value in [0, 1).
    virtual double unit() = 0;
};

Clock& system_clock();
RandomSource& system_random();

}  // namespace marovela::platform
