// The self-update's wait for other app jobs.
#include "native/backend/self_update_gate.hpp"

#include "support/fake_clock.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace marovela {
namespace {

// A fake clock that runs a callback at every sleep, so that a job can end while
// the gate waits.
class SteppingClock final : public platform::Clock {
public:
    std::int64_t unix_seconds() const override { return m_inner.unix_seconds(); }
    std::chrono::steady_clock::time_point steady_now() const override { return m_inner.steady_now(); }
    // The count goes up first, so the callback gets 1 for the first sleep. It runs after the inner
    // clock has slept, just before the gate looks again.
    void sleep_for(std::chrono::milliseconds duration) const override {
        ++m_sleeps;
        m_inner.sleep_for(duration);
        if (m_on_sleep)
            m_on_sleep(m_sleeps);
    }
    std::function<void(int)> m_on_sleep;
    // Mutable because the clock interface makes sleep_for() const.
    mutable int m_sleeps = 0;

private:
    testing::FakeClock m_inner;
};

// Empties the event queue and drops whatever doesn't match, so a second call on the same state
// counts only events queued since the first.
int waiting_events(BackendShared& shared) {
    int count = 0;
    for (const auto& event : take_events(shared))
        if (auto progress = std::get_if<events::Progress>(&event))
            count += progress->app_id == "marovela-launcher" &&
                     progress->progress == JobProgress::of(JobProgress::Phase::WaitingForOtherApp);
    return count;
}

TEST(SelfUpdateGate, PassesAtOnceWhenOnlyItsOwnJobRunsAndMarksTheRestart) {
    BackendShared shared([] {});
    // The launcher's own job is registered under this id, and the gate must not wait for it, or an
    // update would block itself.
    ASSERT_NE(register_job(shared, "marovela-launcher"), nullptr);
    JobControl control{0};
    SteppingClock clock;
    ASSERT_TRUE(wait_for_other_jobs(shared, control, clock).has_value());
    EXPECT_EQ(shared.restarting_for_update.load(), 1);
    EXPECT_EQ(clock.m_sleeps, 0);
    EXPECT_EQ(waiting_events(shared), 0);
}

TEST(SelfUpdateGate, WaitsOnceReportedUntilTheOtherJobEnds) {
    BackendShared shared([] {});
    auto piano = register_job(shared, "marovela-piano");
    JobControl control{0};
    SteppingClock clock;
    // The job ends during the 30th sleep and the gate notices on its next look, so exactly 30
    // sleeps are counted. The waiting event is sent once, not once per look.
    clock.m_on_sleep = [&](int sleeps) {
        if (sleeps == 30)
            unregister_job(shared, "marovela-piano", piano);
    };
    ASSERT_TRUE(wait_for_other_jobs(shared, control, clock).has_value());
    EXPECT_EQ(clock.m_sleeps, 30);
    EXPECT_EQ(waiting_events(shared), 1);
    EXPECT_EQ(shared.restarting_for_update.load(), 1);
}

TEST(SelfUpdateGate, PauseOrCancelWhileWaiting) {
    // Signal 1 is a pause and 2 a cancel; each must come back as its own outcome.
    for (auto [signal, stop] : {std::pair{1, JobOutcome::paused()}, std::pair{2, JobOutcome::cancelled()}}) {
        BackendShared shared([] {});
        ASSERT_NE(register_job(shared, "marovela-piano"), nullptr);
        JobControl control{0};
        SteppingClock clock;
        clock.m_on_sleep = [&control, signal](int sleeps) {
            if (sleeps == 5)
                control.store(static_cast<std::uint8_t>(signal));
        };
        auto passed = wait_for_other_jobs(shared, control, clock);
        ASSERT_FALSE(passed.has_value());
        EXPECT_EQ(passed.error(), stop);
        // A wait that was broken off must leave the restart mark unset, since no restart follows.
        EXPECT_EQ(shared.restarting_for_update.load(), 0);
    }
}

TEST(SelfUpdateGate, GivesUpAfterTenMinutesNamingTheBusyApps) {
    BackendShared shared([] {});
    ASSERT_NE(register_job(shared, "marovela-piano"), nullptr);
    // An id without a known display name appears in the message as "another app". The launcher's
    // own job, registered below, isn't named at all.
    ASSERT_NE(register_job(shared, "no-such-app"), nullptr);
    ASSERT_NE(register_job(shared, "marovela-launcher"), nullptr);
    JobControl control{0};
    SteppingClock clock;
    auto passed = wait_for_other_jobs(shared, control, clock);
    ASSERT_FALSE(passed.has_value());
    EXPECT_EQ(passed.error().message,
              "Marovela Launcher didn't restart to update: Marovela Piano, another app were still installing. Answer "
              "or close any password prompt, let them finish or cancel them, then press Update and restart again.");
    // Ten minutes are 600'000 ms, so 6000 sleeps come to 100 ms each. Changing either the limit or
    // the interval changes this count.
    EXPECT_EQ(clock.m_sleeps, 6000);
    // Even over the full wait, the user interface is told only once that the update is waiting.
    EXPECT_EQ(waiting_events(shared), 1);
    EXPECT_EQ(shared.restarting_for_update.load(), 0);
}

}  // namespace
}  // namespace marovela
