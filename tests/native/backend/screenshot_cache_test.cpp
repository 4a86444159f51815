// The screenshot cache: pictures fetched once from a loopback server, checked as
// JPEG, kept on disk and served from there; failures told apart by kind.
#include "native/backend/screenshot_cache.hpp"

#include "native/net/log_targets.hpp"
#include "support/log_capture.hpp"
#include "support/loopback_server.hpp"
#include "support/scratch_folder.hpp"
#include "support/test_socket.hpp"

#include "event_text.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace marovela {
namespace {

using testing::LoopbackConnection;
using testing::LoopbackRequest;
using testing::LoopbackServer;
using testing::http_answer;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// Replacing three bytes with three keeps the length at `size`, so the byte counts in the expected
// events are exact. That holds from size 3 up: jpeg(2) would come out three bytes long.
std::string jpeg(std::size_t size, char fill = 'j') {
    std::string bytes(size, fill);
    bytes.replace(0, 3, "\xFF\xD8\xFF");
    return bytes;
}

// The worker reports pictures in this order, and the tests compare whole event lists, so
// reordering the names breaks them.
constexpr std::string_view kThree[] = {"one", "two", "three"};
constexpr AppDetails kPiano{"marovela-piano", "", "", {}, kThree, ""};
constexpr AppDetails kNoPictures{"marovela-piano", "", "", {}, {}, ""};

class Screenshots : public ::testing::Test {
protected:
    // Runs one whole pass on the calling thread, so every event is queued by the time it returns.
    // The events are taken out of the queue, which lets a second run() in the same test see only
    // its own.
    Strings run(const AppDetails& details = kPiano, bool with_agents = true) {
        shared->picture_requests.with([](auto& requests) { requests.insert("marovela-piano"); });
        // Left empty when `with_agents` is false, which is how a test gets a worker that has no
        // HTTPS.
        std::optional<HttpClients> agents;
        if (with_agents)
            agents = *make_http_clients(std::nullopt);
        picture_worker(PictureJob{folder.path(), shared, &details, agents, base}, stop);
        // The id was put in before the pass, and the worker has to take it out again however the
        // pass ended.
        EXPECT_TRUE(shared->picture_requests.copy().empty());
        return testing::event_texts(take_events(*shared));
    }
    std::filesystem::path cached(std::string_view name) const {
        return picture_cache_path(folder.path(), "marovela-piano", name);
    }
    // Covers every run of the test so far, not just the last one, and checks on the way that each
    // record went to the screenshots log target.
    Strings warnings() const {
        Strings lines;
        for (const auto& record : logs.records()) {
            EXPECT_EQ(record.target, kScreenshotsLogTarget);
            lines.push_back(record.message);
        }
        return lines;
    }

