// The event queue, the job control byte, the progress throttle and worker threads.
#include "native/backend/backend_shared.hpp"
#include "native/backend/progress_sink.hpp"

#include "support/fake_clock.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using Phase = JobProgress::Phase;

// Counts its calls, and the calls made while the calling thread held a lock of
// the shared state.
struct CountingWaker {
    // The counters sit behind shared pointers because the lambda from waker() takes its own copies
    // of them: the test reads here what the waker counted there, whichever thread called it.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> calls_under_lock = std::make_shared<std::atomic<int>>(0);
    UiWaker waker() const {
        return [calls = calls, under_lock = calls_under_lock] {
            ++*calls;
            // The count of held locks belongs to the calling thread, so a lock that another thread
            // holds at this moment is not charged to this call.
            if (guarded_locks_held() != 0)
                ++*under_lock;
        };
    }
};

TEST(EventQueue, TakesEverythingOnceInOrder) {
    CountingWaker waker;
    BackendShared shared(waker.waker());
    EXPECT_TRUE(take_events(shared).empty());
    push_event(shared, events::FeedCheckStarted{});
    push_event(shared, events::JobFailed{JobOutcome::install_cancelled(), "marovela-piano"});
    EXPECT_EQ(*waker.calls, 2);
    auto taken = take_events(shared);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<events::FeedCheckStarted>(taken[0]));
    EXPECT_EQ(std::get<events::JobFailed>(taken[1]).outcome, JobOutcome::install_cancelled());
    EXPECT_TRUE(take_events(shared).empty());
    // Still 2: only a push wakes, while taking events, even from an empty queue, calls no waker.
    EXPECT_EQ(*waker.calls, 2);
}

// Two producers push at once while a third thread drains. The interleaving is left open; what must
// hold is that each id's values come out in the order they went in, with none lost or doubled.
TEST(EventQueue, KeepsEachProducersOrderAndWakesOncePerEvent) {
    CountingWaker waker;
    BackendShared shared(waker.waker());
    constexpr int kPerThread = 2000;
    auto produce = [&](const std::string& id) {
        for (int i = 0; i < kPerThread; ++i)
            push_event(shared, events::Progress{JobProgress::downloading(static_cast<std::uint64_t>(i), kPerThread), id});
    };
    std::vector<BackendEvent> drained;
    std::atomic<bool> done = false;
    std::thread ui([&] {
        // Takes run against live pushes, so one batch may hold events of both producers or none at
        // all.
        while (!done) {
            auto part = take_events(shared);
            drained.insert(drained.end(), part.begin(), part.end());
        }
    });
    std::thread a(produce, "a");
    std::thread b(produce, "b");
    a.join();
    b.join();
    // Set only after both producers have been joined, so the drainer cannot stop while events are
    // still being made.
    done = true;
    ui.join();
    // Collects what was pushed after the drainer's last take. The drainer has been joined, so
    // `drained` has a single writer again.
    auto rest = take_events(shared);
    drained.insert(drained.end(), rest.begin(), rest.end());
    ASSERT_EQ(drained.size(), 2u * kPerThread);
    EXPECT_EQ(*waker.calls, 2 * kPerThread);
    // The waker must run after the queue's lock is released: one that reached back into the shared
    // state would otherwise take a lock while its thread already holds one.
    EXPECT_EQ(*waker.calls_under_lock, 0);
    std::map<std::string, std::uint64_t> next;
    for (const auto& event : drained) {
        const auto& progress = std::get<events::Progress>(event);
        // The pushed `done` value doubles as a sequence number. A new map entry starts at 0, so
        // each id has to give 0, 1, 2 up to 1999; a lost, repeated or swapped event breaks the run
        // at that point.
        EXPECT_EQ(progress.progress.done, next[progress.app_id]++) << progress.app_id;
    }
}

