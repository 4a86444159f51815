// The sound-bank job on the backend's shared state: when it runs at all, how it
// registers as the piano app's job, and what it reports.
#include "native/backend/bank_job.hpp"

#include "build_config.hpp"
#include "platform/sha256.hpp"
#include "support/bank_lists.hpp"
#include "support/fake_clock.hpp"
#include "support/loopback_server.hpp"
#include "support/patience.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackConnection;
using testing::LoopbackRequest;
using testing::LoopbackServer;
using testing::http_answer;

// Runs the sound-bank job against a loopback server and a scratch folder, then judges it by the
// events it leaves in the shared state, the requests the server counted and the files on disk. The
// constructor builds the list document from the served contents and installs a piano record whose
// folder receives the banks. The server's handler answers from the two maps while the job is still
// running, so it can also look at the job map in mid-run. A test therefore changes a map, the
// record or the misbehave hook first, then calls run_bank_job, and only then takes the events.
class BankJob : public ::testing::Test {
protected:
    BankJob() {
        // Each key serves three times: as the path in the list, as the address after /files/ and
        // as the place below the piano's folder. The sizes add up to 30,000 + 20,000 = 50,000
        // bytes, the total the progress events must show.
        contents["Sons/piano-pro/a.flac"] = std::string(30'000, 'a');
        contents["Sons/piano-pro/b.flac"] = std::string(20'000, 'b');
        // The contents have to be filled in before this, because list_for takes sizes and hashes
        // from them. Only 1.5.0 gets a list here; the list of another version answers 404 until a
        // test adds one.
        lists["/lists/1.5.0"] = list_for("1.5.0");
        inputs.fetcher.emplace(*make_http_clients(std::nullopt), clock);
        inputs.links = std::make_shared<LoopbackLinks>(server);
        // Echoes the wanted version as the one release, so each installed version leads to a list
        // address of its own, and the lists map alone decides what is served there.
        inputs.releases = [this](std::string_view wanted) {
            return std::vector<BankRelease>{{std::string(wanted), server.url("/lists/" + std::string(wanted))}};
        };
        // The second check accepts only links below /files/ on this server, which is the form
        // LoopbackLinks hands out.
        inputs.trust = {server.url("/"), [this](std::string_view link) { return link.starts_with(server.url("/files/")); }};
        inputs.clock = &clock;
        install_piano("1.5.0", folder.path() / "Marovela Piano" / "Marovela Piano.exe");
    }

    // Writes one entry for each of the contents with its real size and hash, for example size
    // 30000 for a.flac, so the served bytes match the list. Paths go in without JSON escaping and
    // must not contain quotes or backslashes.
    std::string list_for(std::string_view version) const {
        std::string payload = R"({"version":")" + std::string(version) + R"(","schema_version":1,"aud":"marovela-piano","files":[)";
        bool first = true;
        for (const auto& [path, content] : contents) {
            payload += first ? "" : ",";
            first = false;
            payload += R"({"path":")" + path + R"(","size":)" + std::to_string(content.size()) + R"(,"sha256":")" +
                       *platform::sha256_hex(content) + R"("})";
        }
        return testing::bank_envelope(payload + "]}", "sig");
    }

    // Replaces the whole record, so a test can switch the version or path between two runs. An
    // empty version and a path without a folder are accepted too, and the cases where the job may
    // not run rely on that.
    void install_piano(std::string version, std::filesystem::path path) {
        shared->installed.with([&](InstalledApps& apps) {
            apps[std::string(kPianoAppId)] = Record{.version = std::move(version), .path = std::move(path)};
        });
    }

    // Keeps only a reference to the server. That holds because the inputs owning this object are
    // declared after the server in the fixture and so are destroyed before it.
    class LoopbackLinks final : public BankLinkProvider {
    public:
        explicit LoopbackLinks(const LoopbackServer& server) : m_server(server) {}
        std::expected<std::string, std::string> download_link(std::string_view, std::string_view path) const override {
            return m_server.url("/files/" + std::string(path));
        }

    private:
        const LoopbackServer& m_server;
    };

    bool piano_job_registered() {
        return shared->jobs.with([](const JobMap& jobs) { return jobs.contains(kPianoAppId); });
    }

    // Leaves out the progress events and keeps the ends of jobs. JobFailed carries success and
    // pause as well as failure, so a hit here isn't an error by itself.
    std::vector<events::JobFailed> outcomes(const std::vector<BackendEvent>& events) {
        std::vector<events::JobFailed> found;
        for (const BackendEvent& event : events)
            if (const auto* failed = std::get_if<events::JobFailed>(&event))
                found.push_back(*failed);
        return found;
    }

    testing::ScratchFolder folder;
    std::map<std::string, std::string> contents;
    std::map<std::string, std::string> lists;
    // Returns true when it has dealt with the request itself, and false to let the normal answer
    // follow. Left empty, it changes nothing.
    std::function<bool(const LoopbackRequest&, LoopbackConnection&)> misbehave;
    // Counts the requests that arrive while the piano app's job is in the job map. It is atomic
    // because the handler raises it and the test reads it.
    std::atomic<int> registered_while_serving{0};
    std::shared_ptr<BackendShared> shared = std::make_shared<BackendShared>(UiWaker{});
    // Declared after the maps, the hook, the counter and the shared state, so the handler finds
    // them built when the first request comes, and they outlive the server at the end.
    LoopbackServer server{[this](const LoopbackRequest& request, LoopbackConnection& connection) {
        if (piano_job_registered())
            ++registered_while_serving;
        if (misbehave && misbehave(request, connection))
            return;
        if (const auto list = lists.find(request.target); list != lists.end()) {
            connection.send(http_answer(200, list->second));
            return;
        }
        // Cuts the seven characters of /files/ off the target, so /files/Sons/piano-pro/a.flac
        // looks up Sons/piano-pro/a.flac. The prefix itself is checked in the condition, which
        // keeps other targets from matching.
        if (const auto file = contents.find(request.target.substr(std::string_view("/files/").size()));
            request.target.starts_with("/files/") && file != contents.end()) {
            testing::serve_content(request, connection, file->second);
            return;
        }
        connection.send(http_answer(404, ""));
    }};
    testing::FakeClock clock;
    BankJobInputs inputs;
};

