// The feed check against a loopback feed server, with a fake clock and fixed
// randomness: its start rule, attempts, saved copy and the events it sends.
#include "native/backend/feed_check_worker.hpp"

#include "native/net/log_targets.hpp"
#include "support/fake_clock.hpp"
#include "support/log_capture.hpp"
#include "support/loopback_server.hpp"
#include "support/scratch_folder.hpp"
#include "support/test_socket.hpp"

#include "event_text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::LoopbackConnection;
using testing::LoopbackRequest;
using testing::LoopbackServer;
using testing::http_answer;
using Strings = std::vector<std::string>;

// Runs the feed check against a loopback server and compares the events, the saved feed, the
// throttle and the log lines it leaves behind. Most tests go through run_check, which runs the
// worker on the test's own thread and then takes the events, while the start rule is tested
// through spawn_feed_check. Waits go to a fake clock that adds them up, so retries and hold-offs
// take no real time. The throttle, the stored releases and the log last for a whole test, so tests
// that check several times reset the throttle in between.
constexpr std::int64_t kStart = 1'800'000'000;

// A feed whose piano release (when a tag is given) has one Windows package whose
// link begins with `links`, and optionally a launcher release.
std::string feed_document(std::optional<std::string> piano_tag, const std::string& links,
                          std::optional<std::string> launcher_tag = std::nullopt) {
    // Starts as an object so that a feed without either tag is written with empty braces; a fresh
    // json value would be written as null.
    json apps = json::object();
    if (piano_tag) {
        const std::string name = "marovela-piano-" + *piano_tag + "-windows-x64.msi";
        json asset = {{"name", name}, {"size_bytes", 10}, {"download_url", links + name}, {"sha256", std::string(64, 'a')}};
        json release = {{"tag", *piano_tag}, {"assets", json::array({asset})}};
        apps["marovela-piano"] = json{{"latest_release", release}};
    }
    if (launcher_tag)
        apps["marovela-launcher"] = json{{"latest_release", json{{"tag", *launcher_tag}}}};
    // Each document carries one announcement and no alert, which is why the tests expect
    // FeedLoaded 1/0.
    return json{{"release_info", {{"apps", apps}}},
                {"important_notices",
                 {{"announcements", {{{"title", "News"}, {"body", "b"}}}}, {"alerts", json::array()}}}}
        .dump();
}

// The order of the members matters: the mutex and condition variable come before the shared state
// whose waker uses them, the answer before the server that calls it, and the server before the
// addresses taken from it.
class FeedCheck : public ::testing::Test {
protected:
    FeedCheck() {
        shared->feed_throttle.with([&](FeedThrottle& t) { t.file = dirs.cache / "feed-throttle.json"; });
        // The version that launcher releases in the feed are measured against.
        services.running_launcher_version = [] { return parse_version_lenient("0.7.5"); };
    }
    // A worker thread lets go of the shared state as it ends; wait for that, so that
    // none outlives the fixture it wakes.
    void TearDown() override {
        // Waits at most 2000 × 5 ms = 10 s. A use count of 1 means that only the fixture still
        // holds the shared state.
        for (int i = 0; i < 2000 && shared.use_count() > 1; ++i)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(shared.use_count(), 1);
    }

    BackendContext context(bool with_agents = true) {
        std::optional<HttpClients> agents;
        // Left empty, this stands for a start on which no HTTPS client could be made.
        if (with_agents)
            agents = *make_http_clients(std::nullopt);
        return BackendContext{dirs, address, shared, agents, Platform{}, services, &clock, &random};
    }
    Strings run_check() {
        // Calling the worker directly passes by spawn_feed_check, so the flag is raised here by
        // hand. The tests can then see that the worker lowers it again.
        shared->feed_check_running.store(1);
        feed_check_worker(FeedCheckJob{context(), false}, stop);
        return testing::event_texts(take_events(*shared));
    }
    // Keeps only the lines of the backend's own log target. The log is never emptied, so in a test
    // with several checks the list grows from one to the next.
    Strings backend_lines() const {
        Strings lines;
        for (const auto& record : logs.records())
            if (record.target == kBackendLogTarget)
                lines.push_back(record.message);
        return lines;
    }
    void save_feed(const std::string& bytes) { testing::write_test_file(dirs.cache / "feed.json", bytes); }
    std::optional<Release> stored_release() {
        return shared->releases.with([](const auto& releases) -> std::optional<Release> {
            const auto found = releases.find("marovela-piano");
            return found == releases.end() ? std::nullopt : std::optional(found->second);
        });
    }
    // An address on which nothing listens.
    static std::string closed_address() {
        // Port 0 lets the system choose a free port, which is written back into the variable. The
        // socket is closed at once, so a connection to that port is refused.
        std::uint16_t port = 0;
        testing::close_socket(testing::listen_on_loopback(port));
        return "http://127.0.0.1:" + std::to_string(port) + "/launcher/feed.json";
    }

