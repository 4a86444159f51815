// The system clock and random source.
#include "platform/clock.hpp"

#include <mutex>
#include <random>
#include <thread>

namespace marovela::platform {
namespace {

class SystemClock final : public Clock {
public:
    std::int64_t unix_seconds() const override {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
    std::chrono::steady_clock::time_point steady_now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(std::chrono::milliseconds duration) const override { std::this_thread::sleep_for(duration); }
};

class SystemRandom final : public RandomSource {
public:
    double unit() override {
        std::lock_guard lock(m_mutex);
        return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
    }

private:
    std::mutex m_mutex;
    std::mt19937_64 m_engine{std::random_device{}()};
};

}  // namespace

// Never destroyed: a worker thread that outlasts the quit may still read them
// while the process exits.
Clock& system_clock() {
    static SystemClock* const clock = new SystemClock();
    return *clock;
}

RandomSource& system_random() {
    static SystemRandom* const random = new SystemRandom();
    return *random;
}

}  // namespace marovela::platform