TEST_F(BankJob, DownloadsWithOneBarAndReportsTheInstall) {
    run_bank_job(shared, inputs);
    const auto events = take_events(*shared);
    ASSERT_GE(events.size(), 2u);
    // Stops one short of the end, because the last event is the outcome and the ones before it
    // must be progress. With four events, indexes 0 to 2 are checked here.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        const auto* progress = std::get_if<events::Progress>(&events[i]);
        ASSERT_NE(progress, nullptr) << i;
        EXPECT_EQ(progress->app_id, kPianoAppId);
        EXPECT_EQ(progress->progress.total, 50'000u);
    }
    // The bar has to reach the full 50,000 bytes right before the outcome, not stop at the last
    // partial step.
    EXPECT_EQ(std::get<events::Progress>(events[events.size() - 2]).progress, JobProgress::downloading(50'000, 50'000));
    const auto& outcome = std::get<events::JobFailed>(events.back());
    EXPECT_EQ(outcome.outcome, JobOutcome::succeeded("Marovela Piano: sound banks installed"));
    EXPECT_EQ(outcome.app_id, kPianoAppId);
    // A count of 2 would mean that the list was asked for before the job was registered, when a
    // second job could still have started.
    EXPECT_EQ(registered_while_serving.load(), 3);  // the list and both files
    EXPECT_FALSE(piano_job_registered());
    EXPECT_EQ(testing::read_test_file(folder.path() / "Marovela Piano" / "Sons" / "piano-pro" / "b.flac"),
              contents["Sons/piano-pro/b.flac"]);

    // Everything in place: no event, no toast.
    run_bank_job(shared, inputs);
    EXPECT_TRUE(take_events(*shared).empty());
}

