// The event queue, the job control byte, the progress throttle and worker threads.
#include "native/backend/backend_shared.hpp"
#include "native/backend/progress_sink.hpp"

#include "support/fake_clock.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using Phase = JobProgress::Phase;

struct CountingWaker {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    UiWaker waker() const {
        return [calls = calls] { ++*calls; };
    }
};

TEST(EventQueue, TakesEverythingOnceInOrder) {
    CountingWaker waker;
    BackendShared shared(waker.waker());
    EXPECT_TRUE(take_events(shared).empty());
    push_event(shared, events::FeedCheckStarted{});
    push_event(shared, events::JobFailed{true, "install cancelled", "marovela-piano"});
    EXPECT_EQ(*waker.calls, 2);
    auto taken = take_events(shared);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<events::FeedCheckStarted>(taken[0]));
    EXPECT_EQ(std::get<events::JobFailed>(taken[1]).message, "install cancelled");
    EXPECT_TRUE(take_events(shared).empty());
    EXPECT_EQ(*waker.calls, 2);
}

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
        while (!done) {
            auto part = take_events(shared);
            drained.insert(drained.end(), part.begin(), part.end());
        }
    });
    std::thread a(produce, "a");
    std::thread b(produce, "b");
    a.join();
    b.join();
    done = true;
    ui.join();
    auto rest = take_events(shared);
    drained.insert(drained.end(), rest.begin(), rest.end());
    ASSERT_EQ(drained.size(), 2u * kPerThread);
    EXPECT_EQ(*waker.calls, 2 * kPerThread);
    std::map<std::string, std::uint64_t> next;
    for (const auto& event : drained) {
        const auto& progress = std::get<events::Progress>(event);
        EXPECT_EQ(progress.progress.done, next[progress.app_id]++) << progress.app_id;
    }
}

TEST(JobControlByte, PauseNeverUndoesACancel) {
    JobControl control{0};
    EXPECT_TRUE(request_pause(control));
    EXPECT_EQ(read_job_signal(control), JobSignal::Pause);
    request_cancel(control);
    EXPECT_FALSE(request_pause(control));
    EXPECT_EQ(read_job_signal(control), JobSignal::Cancel);
    control = 7;
    EXPECT_EQ(read_job_signal(control), JobSignal::Run);
}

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
    sink(JobProgress::downloading(50, 100));  // dropped
    sink(JobProgress::of(Phase::Verifying));
    sink(JobProgress::of(Phase::Installing));
    EXPECT_EQ(progress_events(*shared),
              (std::vector<JobProgress>{JobProgress::downloading(0, 100), JobProgress::downloading(30, 100),
                                        JobProgress::downloading(100, 100), JobProgress::reconnecting(40, 100),
                                        JobProgress::of(Phase::Verifying), JobProgress::of(Phase::Installing)}));
}

TEST(ProgressSinks, DropIntermediateValuesWhenTheClockGoesBack) {
    auto shared = std::make_shared<BackendShared>(UiWaker{});
    testing::FakeClock clock;
    auto sink = app_progress_sink(shared, "a", clock);
    sink(JobProgress::downloading(0, 100));
    clock.set_unix_seconds(1'600'000'000);  // steady time now lies before the last send
    sink(JobProgress::downloading(5, 100));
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
    bank(JobProgress::downloading(5, 10));
    EXPECT_FALSE(*sent);
    EXPECT_EQ(progress_events(*shared).size(), 1u);

    auto plain = plain_progress_sink(shared, "marovela-piano");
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

TEST(Workers, ReportAFailureInsteadOfEndingTheProcess) {
    testing::LogCapture capture;
    std::atomic<bool> ran = false;
    spawn_worker("app job", [&] {
        ran = true;
        throw std::runtime_error("disk on fire");
    });
    for (int i = 0; i < 400 && capture.records().empty(); ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(ran);
    ASSERT_FALSE(capture.records().empty());
    EXPECT_NE(capture.records().front().message.find("disk on fire"), std::string::npos);
}

TEST(Guarded, StaysUsableAfterAHolderFailed) {
    Guarded<std::map<std::string, int>> part;
    EXPECT_THROW(part.with([](auto& value) {
        value["kept"] = 1;
        throw std::runtime_error("holder failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(part.copy().at("kept"), 1);
    part.with([](auto& value) { value["next"] = 2; });
    EXPECT_EQ(part.copy().size(), 2u);
}

TEST(PictureRequests, ForgettingLetsTheNextRequestStart) {
    BackendShared shared(UiWaker{});
    shared.picture_requests.with([](auto& ids) { ids.insert("marovela-piano"); });
    forget_picture_request(shared, "marovela-piano");
    forget_picture_request(shared, "marovela-piano");
    EXPECT_TRUE(shared.picture_requests.copy().empty());
    send_picture_result(shared, "marovela-piano", "main", std::string("no picture"));
    auto taken = take_events(shared);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(std::get<events::Picture>(taken[0]).name, "main");
}

}  // namespace
}  // namespace marovela