    testing::ScratchFolder folder;
    DataDirs dirs{folder / "data", folder / "cache"};
    std::mutex mutex;
    std::condition_variable woken;
    // Taking the lock keeps a wake-up from falling between the waiter's look at the events and its
    // sleep, where it would be lost.
    std::shared_ptr<BackendShared> shared = std::make_shared<BackendShared>([this] {
        std::lock_guard lock(mutex);
        woken.notify_all();
    });
    testing::FakeClock clock{kStart};
    testing::FixedRandom random{0.5};
    BackendServices services;
    testing::LogCapture logs;
    std::function<std::string(const LoopbackRequest&)> answer = [](const LoopbackRequest&) {
        return http_answer(503, "");
    };
    // The answer is looked up at each request, so a test can replace it between two checks without
    // a new server.
    LoopbackServer server{[this](const LoopbackRequest& request, LoopbackConnection& connection) {
        connection.send(answer(request));
    }};
    std::string address = server.url("/launcher/feed.json");
    std::string links = server.url("/launcher/files/");
    // Zero means run. A cancel stays in place until zero is stored again, so a test that stops
    // more than one check has to reset it.
    JobControl stop{0};
};

TEST_F(FeedCheck, FetchesSavesAndPublishesInOrder) {
    // The trailing line break and blanks mean nothing in JSON. They are there to show that the
    // saved copy holds the server's bytes as they came, not a rewritten document.
    const std::string body = feed_document("2.3.1", links, "0.8.0") + "\n  ";
    answer = [&](const LoopbackRequest&) { return http_answer(200, body); };
    // A signed-in account adds an Account event right after the start. The other tests have none
    // and don't expect that event.
    shared->account.with([](AccountState& state) { state.signed_in = "ada@example.com"; });

    EXPECT_EQ(run_check(), (Strings{"FeedCheckStarted", "Account ada@example.com", "FeedLoaded 1/0",
                                    "AppRelease marovela-piano 2.3.1", "LauncherRelease 0.8.0",
                                    "KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing",
                                    "FeedCheckFinished Fetched"}));
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_EQ(server.requests()[0].header("Accept"), "application/json");
    EXPECT_EQ(testing::read_test_file(dirs.cache / "feed.json"), body);
    // The local mirror's own links are trusted, so the release keeps its package.
    ASSERT_TRUE(stored_release());
    EXPECT_EQ(stored_release()->assets.size(), 1u);
    // Still the start time, because a first attempt that succeeds never sleeps and the fake clock
    // hasn't moved.
    EXPECT_EQ(shared->last_feed_check.copy(), kStart);
    EXPECT_EQ(shared->feed_check_running.load(), 0);
    EXPECT_EQ(shared->all_apps_answered.load(), 1);
    const FeedThrottle throttle = shared->feed_throttle.copy();
    EXPECT_TRUE(throttle.reached);
    EXPECT_EQ(throttle.failures, 0u);
    EXPECT_EQ(clock.slept_ms(), 0);
}

