// Progress sinks and their throttle.
#include "native/backend/progress_sink.hpp"

namespace marovela {

using namespace std::chrono_literals;

// Turns job progress into events for one app, dropping download values that come too fast. Each
// throttled sink holds its throttle by shared_ptr, so copies of the sink share one last-sent time.
// That time starts a second in the past, which lets an early intermediate value through; the clock
// is kept by reference and must outlive the sinks.
ProgressThrottle::ProgressThrottle(const platform::Clock& clock)
    : m_clock(clock), m_last_sent(clock.steady_now() - 1s) {}

bool ProgressThrottle::admit(const JobProgress& progress) {
    const auto now = m_clock.steady_now();
    // With a total of 1000, the values 0 and 1000 pass at once, while 400 has to respect the gap.
    const bool intermediate = progress.phase == JobProgress::Phase::Downloading && progress.done != 0 &&
                              progress.done != progress.total;
    // A last-sent time ahead of now means the clock can't tell: drop.
    if (intermediate && (m_last_sent > now || now - m_last_sent < 50ms))
        return false;
    // Values that skip the gap test restart it too: after a 0 sent at 0 ms, a value at 30 ms is
    // dropped and one at 50 ms passes.
    m_last_sent = now;
    return true;
}

ProgressSink app_progress_sink(std::shared_ptr<BackendShared> shared, std::string app_id, const platform::Clock& clock) {
    return [shared = std::move(shared), app_id = std::move(app_id),
            throttle = std::make_shared<ProgressThrottle>(clock)](const JobProgress& progress) {
        if (throttle->admit(progress))
            push_event(*shared, events::Progress{progress, app_id});
    };
}

ProgressSink bank_progress_sink(std::shared_ptr<BackendShared> shared, std::string app_id,
                                std::shared_ptr<std::atomic<bool>> sent, const platform::Clock& clock) {
    return [shared = std::move(shared), app_id = std::move(app_id), sent = std::move(sent),
            throttle = std::make_shared<ProgressThrottle>(clock)](const JobProgress& progress) {
        if (!throttle->admit(progress))
            return;
        // Set before the event is pushed, so the flag is already true when the event is received.
        sent->store(true);
        push_event(*shared, events::Progress{progress, app_id});
    };
}

ProgressSink plain_progress_sink(std::shared_ptr<BackendShared> shared, std::string app_id) {
    return [shared = std::move(shared), app_id = std::move(app_id)](const JobProgress& progress) {
        push_event(*shared, events::Progress{progress, app_id});
    };
}

}  // namespace marovela