// Checks order across threads: when one push has returned before another begins, the first must
// come out first.
TEST(EventQueue, TwoThreadsTakingTurnsComeOutInTurn) {
    BackendShared shared(UiWaker{});
    constexpr int kRounds = 200;
    std::atomic<int> turn = 0;  // even: "a" pushes next, odd: "b"
    auto produce = [&](const std::string& id, int parity) {
        for (int i = 0; i < kRounds; ++i) {
            // With turn 0 the thread of parity 0 pushes and the other spins; with turn 1 they
            // swap.
            while (turn.load() % 2 != parity)
                std::this_thread::yield();
            push_event(shared, events::Progress{JobProgress::downloading(static_cast<std::uint64_t>(i), kRounds), id});
            // Raised only after the push has returned, which is what puts the two threads' pushes
            // in a fixed order.
            ++turn;
        }
    };
    std::thread a(produce, "a", 0);
    std::thread b(produce, "b", 1);
    a.join();
    b.join();
    const auto taken = take_events(shared);
    ASSERT_EQ(taken.size(), 2u * kRounds);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const auto& progress = std::get<events::Progress>(taken[i]);
        EXPECT_EQ(progress.app_id, i % 2 == 0 ? "a" : "b") << i;
        // Each round gives two events: indexes 0 and 1 carry value 0, indexes 2 and 3 carry value
        // 1, and so on.
        EXPECT_EQ(progress.progress.done, i / 2) << i;
    }
}

TEST(JobControlByte, PauseNeverUndoesACancel) {
    JobControl control{0};
    EXPECT_TRUE(request_pause(control));
    EXPECT_EQ(read_job_signal(control), JobSignal::Pause);
    request_cancel(control);
    // The refusal is reported as false, and the byte keeps the cancel.
    EXPECT_FALSE(request_pause(control));
    EXPECT_EQ(read_job_signal(control), JobSignal::Cancel);
    // A byte that stands for no known signal reads as Run, so it neither pauses nor cancels a job.
    control = 7;
    EXPECT_EQ(read_job_signal(control), JobSignal::Run);
}

// Empties the queue, so a second call returns only what was sent since the first. An event of
// another kind makes std::get throw and fails the test.
std::vector<JobProgress> progress_events(BackendShared& shared) {
    std::vector<JobProgress> values;
    for (const auto& event : take_events(shared))
        values.push_back(std::get<events::Progress>(event).progress);
    return values;
}

TEST(ProgressSinks, ThrottleIntermediateDownloadValuesTo50Ms) {
    auto shared = std::make_shared<BackendShared>(UiWaker{});
    testing::FakeClock clock;
    auto sink = app_progress_sink(shared, "marovela-piano", clock);
    sink(JobProgress::downloading(0, 100));   // first: sent
    sink(JobProgress::downloading(10, 100));  // at once: dropped
    clock.advance(10ms);
    sink(JobProgress::downloading(20, 100));  // 10 ms: dropped
    clock.advance(40ms);
    sink(JobProgress::downloading(30, 100));  // 50 ms after the first sent: sent
    sink(JobProgress::downloading(100, 100));  // the last: always sent
    sink(JobProgress::reconnecting(40, 100));  // a phase change: sent, restarts the window
    clock.advance(49ms);
    // One millisecond short of the window that the reconnecting value opened, although 99 ms have
    // passed since the first value.
    sink(JobProgress::downloading(50, 100));  // dropped
    // The clock has not moved since the dropped value; the change of phase alone lets this one and
    // the next through.
    sink(JobProgress::of(Phase::Verifying));
    sink(JobProgress::of(Phase::Installing));
    EXPECT_EQ(progress_events(*shared),
              (std::vector<JobProgress>{JobProgress::downloading(0, 100), JobProgress::downloading(30, 100),
                                        JobProgress::downloading(100, 100), JobProgress::reconnecting(40, 100),
                                        JobProgress::of(Phase::Verifying), JobProgress::of(Phase::Installing)}));
}

TEST(ProgressSinks, SendFirstAndLastAndAtMostOneIntermediateValuePer50Ms) {
    auto shared = std::make_shared<BackendShared>(UiWaker{});
    testing::FakeClock clock;
    auto sink = app_progress_sink(shared, "marovela-piano", clock);
    constexpr std::uint64_t kTotal = 1000;
    // Maps each value to the time it was given. Values never repeat, so the time of a sent event
    // can be looked up by its `done`.
    std::map<std::uint64_t, std::chrono::steady_clock::time_point> given_at;
    for (std::uint64_t done = 0; done <= kTotal; done += 4) {  // a value every 7 ms
        given_at[done] = clock.steady_now();
        sink(JobProgress::downloading(done, kTotal));
        clock.advance(7ms);
    }
    const auto sent = progress_events(*shared);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), JobProgress::downloading(0, kTotal));
    EXPECT_EQ(sent.back(), JobProgress::downloading(kTotal, kTotal));
    // Leaves out the last value, which passes regardless of the window. Values pass at every
    // eighth step (0, 32, 64 up to 992), and 1000 follows 992 after only 14 ms.
    for (std::size_t i = 1; i + 1 < sent.size(); ++i) {
        const auto gap = given_at.at(sent[i].done) - given_at.at(sent[i - 1].done);
        EXPECT_GE(gap, 50ms) << "value " << sent[i].done;
        // Seven steps make 49 ms, which is too early, and eight make 56 ms. A gap of 57 ms or more
        // would mean that a value already due was dropped.
        EXPECT_LT(gap, 57ms) << "value " << sent[i].done;  // the first value that may pass does
    }
}