TEST_F(BankJob, AFeedFromALocalMirrorPublishesNoBankReleases) {
    struct Case {
        std::string feed_address;
        bool mirror;
    };
    const std::string root(build::kDownloadRoot);
    // What makes a mirror is plain http on a loopback host, whatever the port or path. A private
    // network address and an https host both count as ordinary feeds.
    const std::vector<Case> cases = {
        {server.url("/launcher/feed.json"), true},
        {"http://localhost:8080/", true},
        {"http://[::1]:0", true},
        {root + "launcher/feed.json", false},
        {"https://elsewhere.example.org/launcher/feed.json", false},
        {"http://192.168.1.2:8080/launcher/feed.json", false},  // not a mirror: start-up never uses it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed_address);
        const BankJobInputs built = download_host_bank_job_inputs(inputs.fetcher, c.feed_address);
        ASSERT_TRUE(built.releases && built.links && built.fetcher);
        const auto releases = built.releases("1.5.0");
        if (c.mirror) {
            EXPECT_TRUE(releases.empty());
            continue;
        }
        // The address of the list comes from the download root even when the feed came from
        // another host, as in the elsewhere.example.org case.
        ASSERT_EQ(releases.size(), 1u);
        EXPECT_EQ(releases[0].manifest_url, root + "sound-banks/1.5.0/bank-list.json");
    }

    // The whole job over a mirror's feed: neither the mirror nor the download
    // host is asked, and the user hears nothing, also on later runs.
    BankJobInputs mirrored = download_host_bank_job_inputs(inputs.fetcher, server.url("/launcher/feed.json"));
    mirrored.clock = &clock;
    for (int run = 0; run < 2; ++run) {
        run_bank_job(shared, mirrored);
        EXPECT_TRUE(take_events(*shared).empty());
        EXPECT_FALSE(piano_job_registered());
    }
    // The server has counted nothing since the fixture was built, so zero covers both runs and
    // also the address checks above.
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Marovela Piano" / "Sons"));
}

