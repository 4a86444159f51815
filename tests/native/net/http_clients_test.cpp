// The request helpers: feed answers, capped fetches, JSON posts, header parsing.
#include "native/net/http_clients.hpp"

#include "native/net/url_text.hpp"
#include "support/loopback_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marovela {
namespace {

using testing::LoopbackConnection;
using testing::LoopbackRequest;
using testing::LoopbackServer;
using testing::http_answer;

HttpClients clients() { return *make_http_clients(std::nullopt); }

std::string host_of(const LoopbackServer& server) { return "127.0.0.1:" + std::to_string(server.port()); }

TEST(RetryAfter, ReadsWholeSecondsOnly) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"120", 120},     {"  120\t", 120},         {"+7", 7},   {"-5", -5},  {"0", 0},
        {"1.5", {}},      {"+", {}},                {"-", {}},   {"", {}},    {"+-5", {}},
        {"Wed, 21 Oct 2015 07:28:00 GMT", {}},      {"12a", {}}, {"9223372036854775808", {}},
        {"9223372036854775807", 9223372036854775807}, {"1\x01", {}}, {"\xc3\xa9", {}},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(parse_retry_after(value), expected) << "'" << value << "'";
}

TEST(ContentLength, ReadsDecimalLengthsWithoutTrimming) {
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
        {"2097152", 2097152}, {"+10", 10}, {"0", 0}, {" 10", {}}, {"10 ", {}}, {"-1", {}}, {"", {}}, {"1e3", {}},
        {"18446744073709551616", {}},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(parse_content_length(value), expected) << "'" << value << "'";
}

TEST(UrlText, LabelsHostsAndHidesSecrets) {
    EXPECT_EQ(url_host_label("https://downloads.example.com:8443/launcher/feed.json"), "downloads.example.com:8443");
    EXPECT_EQ(url_host_label("not a url"), "not a url");
    EXPECT_EQ(url_host_label("https://user:secret@host.example/x"), "host.example");
    EXPECT_EQ(url_host_label("https://host.example?token=1"), "host.example");
    EXPECT_EQ(redact_url("https://user:pw@host.example:1/a/b.zip?X-Signature=abc#frag"), "https://host.example:1/a/b.zip");
    EXPECT_EQ(redact_url("https://host.example"), "https://host.example");
}

TEST(GetJson, ReturnsTheBodyOfA200AndSendsTheHeaders) {
    LoopbackServer server([](const LoopbackRequest&, LoopbackConnection& c) { c.send(http_answer(200, R"({"ok":true})")); });
    auto body = get_json(clients(), server.url("/launcher/feed.json"));
    ASSERT_TRUE(body.has_value()) << body.error().message;
    EXPECT_EQ(*body, R"({"ok":true})");
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.header("accept"), "application/json");
    EXPECT_EQ(request.header("user-agent"), "MarovelaLauncher/0.7.5");
}

TEST(GetJson, DecodesAGzipAnswerWhoseDeclaredLengthIsTheEncodedOne) {
    // Stored DEFLATE blocks make the encoded body longer than the text, so a client
    // that checked the declared length against the decoded bytes would call the
    // answer cut short.
    for (const std::string& text : {std::string(R"({"ok":true})"), "[" + std::string(300'000, '1') + "]"}) {
        SCOPED_TRACE(text.size());
        LoopbackServer server([&](const LoopbackRequest& request, LoopbackConnection& c) {
            // Wine's WinHTTP doesn't offer gzip; it gets the text as it is.
            if (request.header("accept-encoding").value_or("").find("gzip") == std::string::npos)
                c.send(http_answer(200, text));
            else
                c.send(http_answer(200, testing::gzip_stored(text), {{"Content-Encoding", "gzip"}}));
        });
        auto body = get_json(clients(), server.url("/launcher/feed.json"));
        ASSERT_TRUE(body.has_value()) << body.error().message;
        EXPECT_EQ(*body, text);
    }
}

TEST(GetJson, TurnsOtherAnswersIntoFailures) {
    struct Case {
        int status;
        testing::Headers headers;
        std::string body;
        std::string message;  // {} stands for the host
        std::optional<std::int64_t> retry_after;
        bool throttled;
    };
    const std::vector<Case> cases = {
        {204, {}, "", "{} answered HTTP 204", {}, false},
        {206, {{"Content-Range", "bytes 0-1/2"}}, "ab", "{} answered HTTP 206", {}, false},
        {429, {}, "", "{} answered HTTP 429", {}, true},
        {429, {{"Retry-After", " 120 "}}, "", "{} answered HTTP 429", 120, true},
        {503, {{"Retry-After", "30"}}, "", "{} answered HTTP 503", 30, false},
        {503, {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}, "", "{} answered HTTP 503", {}, false},
        {200, {}, "\xff\xfe", "unreadable answer (the answer isn't valid UTF-8)", {}, false},
        {200, {}, std::string(4 * 1024 * 1024 + 1, 'x'), "unreadable answer (the answer is larger than 4 MiB)", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& connection) {
            connection.send(http_answer(c.status, c.body, c.headers));
        });
        auto result = get_json(clients(), server.url("/feed.json"));
        ASSERT_FALSE(result.has_value());
        std::string message = c.message;
        if (auto at = message.find("{}"); at != std::string::npos)
            message.replace(at, 2, host_of(server));
        EXPECT_EQ(result.error().message, message);
        EXPECT_EQ(result.error().retry_after, c.retry_after);
        EXPECT_EQ(result.error().throttled, c.throttled);
    }
}

TEST(GetJson, ReportsAServerThatCantBeReached) {
    std::uint16_t port = 0;
    testing::close_socket(testing::listen_on_loopback(port));
    auto result = get_json(clients(), "http://user:secret@127.0.0.1:" + std::to_string(port) + "/feed.json?key=x");
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().message.starts_with("couldn't reach 127.0.0.1:" + std::to_string(port) + " ("))
        << result.error().message;
    // Neither the user information nor the query reaches the sentence, also not through the client's own words.
    EXPECT_EQ(result.error().message.find("secret"), std::string::npos) << result.error().message;
    EXPECT_EQ(result.error().message.find("key=x"), std::string::npos) << result.error().message;
    EXPECT_FALSE(result.error().throttled);
}