    testing::ScratchFolder folder;
    std::shared_ptr<BackendShared> shared = std::make_shared<BackendShared>(nullptr);
    testing::LogCapture logs;
    std::map<std::string, std::string> answers;  // path -> whole answer; 404 otherwise
    std::string held;                            // a path answered with silence until the server stops
    // Set on the server's side and polled by the test's quitting thread, hence atomic.
    std::atomic<bool> asked_held{false};
    // Declared after the members its handler reads, so that it is destroyed before them. The
    // handler looks in `answers` without a lock, so tests fill the map before a run and change it
    // only between runs.
    LoopbackServer server{[this](const LoopbackRequest& request, LoopbackConnection& connection) {
        if (request.target == held) {
            asked_held = true;
            while (connection.stall(20ms)) {
            }
            return;
        }
        const auto found = answers.find(request.target);
        connection.send(found == answers.end() ? http_answer(404, "") : found->second);
    }};
    // The worker appends "/v1/<app>/<name>.jpg" to this, so the keys in `answers` are full paths
    // starting with /launcher/pictures. A test may point it elsewhere before calling run().
    std::string base = server.url("/launcher/pictures");
    JobControl stop{0};
};

TEST_F(Screenshots, KeepsAFetchedPictureAndServesItFromDiskAfterwards) {
    EXPECT_EQ(picture_cache_path("cache", "marovela-piano", "one"),
              std::filesystem::path("cache") / "screenshots" / "v1" / "marovela-piano" / "one.jpg");
    for (std::string_view name : kThree)
        answers["/launcher/pictures/v1/marovela-piano/" + std::string(name) + ".jpg"] = http_answer(200, jpeg(100));
    const Strings expected = {"Picture one 100 bytes", "Picture two 100 bytes", "Picture three 100 bytes"};
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(server.request_count(), 3u);
    EXPECT_EQ(testing::read_test_file(cached("two")), jpeg(100));

    // The same events with the request count still at 3 show that the second pass read the disk
    // and asked the server for nothing.
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(server.request_count(), 3u);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(Screenshots, RefusesWhatIsNotAPublishedJpegWithinTheCap) {
    struct Case {
        std::string what;
        std::string answer;
        std::string text;  // empty: the picture arrives
    };
    // The cap is 2 * 1024 * 1024 = 2'097'152 bytes, and a picture of exactly that size is still
    // accepted. The two-byte answer begins like a JPEG but lacks the third byte of the signature.
    const std::vector<Case> cases = {
        {"not published", http_answer(404, ""), "this picture isn't published"},
        {"not a JPEG", http_answer(200, "\x89PNG...."), "the answer isn't a JPEG picture"},
        {"too short", http_answer(200, "\xFF\xD8"), "the answer isn't a JPEG picture"},
        {"at the cap", http_answer(200, jpeg(2'097'152)), ""},
    };
    // Static because a constexpr AppDetails that refers to the array needs it to have static
    // storage.
    static constexpr std::string_view kOne[] = {"one"};
    constexpr AppDetails one{"marovela-piano", "", "", {}, kOne, ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a picture kept by one case could answer the next from disk, and the result
        // would depend on the order of the cases.
        std::filesystem::remove_all(folder.path() / "screenshots");
        answers["/launcher/pictures/v1/marovela-piano/one.jpg"] = c.answer;
        const Strings events = run(one);
        EXPECT_EQ(events, Strings{c.text.empty() ? "Picture one 2097152 bytes" : "Picture one: " + c.text});
        EXPECT_EQ(std::filesystem::exists(cached("one")), c.text.empty());
    }
    EXPECT_EQ(warnings(), (Strings{"picture marovela-piano/one unavailable: this picture isn't published",
                                   "picture marovela-piano/one unavailable: the answer isn't a JPEG picture",
                                   "picture marovela-piano/one unavailable: the answer isn't a JPEG picture"}));
}

TEST_F(Screenshots, AnOversizedAnswerIsATransportFailureForTheRestOfThePass) {
    // One byte over the cap. Unlike a 404, this ends the fetching: picture two has a good answer
    // waiting but is never asked for, so the server counts one request and the log gets one
    // warning for three failed pictures.
    answers["/launcher/pictures/v1/marovela-piano/one.jpg"] = http_answer(200, jpeg(2'097'153));
    answers["/launcher/pictures/v1/marovela-piano/two.jpg"] = http_answer(200, jpeg(10));
    const Strings events = run();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0].starts_with("Picture one: ")) << events[0];
    // The reason is taken from the first event, so the test requires only that all three pictures
    // share it, whatever its wording.
    const std::string text = events[0].substr(std::string("Picture one: ").size());
    EXPECT_EQ(events[1], "Picture two: " + text);
    EXPECT_EQ(events[2], "Picture three: " + text);
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_EQ(warnings(), Strings{"picture marovela-piano/one unavailable: " + text});
}