TEST_F(FeedCheck, FirstStartWithTheServerDownTriesOnce) {
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "nothing listens" : "HTTP 503");
        if (refused)
            address = closed_address();
        // The server's count runs on over both rounds, so only the difference belongs to this one.
        // It is 1 for the 503 and 0 when the address leads to a closed port.
        const std::size_t before = server.request_count();
        EXPECT_EQ(run_check(), (Strings{"FeedCheckStarted", "AppRelease marovela-piano failed: the release feed couldn't be reached",
                                        "KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing",
                                        "FeedCheckFinished Unreachable"}));
        EXPECT_EQ(server.request_count() - before, refused ? 0u : 1u);
        EXPECT_EQ(clock.slept_ms(), 0);
        EXPECT_EQ(shared->all_apps_answered.load(), 0);
        EXPECT_FALSE(std::filesystem::exists(dirs.cache / "feed.json"));
        const Strings lines = backend_lines();
        ASSERT_FALSE(lines.empty());
        // Only the start of the line is compared, because the reason after it differs between a
        // refused connection and an HTTP status.
        EXPECT_TRUE(lines.back().starts_with("release feed unavailable (try 1): ")) << lines.back();
        // Let the next round start from a fresh throttle.
        shared->feed_throttle.with([](FeedThrottle& t) { t = FeedThrottle{.file = t.file}; });
    }
    // One line from each round, so neither of them tried a second time.
    EXPECT_EQ(backend_lines().size(), 2u);
}

TEST_F(FeedCheck, AnUnreadableAnswerIsRetriedWithSpacingAndNeverSaved) {
    const std::string saved = feed_document("2.0.0", links);
    save_feed(saved);
    // The status is 200 and the body is cut off, so the check can turn it down only by reading it.
    answer = [](const LoopbackRequest&) { return http_answer(200, R"({"release_info": )"); };

    // The saved feed still supplies the notices and the release, but the check ends as Unreachable
    // because nothing new was read.
    EXPECT_EQ(run_check(), (Strings{"FeedCheckStarted", "FeedLoaded 1/0", "AppRelease marovela-piano 2.0.0",
                                    "KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing",
                                    "FeedCheckFinished Unreachable"}));
    EXPECT_EQ(server.request_count(), 3u);
    // Two and then four seconds between the starts of the attempts, as the throttle spaces them.
    EXPECT_EQ(clock.slept_ms(), 6000);
    EXPECT_EQ(testing::read_test_file(dirs.cache / "feed.json"), saved);
    EXPECT_EQ(backend_lines(), (Strings{"the release feed answered with something unreadable (try 1)",
                                        "the release feed answered with something unreadable (try 2)",
                                        "the release feed answered with something unreadable (try 3)"}));
    // Each unreadable answer counts as a failure for the throttle, just as an unanswered request
    // would.
    EXPECT_EQ(shared->feed_throttle.copy().failures, 3u);
    // The saved release came through the mirror too, with its package.
    ASSERT_TRUE(stored_release());
    EXPECT_EQ(stored_release()->assets.size(), 1u);
}

TEST_F(FeedCheck, ARateLimitEndsTheCheckAfterOneRequest) {
    save_feed(feed_document("2.0.0", links));
    answer = [](const LoopbackRequest&) { return http_answer(429, "", {{"Retry-After", "7200"}}); };

    EXPECT_EQ(run_check().back(), "FeedCheckFinished Unreachable");
    // An unreadable answer gets three attempts, but being told to slow down ends the check after
    // the first.
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_EQ(backend_lines(), Strings{"the Marovela release feed asked us to slow down (HTTP 429); holding off"});
    const FeedThrottle throttle = shared->feed_throttle.copy();
    EXPECT_EQ(throttle.throttles, 1u);
    // Retry-After 7200 s with the jitter 0.5: 7200 × 1.25.
    EXPECT_EQ(throttle.not_before, kStart + 9000);
}