TEST(GetBytesCapped, EnforcesTheCapWithAndWithoutADeclaredLength) {
    constexpr std::uint64_t kCap = 2 * 1024 * 1024;
    struct Case {
        std::size_t length;
        bool declared;
        bool accepted;
    };
    for (const auto& c : {Case{kCap, true, true}, Case{kCap + 1, true, false}, Case{kCap, false, true},
                          Case{kCap + 1, false, false}}) {
        SCOPED_TRACE(std::to_string(c.length) + (c.declared ? " declared" : " undeclared"));
        const std::string body(c.length, 'p');
        LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& connection) {
            if (c.declared) {
                connection.send(http_answer(200, body));
            } else {
                connection.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
                connection.close_after_answer();
            }
        });
        auto result = get_bytes_capped(clients(), server.url("/shot.jpg"), kCap);
        if (c.accepted) {
            ASSERT_TRUE(result.has_value()) << result.error();
            ASSERT_TRUE(result->has_value());
            EXPECT_EQ((*result)->size(), c.length);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), host_of(server) + " sent more than 2097152 bytes");
        }
    }
}

TEST(GetBytesCapped, Answers404WithNothingAndOtherStatusesWithAnError) {
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) {
        c.send(http_answer(r.target == "/missing" ? 404 : 410, "no"));
    });
    auto missing = get_bytes_capped(clients(), server.url("/missing"), 100);
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->has_value());
    auto gone = get_bytes_capped(clients(), server.url("/gone"), 100);
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error(), host_of(server) + " answered HTTP 410");
}

TEST(PostJson, ReturnsEveryStatusWithItsBody) {
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) {
        if (r.target == "/binary")
            c.send(http_answer(200, "\xff\xff"));
        else
            c.send(http_answer(500, "echo " + r.body));
    });
    auto answer = post_json(clients().fetch_agent, server.url("/request-code"), nlohmann::json{{"email", "a@b.c"}});
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(answer->status, 500);
    EXPECT_EQ(answer->body, R"(echo {"email":"a@b.c"})");
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("accept"), "application/json");

    auto binary = post_json(clients().fetch_agent, server.url("/binary"), nlohmann::json::object());
    ASSERT_TRUE(binary.has_value());
    EXPECT_EQ(binary->status, 200);
    EXPECT_EQ(binary->body, "");
}

}  // namespace
}  // namespace marovela

namespace marovela {
namespace {

TEST(HttpClientsSetup, GivesEachAgentItsTimeOutsAndTheUserAgent) {
    using namespace std::chrono_literals;
    const auto set = make_http_clients(platform::HttpProxy{"http", "proxy.example", 3128, {"localhost"}});
    ASSERT_TRUE(set.has_value()) << set.error();
    struct Row {
        const platform::HttpAgent* agent;
        std::chrono::milliseconds whole, connect, head, body;
    };
    const Row rows[] = {
        {&set->fetch_agent, 20s, 0s, 0s, 0s},
        {&set->feed_agent, 15s, 8s, 0s, 0s},
        {&set->download_agent, 0s, 20s, 60s, 300s},
    };
    for (const auto& row : rows) {
        const auto& options = row.agent->options();
        EXPECT_EQ(options.whole_call, row.whole);
        EXPECT_EQ(options.connect, row.connect);
        EXPECT_EQ(options.response_head, row.head);
        EXPECT_EQ(options.response_body, row.body);
        EXPECT_EQ(options.user_agent, "MarovelaLauncher/0.7.5");
        ASSERT_TRUE(options.proxy.has_value());
        EXPECT_EQ(options.proxy->host, "proxy.example");
        EXPECT_FALSE(options.extra_trust_anchor_pem.has_value());
    }
}

}  // namespace
}  // namespace marovela
