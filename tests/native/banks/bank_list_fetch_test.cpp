// Choosing the bank release that fits the installed piano app and fetching its list.
#include "native/banks/bank_list_fetch.hpp"

#include "support/bank_lists.hpp"
#include "support/log_capture.hpp"
#include "support/loopback_server.hpp"

#include <gtest/gtest.h>

#include <map>

namespace marovela {
namespace {

using testing::LoopbackConnection;
using testing::LoopbackRequest;
using testing::LoopbackServer;
using testing::http_answer;

// Sixty-four lower-case hex digits satisfy the digest rule and come back unchanged. No bank file
// is downloaded here, so it needn't match any content.
const std::string kFetchedDigest(64, 'c');

// Builds a list with one file of 5 bytes. The version must be the release's own text for the list
// to be accepted, and the path decides whether the entry is kept or dropped as outside the prefix.
std::string list_for(std::string_view version, std::string_view path) {
    return testing::bank_envelope(R"({"version":")" + std::string(version) +
                                      R"(","schema_version":1,"aud":"marovela-piano","files":[{"path":")" +
                                      std::string(path) + R"(","size":5,"sha256":")" + kFetchedDigest + R"("}]})",
                                  "sig");
}

// Serves /lists/{version} from a table; anything else is 404.
class BankListFetch : public ::testing::Test {
protected:
    // Three results are possible: an error sentence, an empty optional when no release yields a
    // list, or the chosen list.
    std::expected<std::optional<BankList>, std::string> fetch(const std::vector<BankRelease>& releases,
                                                              std::string_view wanted) {
        return fetch_bank_list(fetcher, releases, wanted, server.url("/"));
    }
    // Puts the version text into the address unchanged, so the matching key in `answers` is
    // "/lists/" plus that same text.
    BankRelease release(std::string version) {
        return {version, server.url("/lists/" + version)};
    }
    // Targets in the order of arrival, which shows the order in which releases were tried.
    std::vector<std::string> fetched() const {
        std::vector<std::string> targets;
        for (const auto& request : server.requests())
            targets.push_back(request.target);
        return targets;
    }

    // Declared before the server, whose handler reads it, so it also outlives the server. Tests
    // fill it before they fetch.
    std::map<std::string, std::pair<int, std::string>> answers;
    LoopbackServer server{[this](const LoopbackRequest& request, LoopbackConnection& connection) {
        const auto found = answers.find(request.target);
        if (found == answers.end())
            connection.send(http_answer(404, ""));
        else
            connection.send(http_answer(found->second.first, found->second.second));
    }};
    Fetcher fetcher{*make_http_clients(std::nullopt)};
    testing::LogCapture logs;
};