TEST_F(FeedCheck, ALongHoldOffSendsNoRequest) {
    save_feed(feed_document("2.0.0", links));
    // Eleven seconds is just past the limit: a hold-off of 10 s is waited out, and one of 11 s
    // makes the check use the saved feed without asking.
    shared->feed_throttle.with([](FeedThrottle& t) { t.not_before = kStart + 11; });
    EXPECT_EQ(run_check(), (Strings{"FeedCheckStarted", "FeedLoaded 1/0", "AppRelease marovela-piano 2.0.0",
                                    "KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing",
                                    "FeedCheckFinished Unreachable"}));
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_EQ(backend_lines(), Strings{"holding off the Marovela release feed for 11 s"});

    // Ten seconds are waited out instead.
    answer = [&](const LoopbackRequest&) { return http_answer(200, feed_document("2.1.0", links)); };
    shared->feed_throttle.with([&](FeedThrottle& t) { t.not_before = clock.unix_seconds() + 10; });
    EXPECT_EQ(run_check().back(), "FeedCheckFinished Fetched");
    // All of this comes from the second check, since the first one slept nothing before it gave
    // up.
    EXPECT_EQ(clock.slept_ms(), 10'000);
    EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(FeedCheck, AHoldOffAfterAFailedAttemptEndsTheCheckSilently) {
    save_feed(feed_document("2.0.0", links));
    // Once the server counts as reached, a failure holds the feed off for minutes.
    shared->feed_throttle.with([](FeedThrottle& t) { t.reached = true; });
    // On a first start a failure leaves the server not yet reached; here it was reached before,
    // and the saved feed is used after a single request.
    EXPECT_EQ(run_check().back(), "FeedCheckFinished Unreachable");
    EXPECT_EQ(server.request_count(), 1u);
    const Strings lines = backend_lines();
    // A single line means that the hold-off set by the failure isn't logged on top of the failure
    // itself.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("release feed unavailable (try 1): ")) << lines[0];
}

// The quit's stop: during a request that gets no answer, or during a hold-off
// that the check waits out, the check gives up at once, fetches nothing more,
// counts no failure against the next start's check and ends with the saved feed.
TEST_F(FeedCheck, AStoppedCheckGivesUpItsRequestOrItsWaitAndCountsNoFailure) {
    // Stops the check as soon as it first sleeps.
    class StoppingClock final : public platform::Clock {
    public:
        StoppingClock(testing::FakeClock& inner, JobControl& stop) : m_inner(inner), m_stop(stop) {}
        std::int64_t unix_seconds() const override { return m_inner.unix_seconds(); }
        std::chrono::steady_clock::time_point steady_now() const override { return m_inner.steady_now(); }
        // Sleeps first and cancels afterwards, so the check has exactly one slice of its wait
        // behind it when it can first see the stop.
        void sleep_for(std::chrono::milliseconds duration) const override {
            m_inner.sleep_for(duration);
            request_cancel(m_stop);
        }

    private:
        testing::FakeClock& m_inner;
        JobControl& m_stop;
    };
    StoppingClock stopping_clock(clock, stop);
    // Set in the server's handler and read by the quit thread, hence atomic.
    std::atomic<bool> asked{false};
    answer = [&](const LoopbackRequest&) {
        asked = true;
        // Holds the answer back until the stop is seen, for at most 3000 × 10 ms = 30 s, so the
        // check can't end by getting its answer first.
        for (int i = 0; i < 3000 && read_job_signal(stop) == JobSignal::Run; ++i)
            std::this_thread::sleep_for(10ms);
        return http_answer(503, "");
    };
    save_feed(feed_document("2.0.0", links));
    // In the first case the hold-off is already over and the check goes straight to its request,
    // without sleeping. In the second the 5 s hold-off is waited in slices, and the stop after the
    // first slice leaves 100 ms slept and no request sent.
    const struct {
        const char* name;
        std::int64_t hold_off;  // seconds
        std::size_t requests;
        std::int64_t slept_ms;
    } cases[] = {
        {"during a request", 0, 1, 0},
        {"during a hold-off", 5, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cancel of the round before is still in place and would end this check before it
        // began.
        stop.store(0);
        asked = false;
        const std::int64_t hold_until = clock.unix_seconds() + c.hold_off;
        // The file has to be carried over, because assigning a new throttle replaces it too.
        shared->feed_throttle.with(
            [&](FeedThrottle& t) { t = FeedThrottle{.file = t.file, .not_before = hold_until, .reached = true}; });
        const std::size_t requests_before = server.request_count();
        const std::int64_t slept_before = clock.slept_ms();
        std::thread quit([&] {
            for (int i = 0; i < 3000 && !asked; ++i)
                std::this_thread::sleep_for(10ms);
            request_cancel(stop);
        });
        // run_check would build its own context with the plain fake clock, so the worker is called
        // by hand here with the stopping one.
        BackendContext stopped_context = context();
        stopped_context.clock = &stopping_clock;
        shared->feed_check_running.store(1);
        feed_check_worker(FeedCheckJob{stopped_context, false}, stop);
        // Joined before the next round clears the stop, or a late cancel could hit that round's
        // check.
        quit.join();
        EXPECT_EQ(testing::event_texts(take_events(*shared)),
                  (Strings{"FeedCheckStarted", "FeedLoaded 1/0", "AppRelease marovela-piano 2.0.0",
                           "KeptDownload marovela-piano none", "DownloadFlag marovela-piano missing",
                           "FeedCheckFinished Unreachable"}));
        EXPECT_EQ(server.request_count() - requests_before, c.requests);
        EXPECT_EQ(clock.slept_ms() - slept_before, c.slept_ms);
        const FeedThrottle throttle = shared->feed_throttle.copy();
        EXPECT_EQ(throttle.failures, 0u);
        // The hold-off must stay as it was set. A stop that moved it would delay the check of the
        // next start.
        EXPECT_EQ(throttle.not_before, hold_until);
        EXPECT_EQ(shared->feed_check_running.load(), 0);
    }
}

TEST_F(FeedCheck, AFailedOrEmptyCheckKeepsTheStoredRelease) {
    Release known;
    known.tag = "1.9.0";
    shared->releases.with([&](auto& releases) { releases["marovela-piano"] = known; });

    // No feed was saved, so there is no FeedLoaded and the failure follows directly on
    // FeedCheckStarted.
    EXPECT_EQ(run_check()[1], "AppRelease marovela-piano failed: the release feed couldn't be reached");
    EXPECT_EQ(stored_release(), known);

    // The failure above has left its mark on the throttle. Without a fresh one, the second check
    // could be held off instead of asking the server.
    shared->feed_throttle.with([](FeedThrottle& t) { t = FeedThrottle{.file = t.file}; });
    answer = [&](const LoopbackRequest&) { return http_answer(200, feed_document(std::nullopt, links)); };
    // Index 2 this time, because a feed was read and its FeedLoaded comes in between.
    EXPECT_EQ(run_check()[2], "AppRelease marovela-piano none");
    EXPECT_EQ(stored_release(), known);
    // A NoRelease still counts as an answer.
    EXPECT_EQ(shared->all_apps_answered.load(), 1);
}

TEST_F(FeedCheck, OffersTheLauncherReleaseOnlyWhenNewerAndNotTriedRecently) {
    // Counts how often the kind of install is looked up. Over six checks it must happen once, for
    // the one release that is offered.
    int detections = 0;
    services.detect_launcher_install_kind = [&] {
        ++detections;
        return std::optional(LauncherInstallKind{});
    };
    std::optional<std::string> tried_tag;
    // Stands in for the record of earlier tries: a release counts as tried when its tag equals the
    // one set by the case.
    services.self_update_recently_tried = [&](const std::filesystem::path& data, const Release& release) {
        EXPECT_EQ(data, dirs.data);
        return tried_tag == release.tag;
    };
    struct Case {
        std::string launcher_tag;
        std::optional<std::string> tried;
        bool offered;
    };
    // The running version is 0.7.5, so the same, an older and a pre-release tag of it are turned
    // down, and 0.8.0 is turned down only because it was tried. The offered tag has a leading v,
    // which must not disturb the comparison. An older one follows, to see whether it displaces the
    // offer.
    const std::vector<Case> cases = {
        {"0.7.5", {}, false},     {"0.7.4", {}, false}, {"0.7.5-rc.1", {}, false}, {"0.8.0", "0.8.0", false},
        {"v0.8.0", {}, true},     {"0.7.4", {}, false},
    };
    std::optional<std::string> offered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launcher_tag);
        tried_tag = c.tried;
        shared->feed_throttle.with([](FeedThrottle& t) { t = FeedThrottle{.file = t.file}; });
        answer = [&](const LoopbackRequest&) { return http_answer(200, feed_document("2.0.0", links, c.launcher_tag)); };
        const Strings events = run_check();
        EXPECT_EQ(std::count(events.begin(), events.end(), "LauncherRelease " + c.launcher_tag), c.offered ? 1 : 0);
        if (c.offered)
            offered = c.launcher_tag;
        // What was offered stays offered; nothing else replaces it.
        const std::optional<Release> kept = shared->launcher_release.copy();
        // The expected tag is carried from case to case: nothing before v0.8.0, and still v0.8.0
        // after the older release that follows it.
        EXPECT_EQ(kept ? std::optional(kept->tag) : std::nullopt, offered);
    }
    ASSERT_TRUE(shared->launcher_release.copy());
    EXPECT_EQ(shared->launcher_release.copy()->tag, "v0.8.0");
    EXPECT_EQ(detections, 1);
    EXPECT_TRUE(shared->launcher_install_kind.copy().has_value());
}

TEST_F(FeedCheck, WithoutHttpsOnlyTheFailureIsSent) {
    for (int round = 0; round < 2; ++round) {
        // The events are taken straight after the call without waiting, so the failure has to be
        // sent before the call returns. The second round shows that the first left nothing behind
        // that would block another try.
        spawn_feed_check(context(/*with_agents=*/false), /*asked_by_user=*/true);
        EXPECT_EQ(testing::event_texts(take_events(*shared)),
                  Strings{"AppRelease marovela-piano failed: secure connections aren't available"});
    }
    EXPECT_EQ(shared->feed_check_running.load(), 0);
    // With no time noted, a later start isn't put off by a check that never took place.
    EXPECT_EQ(shared->last_feed_check.copy(), std::nullopt);
}

TEST_F(FeedCheck, StartsOnlyWhenDueAndNotRunning) {
    answer = [&](const LoopbackRequest&) { return http_answer(200, feed_document("2.0.0", links)); };
    struct Case {
        std::string what;
        std::optional<std::int64_t> last_offset;  // last check's end relative to now
        bool asked_by_user;
        bool running;
        bool starts;
    };
    // The limit lies at 240 s: 239 is too soon and 240 is due. A user's request skips the limit
    // but not a check that is already running. A last check in the future, as after the clock was
    // set back, doesn't block the start.
    const std::vector<Case> cases = {
        {"first check", {}, false, false, true},
        {"239 s after the last", -239, false, false, false},
        {"240 s after the last", -240, false, false, true},
        {"asked 1 s after the last", -1, true, false, true},
        {"last check in the future", 1000, false, false, true},
        {"while a check runs", {}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t now = clock.unix_seconds();
        shared->last_feed_check.replace(c.last_offset ? std::optional(now + *c.last_offset) : std::nullopt);
        shared->feed_check_running.store(c.running ? 1 : 0);
        shared->feed_throttle.with([](FeedThrottle& t) { t = FeedThrottle{.file = t.file}; });
        spawn_feed_check(context(), c.asked_by_user);
        Strings seen;
        if (c.starts) {
            std::unique_lock lock(mutex);
            // Each look takes the events out of the queue, so they are gathered in seen across
            // several wake-ups until the closing event is the last one.
            const bool finished = woken.wait_for(lock, 20s, [&] {
                for (const std::string& text : testing::event_texts(take_events(*shared)))
                    seen.push_back(text);
                return !seen.empty() && seen.back().starts_with("FeedCheckFinished");
            });
            ASSERT_TRUE(finished);
            EXPECT_EQ(seen.front(), "FeedCheckStarted");
            // Read as soon as FeedCheckFinished is seen, so the time and the lowered flag must
            // both be in place before that event goes out.
            EXPECT_EQ(shared->last_feed_check.copy(), now);
            EXPECT_EQ(shared->feed_check_running.load(), 0);
        } else {
            EXPECT_TRUE(take_events(*shared).empty());
            // A check that doesn't start must leave the time of the last one alone, or repeated
            // calls would push the next check further and further away.
            EXPECT_EQ(shared->last_feed_check.copy(), c.last_offset ? std::optional(now + *c.last_offset) : std::nullopt);
        }
        clock.advance(1s);
    }
}

TEST(MirrorBase, IsTheMirrorAddressUpToItsLastSlash) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"http://127.0.0.1:8080/launcher/feed.json", "http://127.0.0.1:8080/launcher/"},
        {"http://localhost:1/feed.json?from=/x/y", "http://localhost:1/"},
        {"http://[::1]:9/a/b/", "http://[::1]:9/a/b/"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
        {"http://127.0.0.1:8080?x=/y", "http://127.0.0.1:8080/"},
        {"https://downloads.example.com/launcher/feed.json", std::nullopt},
        {"http://example.com:80/feed.json", std::nullopt},
    };
    for (const auto& [address, base] : cases)
        EXPECT_EQ(with_mirror_base(Feed{}, address).mirror_base, base) << address;
}

}  // namespace
}  // namespace marovela
