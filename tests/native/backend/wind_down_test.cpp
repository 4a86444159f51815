// The quit's wind-down: the placing gate on its own, then the real backend told
// to wind down while a portable update is halfway through moving its files, while
// a download runs, with nothing to do, and while every kind of worker waits.
#include "backend_fixture.hpp"

#include "native/core/placing_gate.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using testing::BackendBed;
using Strings = std::vector<std::string>;

TEST(PlacingGate, ClosingRefusesNewPassesCancelsTheHeldOnesAndWaitsForThem) {
    PlacingGate gate;
    JobControl placing{0};
    JobControl other{0};
    PlacingGate::Pass pass = gate.enter(placing);
    ASSERT_TRUE(pass.is_held());
    EXPECT_FALSE(gate.wait_until_left(0ms));

    gate.close();
    EXPECT_TRUE(gate.is_closed());
    EXPECT_EQ(read_job_signal(placing), JobSignal::Cancel);
    EXPECT_EQ(read_job_signal(other), JobSignal::Run);  // only the jobs inside are told
    EXPECT_FALSE(gate.enter(other).is_held());
    EXPECT_FALSE(gate.wait_until_left(20ms));

    std::thread leaver([&] {
        std::this_thread::sleep_for(50ms);
        pass = PlacingGate::Pass();
    });
    EXPECT_TRUE(gate.wait_until_left(30s));
    leaver.join();
}

TEST(PlacingGate, AMovedPassIsLeftOnce) {
    PlacingGate gate;
    JobControl first{0};
    JobControl second{0};
    PlacingGate::Pass a = gate.enter(first);
    PlacingGate::Pass b = gate.enter(second);
    a = std::move(b);  // leaves the first job's place, takes over the second's
    EXPECT_FALSE(b.is_held());
    b = PlacingGate::Pass();
    EXPECT_FALSE(gate.wait_until_left(0ms));
    a = PlacingGate::Pass();
    EXPECT_TRUE(gate.wait_until_left(0ms));
}

// An installed 1.0.0 that the feed's 2.1.0 updates. The placed program's version
// is read in the update's commit step, after the new files have been moved into
// place and before the record is stored: the stand-in reader holds the job there
// until the test lets it go.
class WindDown : public ::testing::Test, public BackendBed {
protected:
    void SetUp() override {
        testing::write_test_file(program(), "version 1.0.0");
        testing::write_test_file(sounds(), "old sounds");
        ASSERT_TRUE(save_installed({{"marovela-piano", Record{.version = "1.0.0", .kind = PackageKind::PortableZip,
                                                               .path = program(), .files = {program(), sounds()}}}},
                                   installed_file_path(dirs)));
    }
    void TearDown() override { let_go(); }

    std::filesystem::path program() const { return app_folder() / "marovela-piano.exe"; }
    std::filesystem::path sounds() const { return app_folder() / "data" / "sounds.bin"; }

    // Builds the backend with the holding reader; `placed_version` is what it reads.
    // The hold lives as long as the job thread that may still use it.
    void build_holding(std::optional<std::string> placed_version) {
        m_hold = std::make_shared<Hold>();
        build([hold = m_hold, placed_version](BackendStartup& s) {
            s.engines.read_exe_version = [hold, placed_version](const std::filesystem::path&) {
                std::unique_lock lock(hold->mutex);
                hold->holding = true;
                hold->changed.notify_all();
                hold->changed.wait(lock, [&] { return hold->let_go; });
                return placed_version ? parse_version_lenient(*placed_version) : std::nullopt;
            };
        });
        wait_for_text("InstallRecord marovela-piano Marovela Launcher 1.0.0");
        check_feed();
    }
    bool wait_until_holding() {
        std::unique_lock lock(m_hold->mutex);
        return m_hold->changed.wait_for(lock, 30s, [this] { return m_hold->holding; });
    }
    void let_go() {
        if (!m_hold)
            return;
        std::lock_guard lock(m_hold->mutex);
        m_hold->let_go = true;
        m_hold->changed.notify_all();
    }
    std::future<bool> wind_down_on_another_thread(std::chrono::milliseconds limit) {
        return std::async(std::launch::async, [this, limit] { return backend->wind_down(limit); });
    }

    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool let_go = false;
    };
    std::shared_ptr<Hold> m_hold;
};