TEST_F(BankListFetch, FetchesNothingWithoutAFittingRelease) {
    EXPECT_EQ(fetch({}, "1.5.0"), std::nullopt);
    EXPECT_EQ(fetch({release("1.0.0")}, "not a version"), std::nullopt);
    EXPECT_EQ(fetch({release("1.6.0"), release("2.0.0")}, "1.5.0"), std::nullopt);
    // A pre-release sorts below its release, so 1.5.0 is too new for an app at 1.5.0-beta.1.
    EXPECT_EQ(fetch({release("1.5.0")}, "1.5.0-beta.1"), std::nullopt);
    // One release has no address and the other has a version that can't be parsed; both are passed
    // over without an error.
    EXPECT_EQ(fetch({{"1.0.0", std::nullopt}, {"x", server.url("/lists/x")}}, "1.5.0"), std::nullopt);
    // Addresses that aren't plain addresses under the root count as unpublished.
    for (const std::string suffix : {"?a=1", "#f", " x", "\\x"})
        EXPECT_EQ(fetch({{"1.0.0", server.url("/lists/1.0.0") + suffix}}, "1.5.0"), std::nullopt) << suffix;
    EXPECT_EQ(fetch({{"1.0.0", "https://elsewhere.test/lists/1.0.0"}}, "1.5.0"), std::nullopt);
    // Proves that the cases above were settled without asking the server at all.
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(BankListFetch, TriesTheNewestFittingReleaseFirstAndOlderOnesAfterA404) {
    answers["/lists/1.2.0"] = {200, list_for("1.2.0", "Sons/piano-pro/a.flac")};
    // 2.0.0 is newer than the app and is skipped. 1.5.0 has no answer in the table and gives 404,
    // so the choice falls to 1.2.0 although it was given first.
    const auto chosen = fetch({release("1.2.0"), release("2.0.0"), release("1.5.0")}, "1.5.0");
    EXPECT_EQ(chosen, (BankList{"1.2.0", {{"Sons/piano-pro/a.flac", 5, kFetchedDigest}}}));
    EXPECT_EQ(fetched(), (std::vector<std::string>{"/lists/1.5.0", "/lists/1.2.0"}));
    const auto records = logs.records();
    // A release that isn't published yet is normal, so the single record is at Info level.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, platform::LogLevel::Info);
    EXPECT_EQ(records[0].target, kBanksLogTarget);
    EXPECT_EQ(records[0].message, server.url("/lists/1.5.0") + " isn't published yet");
}

TEST_F(BankListFetch, KeepsOlderPreReleasesAndTheGivenOrderOfEqualVersions) {
    answers["/lists/v1.5.0-alpha"] = {200, list_for("v1.5.0-alpha", "Sons/piano-pro/a.flac")};
    answers["/lists/1.5.0-alpha"] = {200, list_for("1.5.0-alpha", "Sons/piano-pro/b.flac")};
    // The app's beta.1 lies above alpha and below 1.5.0, so the last release is out. The two
    // alphas count as equal, and the one given first wins.
    const auto chosen = fetch({release("v1.5.0-alpha"), release("1.5.0-alpha"), release("1.5.0")}, "1.5.0-beta.1");
    // Checks both layers, since the next line looks through the expected and the optional.
    ASSERT_TRUE(chosen.has_value() && chosen->has_value());
    EXPECT_EQ((*chosen)->version, "v1.5.0-alpha");  // passed on as published
    EXPECT_EQ(fetched(), std::vector<std::string>{"/lists/v1.5.0-alpha"});
}

TEST_F(BankListFetch, GoesOnAfterAnEmptyListAndFetchesAtMostEight) {
    // The only entry lies outside the prefix, so this list reads correctly but is empty. That
    // moves the search on just as a 404 does.
    answers["/lists/1.9.0"] = {200, list_for("1.9.0", "Other/a.flac")};
    std::vector<BankRelease> releases;
    for (int minor = 0; minor < 10; ++minor)
        releases.push_back(release("1." + std::to_string(minor) + ".0"));
    EXPECT_EQ(fetch(releases, "1.9.0"), std::nullopt);
    std::vector<std::string> expected;
    // Releases were given in rising order and are tried from 1.9.0 down to 1.2.0, which makes
    // eight; 1.1.0 and 1.0.0 are never requested.
    for (int minor = 9; minor >= 2; --minor)
        expected.push_back("/lists/1." + std::to_string(minor) + ".0");
    EXPECT_EQ(fetched(), expected);
}

TEST_F(BankListFetch, AFailureEndsTheChoiceWithItsSentence) {
    // Leaves host, port and the closing slash; the slash is cut off where the expected sentence is
    // put together.
    const std::string host = server.url("/").substr(std::string_view("http://").size());
    struct Case {
        std::pair<int, std::string> answer;
        std::string error;
    };
    // A server error, an unreadable body and a list whose version is 1.4.0 instead of the 1.5.0
    // asked for.
    const std::vector<Case> cases = {
        {{500, ""}, host.substr(0, host.size() - 1) + " answered HTTP 500"},
        {{200, "garbage"}, "the list of sound banks can't be read"},
        {{200, list_for("1.4.0", "Sons/piano-pro/a.flac")}, "the list of sound banks is for another app or version"},
    };
    for (const Case& c : cases) {
        answers["/lists/1.5.0"] = c.answer;
        // A usable older list is on offer, so the test would notice if the search went on after an
        // error.
        answers["/lists/1.2.0"] = {200, list_for("1.2.0", "Sons/piano-pro/a.flac")};
        // The server is shared by all cases, so each one counts from its own start.
        const auto before = server.request_count();
        EXPECT_EQ(fetch({release("1.5.0"), release("1.2.0")}, "1.5.0"), std::unexpected(c.error)) << c.error;
        EXPECT_EQ(server.request_count(), before + 1);  // no older release is tried after an error
    }
}

}  // namespace
}  // namespace marovela