TEST_F(BankJob, StopsWithoutAWordWhenItMayNotRun) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
    };
    // A bare p.exe has an empty parent path, so there is no folder to put banks into. The last
    // case registers a job itself, to show that the run leaves another job's place alone.
    const std::vector<Case> cases = {
        {"no network", [&] { inputs.fetcher.reset(); }},
        {"not installed by the launcher", [&] { shared->installed.with([](InstalledApps& apps) { apps.clear(); }); }},
        {"no version", [&] { install_piano("", folder.path() / "P" / "p.exe"); }},
        {"no parent folder", [&] { install_piano("1.5.0", "p.exe"); }},
        {"restart pending", [&] { shared->restarting_for_update = 1; }},
        {"another job of the piano app", [&] { ASSERT_NE(register_job(*shared, kPianoAppId), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept as a copy, because the first case empties the fetcher and the cases after it need
        // it back.
        const auto saved_fetcher = inputs.fetcher;
        c.arrange();
        // Read after the case is arranged, so it is true only where that case registered a job.
        // The run must neither remove that job nor leave one of its own.
        const bool registered = piano_job_registered();
        run_bank_job(shared, inputs);
        EXPECT_TRUE(take_events(*shared).empty());
        // The count isn't reset between cases, so a single request in one of them would fail this
        // check for the later ones too.
        EXPECT_EQ(server.request_count(), 0u);
        EXPECT_EQ(piano_job_registered(), registered);
        // Back to a runnable state for the next case.
        inputs.fetcher = saved_fetcher;
        shared->restarting_for_update = 0;
        shared->jobs.with([](JobMap& jobs) { jobs.clear(); });
        install_piano("1.5.0", folder.path() / "Marovela Piano" / "Marovela Piano.exe");
    }
}

TEST_F(BankJob, ReportsALastingFailureOncePerVersionAndText) {
    lists["/lists/1.5.0"] = "not a list";
    lists["/lists/1.6.0"] = "not a list";
    const events::JobFailed unreadable{
        JobOutcome::failure("Marovela Piano's sound banks: the list of sound banks can't be read"),
        std::string(kPianoAppId)};
    // Taking the events empties the queue, so each call returns only the outcomes of its own run.
    auto run = [&] {
        run_bank_job(shared, inputs);
        return outcomes(take_events(*shared));
    };
    auto same = [](const std::vector<events::JobFailed>& found, const events::JobFailed& expected) {
        return found.size() == 1 && found[0].outcome == expected.outcome && found[0].app_id == expected.app_id;
    };
    EXPECT_TRUE(same(run(), unreadable));
    EXPECT_TRUE(run().empty());  // the next local scan stays quiet
    EXPECT_FALSE(piano_job_registered());
    // Only the version changes here and the text stays the same, yet the failure has to be
    // reported again.
    install_piano("1.6.0", folder.path() / "Marovela Piano" / "Marovela Piano.exe");
    EXPECT_TRUE(same(run(), unreadable));
    // This list can be read and names the right version, but its aud is x. The version was already
    // reported once, so only the new text lets this failure through.
    lists["/lists/1.6.0"] = testing::bank_envelope(R"({"schema_version":1,"aud":"x","version":"1.6.0","files":[]})", "s");
    EXPECT_TRUE(same(run(), {JobOutcome::failure("Marovela Piano's sound banks: the list of sound banks is for "
                                                 "another app or version"),
                             std::string(kPianoAppId)}));
}

TEST_F(BankJob, PauseOfThePianoAppPausesTheDownloadAndTheNextRunResumes) {
    std::atomic<bool> paused_once{false};
    misbehave = [&](const LoopbackRequest& request, LoopbackConnection& connection) {
        // The target is compared first, so the request for the list doesn't use up the single
        // pause. The second run finds the flag set and gets the normal answers.
        if (request.target != "/files/Sons/piano-pro/a.flac" || paused_once.exchange(true))
            return false;
        // The header promises 30,000 bytes and only 10,000 follow, so the download can't finish
        // and is still open when the pause comes.
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n" + std::string(10'000, 'a'));
        // Once the bytes are on disk, the user pauses the piano app's card: the
        // dispatcher writes the job's byte.
        const auto partial = folder.path() / "Marovela Piano" / "Sons" / "piano-pro" / "a.flac.30000.part";
        for (auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < testing::kPatience;) {
            std::error_code error;
            // The size is read before the error is looked at, since reading it sets the error.
            // While the partial file doesn't exist yet, the loop just tries again until its
            // patience runs out.
            if (std::filesystem::file_size(partial, error) == 10'000 && !error)
                break;
            connection.stall(10ms);
        }
        // The job must be registered at this point, because at() throws for a missing key.
        shared->jobs.with([](JobMap& jobs) { request_pause(*jobs.at(std::string(kPianoAppId))); });
        // The connection is held open after the pause, so it is the pause and not a broken
        // connection that ends the download.
        connection.stall(testing::kPatience);
        connection.close_after_answer();
        return true;
    };
    run_bank_job(shared, inputs);
    auto found = outcomes(take_events(*shared));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].outcome, JobOutcome::paused());
    EXPECT_FALSE(piano_job_registered());

    run_bank_job(shared, inputs);
    found = outcomes(take_events(*shared));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].outcome, JobOutcome::succeeded("Marovela Piano: sound banks installed"));
    const auto requests = server.requests();
    bool resumed = false;
    // The server's record covers both runs, so one request for a.flac with a Range header is
    // enough to show that the second run went on from the kept bytes.
    for (const auto& request : requests)
        resumed |= request.target == "/files/Sons/piano-pro/a.flac" && request.header("range").has_value();
    EXPECT_TRUE(resumed);
}

}  // namespace
}  // namespace marovela