TEST_F(Screenshots, AStoppedPassGivesUpItsRequestAndAsksForNoOtherPicture) {
    held = "/launcher/pictures/v1/marovela-piano/two.jpg";
    answers["/launcher/pictures/v1/marovela-piano/one.jpg"] = http_answer(200, jpeg(10));
    answers["/launcher/pictures/v1/marovela-piano/three.jpg"] = http_answer(200, jpeg(10));
    // run() blocks inside the worker, so the cancel has to come from another thread.
    std::thread quit([this] {
        // Waits until the request for picture two has reached the server, so the cancel hits a
        // request under way. The limit of 3000 * 10 ms = 30 s keeps join() from hanging if that
        // request never comes.
        for (int i = 0; i < 3000 && !asked_held; ++i)
            std::this_thread::sleep_for(10ms);
        request_cancel(stop);
    });
    const Strings events = run();
    quit.join();
    EXPECT_EQ(events, (Strings{"Picture one 10 bytes", "Picture two: the request was stopped",
                               "Picture three: the request was stopped"}));
    // Pictures one and two only: three has an answer ready, but a stopped pass doesn't ask for it.
    EXPECT_EQ(server.request_count(), 2u);
}

TEST_F(Screenshots, TheCacheServesWhatItHoldsWhenTheNetworkIsDown) {
    std::uint16_t port = 0;
    // Opening a listener and closing it at once yields a port number on which nothing listens, so
    // connecting fails.
    testing::close_socket(testing::listen_on_loopback(port));
    base = "http://127.0.0.1:" + std::to_string(port) + "/launcher/pictures";
    // Exactly at the cap, which a cached file may reach just as a fetched one may.
    testing::write_test_file(cached("one"), jpeg(2'097'152));
    testing::write_test_file(cached("three"), jpeg(5));

    const Strings events = run();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "Picture one 2097152 bytes");
    EXPECT_TRUE(events[1].starts_with("Picture two: couldn't reach 127.0.0.1:")) << events[1];
    // The failure of picture two doesn't keep a later cached picture from being served.
    EXPECT_EQ(events[2], "Picture three 5 bytes");
    EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(Screenshots, ABadCachedFileIsFetchedAgainAndKeptWhenThatFails) {
    testing::write_test_file(cached("one"), "not a picture");
    // Starts like a JPEG but is one byte over the cap, so the size alone makes it unusable.
    testing::write_test_file(cached("two"), jpeg(2'097'153));
    testing::write_test_file(cached("three"), "not a picture");
    answers["/launcher/pictures/v1/marovela-piano/one.jpg"] = http_answer(200, jpeg(7));
    answers["/launcher/pictures/v1/marovela-piano/two.jpg"] = http_answer(200, jpeg(8));
    EXPECT_EQ(run(), (Strings{"Picture one 7 bytes", "Picture two 8 bytes",
                              "Picture three: this picture isn't published"}));
    EXPECT_EQ(testing::read_test_file(cached("one")), jpeg(7));
    EXPECT_EQ(testing::read_test_file(cached("two")), jpeg(8));
    // With no answer set, three gets a 404. The failed fetch leaves the old file as it was,
    // neither deleted nor overwritten.
    EXPECT_EQ(testing::read_test_file(cached("three")), "not a picture");
}

TEST_F(Screenshots, WithoutHttpsEveryUncachedPictureFailsAlike) {
    testing::write_test_file(cached("two"), jpeg(4));
    EXPECT_EQ(run(kPiano, /*with_agents=*/false),
              (Strings{"Picture one: HTTPS isn't available", "Picture two 4 bytes", "Picture three: HTTPS isn't available"}));
    // Picture three fails for the same reason, but only the first failure is logged.
    EXPECT_EQ(warnings(), Strings{"picture marovela-piano/one unavailable: HTTPS isn't available"});
}

TEST_F(Screenshots, AnAppWithoutPicturesIsForgottenAtOnce) {
    // run() itself checks that the app's id has left `picture_requests`, even though there was
    // nothing to fetch.
    EXPECT_TRUE(run(kNoPictures).empty());
    EXPECT_EQ(server.request_count(), 0u);
}

}  // namespace
}  // namespace marovela