TEST_F(WindDown, WaitsForAnUpdateThatIsMovingFilesAndLeavesTheOldOrTheNewAppOnDisk) {
    const struct {
        const char* name;
        std::optional<std::string> placed_version;  // 2.1.0: the commit goes on; else it rolls back
        std::string program_text;
        std::size_t sounds_size;
        std::string recorded;
    } cases[] = {
        {"commits", "2.1.0", "version 2.1.0", 300'000, "2.1.0"},
        {"rolls back", "9.9.9", "version 1.0.0", 10, "1.0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.reset();
        clear();
        SetUp();
        build_holding(c.placed_version);
        backend->submit(commands::Install{"marovela-piano"});
        ASSERT_TRUE(wait_until_holding());
        // The new program is in place and the old one in the backup: half done.
        EXPECT_EQ(testing::read_test_file(program()), "version 2.1.0");

        std::future<bool> wound_down = wind_down_on_another_thread(30s);
        EXPECT_EQ(wound_down.wait_for(200ms), std::future_status::timeout);  // it can't end while files move
        let_go();
        ASSERT_EQ(wound_down.wait_for(30s), std::future_status::ready);
        EXPECT_TRUE(wound_down.get());
        // Right when the wait ends, without waiting for the job's events.
        EXPECT_EQ(testing::read_test_file(program()), c.program_text);
        EXPECT_EQ(std::filesystem::file_size(sounds()), c.sounds_size);
        const InstalledApps records = installed_file();
        ASSERT_TRUE(records.contains("marovela-piano"));
        EXPECT_EQ(records.at("marovela-piano").version, c.recorded);
        wait_for_text("JobFailed");
    }
}

TEST_F(WindDown, ALimitThatPassesWhileFilesMoveReturnsFalse) {
    build_holding("2.1.0");
    backend->submit(commands::Install{"marovela-piano"});
    ASSERT_TRUE(wait_until_holding());
    EXPECT_FALSE(backend->wind_down(50ms));
    let_go();
    EXPECT_EQ(wait_for_text("JobFailed").back(), "JobFailed marovela-piano: Marovela Piano updated to 2.1.0");
}

TEST_F(WindDown, StopsADownloadAtOnceKeepingItsPartialFileAndAdmitsNoNewJob) {
    build_holding("2.1.0");
    stall_downloads = true;
    backend->submit(commands::Install{"marovela-piano"});
    const std::uint64_t half = asset_bytes.size() / 2;
    wait_for_partial_download(half);
    std::future<bool> wound_down = wind_down_on_another_thread(30s);
    ASSERT_EQ(wound_down.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(wound_down.get());
    const Strings events = wait_for_text("JobFailed");
    EXPECT_EQ(events.back(), "JobFailed marovela-piano: paused");
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "KeptDownload marovela-piano " + std::to_string(half) + "/" + std::to_string(asset_bytes.size())),
              events.end());
    EXPECT_EQ(testing::read_test_file(program()), "version 1.0.0");

    // The program is quitting: a late command starts nothing and says nothing.
    release_stall();
    clear();
    backend->submit(commands::Install{"marovela-piano"});
    backend->submit(commands::Uninstall{"marovela-piano"});
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(backend->take_events().empty());
    EXPECT_EQ(testing::read_test_file(program()), "version 1.0.0");
}

TEST_F(WindDown, WithNoJobItReturnsTrueAtOnce) {
    build();
    std::future<bool> wound_down = wind_down_on_another_thread(std::chrono::hours(1));
    ASSERT_EQ(wound_down.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(wound_down.get());
}

// A quit while every kind of worker waits: a download, a feed check and a
// picture fetch on the loopback server, which never answers them, and a local
// scan in its system search, which a stand-in holds until the test lets it go.
class QuitWhileWorking : public ::testing::Test, public BackendBed {
protected:
    void TearDown() override { scan->let_go(); }

    void start_every_worker() {
        // The release comes from the saved feed, so that the feed's back-off lets
        // the check below ask at once.
        testing::write_test_file(dirs.cache / "feed.json", feed_text());
        build([scan = scan](BackendStartup& s) {
            s.services.find_system_install = [scan](const CatalogueEntry&) -> std::optional<DetectedInstall> {
                scan->hold_once_armed();
                return std::nullopt;
            };
            static constexpr std::string_view kPictures[] = {"front", "back"};
            static const AppDetails kRow{.id = "marovela-piano", .pictures = kPictures};
            s.details_for = [](std::string_view id) { return id == "marovela-piano" ? &kRow : nullptr; };
        });
        wait_for_text("InstallRecord marovela-piano none");
        clear();
        stall_downloads = true;
        backend->submit(commands::Install{"marovela-piano"});
        wait_for([](const std::string& text) { return text == "Progress marovela-piano"; });
        scan->arm();
        backend->submit(commands::Refresh{});
        ASSERT_TRUE(scan->wait_until_holding());
        stall_feed = true;
        stall_pictures = true;
        backend->submit(commands::CheckFeed{true});
        backend->submit(commands::FetchPictures{"marovela-piano"});
        for (int i = 0; i < 3000 && held_requests < 2; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(held_requests, 2);
        bank_jobs_before_quit = bank_jobs;
    }

    // Holds the first system search after arm() until let_go(): the scan's,
    // since the other workers search only after the quit has stopped them.
    struct ScanHold {
        void arm() { armed = true; }
        void hold_once_armed() {
            if (!armed.exchange(false))
                return;
            std::unique_lock lock(mutex);
            holding = true;
            changed.notify_all();
            changed.wait(lock, [&] { return let_go_done; });
        }
        bool wait_until_holding() {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, 30s, [&] { return holding; });
        }
        void let_go() {
            std::lock_guard lock(mutex);
            let_go_done = true;
            changed.notify_all();
        }
        std::atomic<bool> armed{false};
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool let_go_done = false;
    };
    std::shared_ptr<ScanHold> scan = std::make_shared<ScanHold>();
    int bank_jobs_before_quit = 0;
};

TEST_F(QuitWhileWorking, StopsWhatCanStopWaitsForTheScanAndJoinsEveryWorker) {
    start_every_worker();
    std::future<bool> wound_down = std::async(std::launch::async, [this] { return backend->wind_down(30s); });
    EXPECT_EQ(wound_down.wait_for(200ms), std::future_status::timeout);  // the scan's step still runs
    scan->let_go();
    ASSERT_EQ(wound_down.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(wound_down.get());

    // Every worker has ended by now: their last events are queued and the scan
    // and the app job have both run their closing sound-bank step.
    const Strings events = testing::event_texts(backend->take_events());
    for (const char* last : {"FeedCheckFinished Unreachable", "Picture front: the request was stopped",
                             "Picture back: the request was stopped", "JobFailed marovela-piano: paused"})
        EXPECT_NE(std::find(events.begin(), events.end(), last), events.end()) << last;
    EXPECT_EQ(bank_jobs, bank_jobs_before_quit + 2);
    // The download kept its partial file for the next start.
    const std::string kept =
        "KeptDownload marovela-piano " + std::to_string(asset_bytes.size() / 2) + "/" + std::to_string(asset_bytes.size());
    EXPECT_NE(std::find(events.begin(), events.end(), kept), events.end());
}

TEST_F(QuitWhileWorking, AScanThatOutlastsTheLimitIsNamedAndEndsSafelyAfterTheBackend) {
    testing::LogCapture logs;
    start_every_worker();
    EXPECT_TRUE(backend->wind_down(300ms));  // nothing was placing files
    // The others may stop just late enough to be named too on a slow machine.
    const auto records = logs.records();
    EXPECT_NE(std::find_if(records.begin(), records.end(),
                           [](const testing::CapturedRecord& r) {
                               return r.level == platform::LogLevel::Warn &&
                                      r.message.starts_with("quit while still running: ") &&
                                      r.message.find("the local scan") != std::string::npos;
                           }),
              records.end());
    backend.reset();
    scan->let_go();
    // The scan ends on its own, with the state it shares, and lets go of all of it.
    for (int i = 0; i < 3000 && bank_job_count.use_count() > 1; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(bank_jobs, bank_jobs_before_quit + 2);
    EXPECT_EQ(bank_job_count.use_count(), 1);
}

}  // namespace
}  // namespace marovela
