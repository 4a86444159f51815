// The feed's address: the built-in one, or a checked one from the environment.
#include "native/model/feed_source.hpp"

#include "build_config.hpp"
#include "native/model/parse_feed.hpp"
#include "platform/environment.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

// Checks where the feed comes from: the built-in address, an override from the environment, or the
// copy in the cache folder. feed_url reads the variable and feed_url_from decides whether its
// value is used, falling back to the default address otherwise. Plain http passes only for the
// local hosts that is_local_mirror_url recognises.
TEST(FeedUrl, TheDefaultNamesTheFeedOnTheDownloadHost) {
    EXPECT_EQ(default_feed_url(), std::string(build::kDownloadRoot) + "launcher/feed.json");
    EXPECT_TRUE(default_feed_url().starts_with("https://"));
}

TEST(FeedUrl, EnvironmentAddressesAreTakenOnlyWhenHttpsOrALocalMirror) {
    const struct {
        std::optional<std::string> value;
        bool taken;
    } cases[] = {
        {std::nullopt, false},
        {"https://mirror.example.net/feed.json", true},
        {"https://", true},
        {"HTTPS://mirror.example.net/feed.json", false},
        {"http://mirror.example.net:8080/feed.json", false},
        {"http://localhost/feed.json", false},
        {"http://localhost:8080/some/path", true},
        {"http://[::1]:0", true},
        {"http://127.0.0.1:+80", true},
        {"http://127.0.0.1:65536/", false},
        {"ftp://127.0.0.1:21/", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // A refused value isn't an error; the result is simply the default address.
        const std::string url = feed_url_from(c.value);
        EXPECT_EQ(url, c.taken ? *c.value : default_feed_url()) << c.value.value_or("(unset)");
    }
}

TEST(FeedUrl, ReadsItsEnvironmentVariable) {
    platform::set_environment_variable(kFeedUrlVariable, "http://127.0.0.1:9000/feed.json");
    EXPECT_EQ(feed_url(), "http://127.0.0.1:9000/feed.json");
    // The variable belongs to the whole process, so it is unset here, both to test the default and
    // to leave nothing set for later tests.
    platform::set_environment_variable(kFeedUrlVariable, std::nullopt);
    EXPECT_EQ(feed_url(), default_feed_url());
}

TEST(LocalMirror, RecognisesOnlyLoopbackHostsWithAPort) {
    const struct {
        const char* address;
        bool local;
    } cases[] = {
        {"http://127.0.0.1:1", true},         {"http://localhost:65535?x", true},
        {"http://[::1]:80#frag", true},       {"http://localhost:00080/", true},
        {"http://localhost:", false},         {"http://localhost:-1/", false},
        {"http://localhost:8o/", false},      {"http://LOCALHOST:80/", false},
        {"http://127.0.0.2:80/", false},      {"http://user@localhost:80/", false},
        {"http:/", false},                    {"http://", false},
        {"http://localhost:80:80/", false},   {"http://[::1]/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_local_mirror_url(c.address), c.local) << c.address;
}

TEST(CachedFeed, IsReadFromFeedJsonInTheCacheFolder) {
    testing::ScratchFolder scratch;
    EXPECT_EQ(load_cached_feed(scratch.path()), std::nullopt) << "no file: no cached feed";
    const std::string document = R"({"release_info":{"apps":{"marovela-piano":{"latest_release":{"tag":"2.3.1"}}}}})";
    testing::write_test_file(scratch / "feed.json", document);
    const auto feed = load_cached_feed(scratch.path());
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed, parse_feed(document));
    // Two empty feeds would also be equal, so this confirms that the app was really read.
    ASSERT_TRUE(feed->apps.contains("marovela-piano"));
}

TEST(CachedFeed, AnUnusableFileGivesNoFeedAndStaysAsItIs) {
    // In turn: text after the object, an array at the top, a byte that isn't valid UTF-8, and
    // null. Loading must neither throw nor rewrite or delete the file.
    for (const std::string bytes : {"{} trailing", "[1,2,3,4]", "{\"release_info\":\"caf\xFF\"}", "null"}) {
        testing::ScratchFolder scratch;
        testing::write_test_file(scratch / "feed.json", bytes);
        EXPECT_EQ(load_cached_feed(scratch.path()), std::nullopt) << bytes;
        EXPECT_EQ(testing::read_test_file(scratch / "feed.json"), bytes);
    }
}

}  // namespace
}  // namespace marovela
