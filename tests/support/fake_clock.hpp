// A clock and a random source that tests drive by hand.
#pragma once

#include "platform/clock.hpp"

#include <atomic>
#include <deque>
#include <mutex>

namespace marovela::testing {

// Time moves only when a test advances it or when code "sleeps" on it.
class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(std::int64_t unix_seconds = 1'700'000'000) : m_ms(unix_seconds * 1000) {}

    std::int64_t unix_seconds() const override { return m_ms.load() / 1000; }
    std::chrono::steady_clock::time_point steady_now() const override {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_ms.load()));
    }
    void sleep_for(std::chrono::milliseconds duration) const override {
        m_slept_ms += duration.count();
        m_ms += duration.count();
    }

    void advance(std::chrono::milliseconds duration) { m_ms += duration.count(); }
    void set_unix_seconds(std::int64_t seconds) { m_ms = seconds * 1000; }
    std::int64_t slept_ms() const { return m_slept_ms.load(); }

private:
    mutable std::atomic<std::int64_t> m_ms;
    mutable std::atomic<std::int64_t> m_slept_ms{0};
};

// Hands out queued values, then repeats the last one (0.5 when none was queued).
class FixedRandom final : public platform::RandomSource {
public:
    FixedRandom(std::initializer_list<double> values = {}) : m_values(values) {}
    double unit() override {
        std::lock_guard lock(m_mutex);
        if (m_values.empty())
            return m_last;
        m_last = m_values.front();
        m_values.pop_front();
        return m_last;
    }

private:
    std::mutex m_mutex;
    std::deque<double> m_values;
    double m_last = 0.5;
};

}  // namespace marovela::testing
