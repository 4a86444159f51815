// The task runner: its threads, their stop bytes, the refusal after closing, the
// join within a limit, and the threads that outlast it or the runner.
#include "native/core/task_runner.hpp"

#include "native/core/guarded.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Names = std::vector<std::string>;

// A gate that bodies wait at until the test opens it. Shared, so that a body
// that outlasts the test's scope still has it.
struct Latch {
    void open() {
        {
            std::lock_guard lock(mutex);
            is_open = true;
        }
        opened.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return is_open; });
    }
    // Waits until the latch opens or the stop byte leaves Run; true when stopped.
    bool wait_or_stop(const JobControl& stop) {
        std::unique_lock lock(mutex);
        while (!is_open) {
            if (read_job_signal(stop) != JobSignal::Run)
                return true;
            opened.wait_for(lock, 5ms);
        }
        return false;
    }
    std::mutex mutex;
    std::condition_variable opened;
    bool is_open = false;
};

// Waits (bounded) until `done` holds.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 6000 && !done(); ++i)
        std::this_thread::sleep_for(5ms);
    return done();
}

Clock::time_point in(std::chrono::milliseconds limit) { return Clock::now() + limit; }

TEST(TaskRunner, RunsEachTaskOnAThreadOfItsOwnAndJoinsThemAll) {
    TaskRunner runner;
    auto latch = std::make_shared<Latch>();
    auto threads = std::make_shared<Guarded<std::set<std::thread::id>>>();
    for (const char* what : {"a", "b", "c"})
        ASSERT_TRUE(runner.start(what, [latch, threads](const JobControl&) {
            threads->with([](auto& ids) { ids.insert(std::this_thread::get_id()); });
            latch->wait();
        }));
    EXPECT_EQ(runner.running(), 3u);
    EXPECT_EQ(runner.join_until(in(20ms)), (Names{"a", "b", "c"}));  // all still waiting

    latch->open();
    EXPECT_EQ(runner.join_until(in(30s)), Names{});
    EXPECT_EQ(runner.running(), 0u);
    const auto ids = threads->copy();
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_FALSE(ids.contains(std::this_thread::get_id()));
}

TEST(TaskRunner, CancelStopsOnlyThatTaskAndCloseStopsTheRest) {
    TaskRunner runner;
    auto latch = std::make_shared<Latch>();  // never opened: only the stop bytes end the tasks
    auto stopped = std::make_shared<std::atomic<int>>(0);
    const auto body = [latch, stopped](const JobControl& stop) {
        if (latch->wait_or_stop(stop))
            ++*stopped;
    };
    const auto first = runner.start("first", body);
    ASSERT_TRUE(runner.start("second", body));
    ASSERT_TRUE(first);

    runner.cancel(*first);
    EXPECT_TRUE(eventually([&] { return runner.running() == 1; }));
    EXPECT_EQ(runner.join_until(in(20ms)), Names{"second"});
    runner.cancel(*first);  // an ended task: nothing happens

    runner.close();
    EXPECT_EQ(runner.join_until(in(30s)), Names{});
    EXPECT_EQ(stopped->load(), 2);
}

TEST(TaskRunner, RefusesWorkOnceClosedWithoutRunningIt) {
    TaskRunner runner;
    ASSERT_TRUE(runner.start("before", [](const JobControl&) {}));
    runner.close();
    auto ran = std::make_shared<std::atomic<bool>>(false);
    const auto refused = runner.start("after", [ran](const JobControl&) { *ran = true; });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the program is quitting");
    EXPECT_EQ(runner.join_until(in(30s)), Names{});
    EXPECT_FALSE(ran->load());
}

TEST(TaskRunner, ReportsWhatABodyThrowsAndCountsTheTaskEnded) {
    testing::LogCapture capture;
    TaskRunner runner;
    ASSERT_TRUE(runner.start("the feed check", [](const JobControl&) { throw std::runtime_error("disk on fire"); }));
    EXPECT_EQ(runner.join_until(in(30s)), Names{});
    EXPECT_EQ(capture.messages(), Names{"internal error: the feed check: disk on fire"});
}

// A body that ignores its stop byte outlasts the join's limit and then the runner
// itself; it still finishes with everything it holds intact.
TEST(TaskRunner, ATaskThatOutlastsTheLimitAndTheRunnerEndsSafelyOnItsOwn) {
    auto latch = std::make_shared<Latch>();
    auto result = std::make_shared<Guarded<std::string>>();
    auto runner = std::make_unique<TaskRunner>();
    ASSERT_TRUE(runner->start("the stubborn scan", [latch, result](const JobControl& stop) {
        latch->wait();
        result->replace(read_job_signal(stop) == JobSignal::Cancel ? "ended after the cancel" : "never told");
    }));
    ASSERT_TRUE(runner->start("the quick check", [](const JobControl&) {}));
    runner->close();
    // The quick check has ended by itself before the join, however slow the machine.
    EXPECT_TRUE(eventually([&] { return runner->running() == 1; }));
    EXPECT_EQ(runner->join_until(in(50ms)), Names{"the stubborn scan"});
    runner.reset();  // never waits for the task still running

    latch->open();
    EXPECT_TRUE(eventually([&] { return !result->copy().empty(); }));
    EXPECT_EQ(result->copy(), "ended after the cancel");
    EXPECT_TRUE(eventually([&] { return result.use_count() == 1; }));  // the body has let go
}

// When a task's body holds the last reference to the runner's owner, the owner
// and so the runner end on that very thread: neither may wait for itself.
TEST(TaskRunner, EndsOnItsOwnThreadWhenATaskHeldTheLastReference) {
    struct Owner {
        TaskRunner runner;
        std::shared_ptr<std::atomic<bool>> destroyed_elsewhere = std::make_shared<std::atomic<bool>>(false);
        const std::thread::id creator = std::this_thread::get_id();
        ~Owner() { *destroyed_elsewhere = std::this_thread::get_id() != creator; }
    };
    auto owner = std::make_shared<Owner>();
    const auto destroyed_elsewhere = owner->destroyed_elsewhere;
    auto latch = std::make_shared<Latch>();
    // A task that joins its own runner is not waited for: it would wait for itself.
    auto self_join = std::make_shared<Guarded<std::optional<Names>>>();
    ASSERT_TRUE(owner->runner.start("the holder", [owner, latch, self_join](const JobControl&) {
        self_join->replace(owner->runner.join_until(in(30s)));
        latch->wait();
    }));
    EXPECT_TRUE(eventually([&] { return self_join->copy().has_value(); }));
    EXPECT_EQ(self_join->copy(), std::optional<Names>(Names{}));
    owner.reset();
    latch->open();
    EXPECT_TRUE(eventually([&] { return destroyed_elsewhere->load(); }));
}

}  // namespace
}  // namespace marovela