TEST(ProgressSinks, DropIntermediateValuesWhenTheClockGoesBack) {
    auto shared = std::make_shared<BackendShared>(UiWaker{});
    testing::FakeClock clock;
    auto sink = app_progress_sink(shared, "a", clock);
    sink(JobProgress::downloading(0, 100));
    clock.set_unix_seconds(1'600'000'000);  // steady time now lies before the last send
    sink(JobProgress::downloading(5, 100));
    // The negative time since the last send counts as inside the window: the value is dropped, not
    // sent.
    EXPECT_EQ(progress_events(*shared).size(), 1u);
}

TEST(ProgressSinks, BankSinkFlagsWhatItSendsAndPlainSinkSendsAll) {
    auto shared = std::make_shared<BackendShared>(UiWaker{});
    testing::FakeClock clock;
    auto sent = std::make_shared<std::atomic<bool>>(false);
    auto bank = bank_progress_sink(shared, "marovela-piano", sent, clock);
    bank(JobProgress::downloading(0, 10));
    EXPECT_TRUE(*sent);
    *sent = false;
    // Given at the same instant as the first, so it is dropped and must leave the flag as the test
    // reset it.
    bank(JobProgress::downloading(5, 10));
    EXPECT_FALSE(*sent);
    EXPECT_EQ(progress_events(*shared).size(), 1u);

    auto plain = plain_progress_sink(shared, "marovela-piano");
    // Four values at one instant, all sent: this sink has no window.
    for (std::uint64_t i = 1; i < 5; ++i)
        plain(JobProgress::downloading(i, 10));
    EXPECT_EQ(progress_events(*shared).size(), 4u);
}

TEST(ProgressSinks, CarryDownloadProgressAsJobProgress) {
    auto shared = std::make_shared<BackendShared>(UiWaker{});
    auto sink = plain_progress_sink(shared, "x");
    auto callback = download_progress_to(sink);
    callback({DownloadProgress::Phase::Reconnecting, 3, 9});
    callback({DownloadProgress::Phase::Downloading, 4, 9});
    EXPECT_EQ(progress_events(*shared),
              (std::vector<JobProgress>{JobProgress::reconnecting(3, 9), JobProgress::downloading(4, 9)}));
}

// Waits (bounded) until the capture holds a record; a worker reports on its own thread.
std::vector<testing::CapturedRecord> wait_for_report(const testing::LogCapture& capture) {
    // At most 400 waits of 5 ms, about two seconds. On a time-out the result is empty, and the
    // callers' size check fails.
    for (int i = 0; i < 400 && capture.records().empty(); ++i)
        std::this_thread::sleep_for(5ms);
    return capture.records();
}

// An exception that left a thread's function would end the whole process, so the worker has to
// catch everything, including a thrown int that carries no message.
TEST(Workers, ReportWhateverTheyThrowAsAnInternalError) {
    struct Case {
        const char* what;
        std::function<void()> body;
        const char* expected;
    };
    const Case cases[] = {
        {"app job", [] { throw std::runtime_error("disk on fire"); }, "internal error: app job: disk on fire"},
        {"feed check", [] { throw 42; }, "internal error: feed check: unknown failure"},
    };
    for (const auto& row : cases) {
        // A fresh capture for each case, in place before the worker starts, so the single record
        // expected is this worker's own.
        testing::LogCapture capture;
        BackendShared shared(UiWaker{});
        ASSERT_TRUE(spawn_worker(shared, row.what, row.body));
        const auto records = wait_for_report(capture);
        ASSERT_EQ(records.size(), 1u) << row.what;
        EXPECT_EQ(records.front().level, platform::LogLevel::Error);
        EXPECT_EQ(records.front().message, row.expected);
    }
}

TEST(Guarded, StaysUsableWithTheValueFoundAfterAHolderFailed) {
    Guarded<std::map<std::string, int>> part;
    // The exception reaches the caller of with(), the lock is released on the way, and the change
    // made before the throw stays: nothing is rolled back.
    EXPECT_THROW(part.with([](auto& value) {
        value["kept"] = 1;
        throw std::runtime_error("holder failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(guarded_locks_held(), 0);
    EXPECT_EQ(part.copy().at("kept"), 1);
    part.with([](auto& value) { value["next"] = 2; });
    EXPECT_EQ(part.copy().size(), 2u);
}

TEST(Guarded, AWorkerThatFailsInsideAPartLeavesItToTheOthers) {
    testing::LogCapture capture;
    BackendShared shared(UiWaker{});
    ASSERT_TRUE(spawn_worker(shared, "app job", [&shared] {
        shared.jobs.with([](JobMap& jobs) {
            jobs.emplace("marovela-piano", make_job_control());
            throw std::runtime_error("failed while holding the jobs");
        });
    }));
    // The report is written once the exception has left with(), so waiting for it also ensures
    // that the entry is in the map and the lock released.
    ASSERT_EQ(wait_for_report(capture).size(), 1u);
    // The entry the failed holder left is there, and the lock is free.
    EXPECT_EQ(register_job(shared, "marovela-piano"), nullptr);
    // The refused registration added no second entry.
    EXPECT_EQ(shared.jobs.copy().size(), 1u);
}

TEST(Guarded, CountsTheLocksThisThreadHolds) {
    Guarded<int> part;
    EXPECT_EQ(guarded_locks_held(), 0);
    EXPECT_EQ(part.with([](int&) { return guarded_locks_held(); }), 1);
    EXPECT_EQ(guarded_locks_held(), 0);
}

TEST(GuardedDeathTest, RefusesALockTakenWhileAnotherIsHeld) {
    // The threadsafe style runs the test binary anew for the dying child, which matters in a
    // program whose tests start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Guarded<int> first;
    Guarded<int> second;
    // Death is expected in debug builds only. With NDEBUG the statement simply runs, and as the
    // two locks are distinct it does not block.
    EXPECT_DEBUG_DEATH(first.with([&](int&) { second.replace(1); }), "holds another one");
}

TEST(Jobs, OneJobPerAppIdAndOnlyItsOwnEndRemovesIt) {
    BackendShared shared(UiWaker{});
    const auto first = register_job(shared, "marovela-piano");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(read_job_signal(*first), JobSignal::Run);
    EXPECT_EQ(register_job(shared, "marovela-piano"), nullptr);
    EXPECT_NE(register_job(shared, "marovela-launcher"), nullptr);

    // Removal compares the control byte's pointer as well as the id, so a worker that ends late
    // cannot remove the job that took its place.
    unregister_job(shared, "marovela-piano", make_job_control());  // another job's byte: stays
    EXPECT_EQ(shared.jobs.copy().count("marovela-piano"), 1u);
    unregister_job(shared, "marovela-piano", first);
    EXPECT_EQ(shared.jobs.copy().count("marovela-piano"), 0u);
    const auto second = register_job(shared, "marovela-piano");
    ASSERT_NE(second, nullptr);
    // `first` is still held here, so its address cannot have been reused and the comparison proves
    // that a new byte was made.
    EXPECT_NE(second, first);
    // The ended job's worker may still hold its byte; it is no longer the map's.
    request_cancel(*first);
    EXPECT_EQ(read_job_signal(*shared.jobs.copy().at("marovela-piano")), JobSignal::Run);
}

TEST(PictureRequests, ForgettingLetsTheNextRequestStart) {
    BackendShared shared(UiWaker{});
    // Stands in for a started request by marking the id as in progress.
    shared.picture_requests.with([](auto& ids) { ids.insert("marovela-piano"); });
    forget_picture_request(shared, "marovela-piano");
    // Forgetting an id that is no longer there does nothing.
    forget_picture_request(shared, "marovela-piano");
    EXPECT_TRUE(shared.picture_requests.copy().empty());
    // The result is queued even though the id has already been forgotten.
    send_picture_result(shared, "marovela-piano", "main", std::string("no picture"));
    auto taken = take_events(shared);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(std::get<events::Picture>(taken[0]).name, "main");
}

}  // namespace
}  // namespace marovela
