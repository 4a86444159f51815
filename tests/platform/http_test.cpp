// The HTTP client against loopback servers: answers, redirects, compression,
// deadlines, broken bodies, aborts and the proxy path.
#include "platform/http.hpp"

#include "platform/environment.hpp"

#include "support/loopback_server.hpp"
#include "support/patience.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace marovela::platform {
namespace {

using namespace std::chrono_literals;
using ServedConnection = testing::LoopbackConnection;
using testing::LoopbackRequest;
using testing::LoopbackServer;
using testing::http_answer;

// Runs the HTTP agent against servers in the test process, so that answers, delays and broken
// connections can be set exactly. A test gives a server its handler, sends through an agent and
// lets a receiver take the callbacks: first the head, then the body in pieces, with a question in
// between whether to go on. Afterwards it compares what the receiver gathered with what the server
// recorded. Followed redirects stay inside the agent, so the receiver sees just the final answer.
// The outcome of send tells whether the collected body is complete.
struct Collector final : HttpReceiver {
    std::vector<std::uint16_t> statuses;
    HttpHeaders headers;
    std::string body;
    std::function<bool()> keep = [] { return true; };

    HeadAction on_head(const HttpResponseHead& head) override {
        // Statuses are added to a list, not overwritten, so a redirect answer that leaked through
        // to the receiver would show as an extra element.
        statuses.push_back(head.status);
        // Copied because the tests look at the headers after send has returned.
        headers = head.headers;
        return HeadAction::ReadBody;
    }
    bool on_body(std::span<const std::byte> piece) override {
        // Piece borders are arbitrary, so pieces are joined. The explicit size keeps zero bytes in
        // the body from ending the text.
        body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return true;
    }
    // Asks the replaceable function, which says yes unless a test puts its own condition there.
    bool keep_going() override { return keep(); }
};

// Fills in a user agent only if the test gave none, and passes the other options on unchanged.
HttpAgent make_agent(HttpAgentOptions options = {}) {
    if (options.user_agent.empty())
        options.user_agent = "TestAgent/1.0";
    auto agent = HttpAgent::create(std::move(options));
    EXPECT_TRUE(agent.has_value());
    return *agent;
}

TEST(HttpAgent, SendsTheRequestAndStreamsTheAnswer) {
    LoopbackServer server([](const LoopbackRequest& request, ServedConnection& connection) {
        // Echoes method, target and body, so that one comparison of the answer covers all three.
        connection.send(http_answer(201, request.method + " " + request.target + " " + request.body, {{"X-Test", "yes"}}));
    });
    Collector collector;
    HttpRequest request{"POST", server.url("/api/item?x=1"), {{"Content-Type", "application/json"}}, R"({"a":1})"};
    auto sent = make_agent().send(request, collector);
    ASSERT_TRUE(sent.has_value()) << sent.error().message;
    EXPECT_EQ(collector.statuses, std::vector<std::uint16_t>{201});
    EXPECT_EQ(collector.body, R"(POST /api/item?x=1 {"a":1})");
    // The name is spelled differently from the one sent, because header names must match without
    // regard to case.
    EXPECT_EQ(find_header(collector.headers, "x-TEST"), "yes");
    const auto received = server.requests().at(0);
    EXPECT_EQ(received.header("user-agent"), "TestAgent/1.0");
    EXPECT_EQ(received.header("content-type"), "application/json");
}

TEST(HttpAgent, HandsErrorStatusesBackAsAnswers) {
    LoopbackServer server([](const LoopbackRequest&, ServedConnection& connection) {
        connection.send(http_answer(404, "gone"));
    });
    Collector collector;
    // An error status is still a complete answer, so send succeeds and the receiver gets status
    // and body. The error side is left for requests that got no whole answer.
    ASSERT_TRUE(make_agent().send({"GET", server.url("/missing"), {}, {}}, collector).has_value());
    EXPECT_EQ(collector.statuses, std::vector<std::uint16_t>{404});
    EXPECT_EQ(collector.body, "gone");
}

TEST(HttpAgent, FollowsRelativeAndAbsoluteRedirectsUpToTen) {
    LoopbackServer server([](const LoopbackRequest& request, ServedConnection& connection) {
        // /hop/N redirects to hop N-1 (alternating relative and absolute forms); hop 0 answers.
        const int hop = std::stoi(request.target.substr(5));
        if (hop == 0) {
            connection.send(http_answer(200, "arrived"));
            return;
        }
        // An even hop sends a bare number: from /hop/10 the location 9 replaces the last segment
        // and gives /hop/9. An odd hop sends a full path, so /hop/9 leads to /hop/8.
        const std::string next = hop % 2 == 0 ? std::to_string(hop - 1) : "/hop/" + std::to_string(hop - 1);
        // Hops divisible by 3 answer with 307 and the others with 302, so both kinds must be
        // followed within one chain.
        connection.send(http_answer(hop % 3 == 0 ? 307 : 302, "", {{"Location", next}}));
    });
    Collector ten;
    // Starting at 10 takes exactly ten redirects before hop 0 answers, the most that is allowed.
    ASSERT_TRUE(make_agent().send({"GET", server.url("/hop/10"), {}, {}}, ten).has_value());
    EXPECT_EQ(ten.statuses, std::vector<std::uint16_t>{200});
    EXPECT_EQ(ten.body, "arrived");

    Collector eleven;
    // One hop more needs an eleventh redirect. The request then fails as unanswered, and the
    // receiver hasn't seen any head.
    auto sent = make_agent().send({"GET", server.url("/hop/11"), {}, {}}, eleven);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().kind, HttpErrorKind::NoAnswer);
    EXPECT_EQ(sent.error().message, "too many redirects");
    EXPECT_TRUE(eleven.statuses.empty());
}

TEST(HttpAgent, DropsCredentialsWhenARedirectLeadsToAnotherServer) {
    // Declared before the home server, whose handler refers to it, so that it is destroyed later.
    LoopbackServer away([](const LoopbackRequest&, ServedConnection& connection) {
        connection.send(http_answer(200, "away"));
    });
    LoopbackServer home([&](const LoopbackRequest& request, ServedConnection& connection) {
        const std::string host = request.header("host").value_or("");
        // The port is what follows the last colon of the Host header. It is needed to reach this
        // same server under another host name.
        const std::string port = host.substr(host.rfind(':') + 1);
        std::string location;
        if (request.target == "/same-path")
            location = "/landing";
        else if (request.target == "/same-origin")
            location = "HTTP://" + host + "/landing";
        else if (request.target == "/other-port")
            location = away.url("/landing");
        else if (request.target == "/other-host")
            location = "http://localhost:" + port + "/landing";
        // Without a location the target is the landing page itself, which ends the chain.
        if (location.empty())
            connection.send(http_answer(200, "home"));
        else
            connection.send(http_answer(302, "", {{"Location", location}}));
    });
    struct Case {
        const char* start;
        const LoopbackServer* lands_on;
        bool keeps_credentials;
    };
    // The last case lands on the same server as the first two but under the name localhost.
    // Credentials must go there too, since the written host decides and not the machine behind it.
    // In the second case the upper-case scheme must not make the origin look different.
    const Case cases[] = {
        {"/same-path", &home, true},
        {"/same-origin", &home, true},
        {"/other-port", &away, false},
        {"/other-host", &home, false},
    };
    // The first four headers carry credentials and the last two don't. The account token is no
    // standard header, so a fixed list of the standard names wouldn't be enough.
    const HttpHeaders headers = {{"Authorization", "Bearer s3cret"}, {"Cookie", "id=1"},
                                 {"Proxy-Authorization", "Basic eDp5"}, {"X-Account-Token", "t0ken"},
                                 {"Accept", "application/json"}, {"X-Trace", "7"}};
    for (const auto& c : cases) {
        Collector collector;
        auto sent = make_agent().send({"GET", home.url(c.start), headers, {}}, collector);
        ASSERT_TRUE(sent.has_value()) << c.start << ": " << sent.error().message;
        // The server lists grow from case to case, and the newest entry is the landing request of
        // this one.
        const auto landed = c.lands_on->requests().back();
        ASSERT_EQ(landed.target, "/landing") << c.start;
        for (const char* secret : {"authorization", "cookie", "proxy-authorization", "x-account-token"})
            EXPECT_EQ(landed.header(secret).has_value(), c.keeps_credentials) << c.start << ": " << secret;
        // Harmless headers must survive every redirect, so dropping all headers on a change of
        // server would fail here.
        EXPECT_EQ(landed.header("accept"), "application/json") << c.start;
        EXPECT_EQ(landed.header("x-trace"), "7") << c.start;
    }
}

TEST(HttpAgent, ResolvesRedirectTargets) {
    struct Case {
        const char* base;
        const char* location;
        std::optional<std::string> expected;
    };
    // In the second row the last segment c goes, the two dots remove b, the query x stays and the
    // fragment is cut: /a/b/c with ../d?x#frag gives /a/d?x. A location starting with two slashes
    // keeps only the scheme of the base, and one starting with a question mark keeps the path.
    // Schemes other than http and https give no target.
    const Case cases[] = {
        {"http://h:1/a/b/c?q", "d", "http://h:1/a/b/d"},
        {"http://h:1/a/b/c", "../d?x#frag", "http://h:1/a/d?x"},
        {"http://h:1/a/b/c", "/e/./f", "http://h:1/e/f"},
        {"https://h/a", "//other:8/p", "https://other:8/p"},
        {"https://h/a", "HTTP://x/y", "HTTP://x/y"},
        {"https://h/a?old", "?new", "https://h/a?new"},
        {"https://h", "p", "https://h/p"},
        {"https://h/a", "ftp://x/y", std::nullopt},
        {"https://h/a", "javascript:alert(1)", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve_redirect(c.base, c.location), c.expected) << c.base << " + " << c.location;
}

TEST(HttpAgent, DecodesGzipUnlessTheRequestAsksForTheBodyAsSent) {
    const std::string text(100'000, 'z');
    LoopbackServer server([&](const LoopbackRequest& request, ServedConnection& connection) {
        // The server compresses only if the request offers gzip, so the handler serves both halves
        // of the test.
        const bool gzip = request.header("accept-encoding").value_or("").find("gzip") != std::string::npos;
        if (gzip)
            connection.send(http_answer(200, testing::gzip_stored(text), {{"Content-Encoding", "gzip"}}));
        else
            connection.send(http_answer(200, text));
    });
    Collector decoded;
    ASSERT_TRUE(make_agent().send({"GET", server.url("/z"), {}, {}}, decoded).has_value());
    EXPECT_EQ(decoded.body, text);

    Collector identity;
    // An Accept-Encoding given by the caller takes the place of the agent's own offer.
    ASSERT_TRUE(make_agent().send({"GET", server.url("/z"), {{"Accept-Encoding", "identity"}}, {}}, identity).has_value());
    EXPECT_EQ(identity.body, text);
    // Entry 1 is the second request. The header must reach the server as given, without gzip added
    // to it.
    EXPECT_EQ(server.requests().at(1).header("accept-encoding"), "identity");
}

TEST(HttpAgent, ReportsABodyThatBreaksOff) {
    LoopbackServer server([](const LoopbackRequest&, ServedConnection& connection) {
        // The head promises 1000 bytes but 300 follow before the connection closes. The announced
        // length is what makes the loss noticeable.
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(300, 'x'));
        connection.close_after_answer();
    });
    Collector collector;
    auto sent = make_agent().send({"GET", server.url("/f"), {}, {}}, collector);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().kind, HttpErrorKind::BodyFailed);
    // Bytes that arrived before the break have already been handed over, so a receiver must not
    // treat its data as complete until send reports success.
    EXPECT_EQ(collector.body, std::string(300, 'x'));
}

TEST(HttpAgent, KeepsItsOwnDeadlinesForTheHeadAndTheBody) {
    LoopbackServer server([](const LoopbackRequest& request, ServedConnection& connection) {
        // The server stays silent for as long as a test may wait, so that only the
        // agent's own limits can end these requests, however slow the machine.
        if (request.target == "/slow-head") {
            connection.stall(testing::kPatience);
            return;
        }
        // The head arrives whole with 3 of the 10 promised bytes, so the head limit is met and
        // only the body limit can end this request.
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        connection.stall(testing::kPatience);
    });
    HttpAgentOptions options;
    // Both limits are far shorter than the server's silence, and each is tested by a request of
    // its own.
    options.response_head = 300ms;
    options.response_body = 300ms;
    const auto agent = make_agent(options);

    Collector head;
    auto no_head = agent.send({"GET", server.url("/slow-head"), {}, {}}, head);
    ASSERT_FALSE(no_head.has_value());
    // Whether the head arrived decides the kind of error: without it there was no answer, after it
    // the body failed.
    EXPECT_EQ(no_head.error().kind, HttpErrorKind::NoAnswer);
    EXPECT_EQ(no_head.error().message, "the server didn't answer within 300 ms");

    Collector body;
    auto no_body = agent.send({"GET", server.url("/slow-body"), {}, {}}, body);
    ASSERT_FALSE(no_body.has_value());
    EXPECT_EQ(no_body.error().kind, HttpErrorKind::BodyFailed);
    EXPECT_EQ(body.body, "abc");
}

TEST(HttpAgent, AsksTheReceiverWhileTheServerStallsAndStopsWhenItSaysSo) {
    // The handler sets this while the test thread is still inside send, hence the atomic.
    std::atomic<bool> stall_over = false;
    LoopbackServer server([&](const LoopbackRequest&, ServedConnection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        connection.stall(30s);
        stall_over = true;
    });
    // Nothing but the polling during the stall can reach the third question.
    std::atomic<int> asked = 0;
    Collector collector;
    // While the body is empty the left side is true and nothing is counted. Once data is there,
    // questions 1 and 2 answer yes and question 3 answers no, which ends the transfer.
    collector.keep = [&] { return collector.body.empty() || ++asked < 3; };
    auto sent = make_agent().send({"GET", server.url("/f"), {}, {}}, collector);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().kind, HttpErrorKind::Aborted);
    EXPECT_EQ(collector.body, "abc");
    // The flag turns true only after the 30 second stall, so it must still be false when send has
    // returned.
    EXPECT_FALSE(stall_over.load()) << "the stop waited for the server";
}

TEST(HttpAgent, HandsAnExceptionOfTheReceiverBackToTheSender) {
    LoopbackServer server([](const LoopbackRequest&, ServedConnection& connection) {
        connection.send(http_answer(200, "body"));
    });
    // The flag chooses the callback that throws, so one type covers both points at which a
    // receiver can fail.
    struct Thrower final : HttpReceiver {
        bool in_head = false;
        HeadAction on_head(const HttpResponseHead&) override {
            if (in_head)
                throw std::runtime_error("head refused");
            return HeadAction::ReadBody;
        }
        bool on_body(std::span<const std::byte>) override { throw std::runtime_error("body refused"); }
    };
    for (bool in_head : {true, false}) {
        Thrower thrower;
        thrower.in_head = in_head;
        // Caught by hand because the text matters as well: the exception must reach the caller of
        // send as it was thrown, not turned into an error value.
        try {
            (void)make_agent().send({"GET", server.url("/f"), {}, {}}, thrower);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), in_head ? "head refused" : "body refused");
        }
    }
}

TEST(HttpAgent, FailsWithoutAnswerWhenNothingListens) {
    std::uint16_t port = 0;
    // Listening and closing at once yields a port number on which nothing listens any more,
    // without guessing one.
    const auto listener = testing::listen_on_loopback(port);
    testing::close_socket(listener);
    Collector collector;
    auto sent = make_agent().send({"GET", "http://127.0.0.1:" + std::to_string(port) + "/", {}, {}}, collector);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().kind, HttpErrorKind::NoAnswer);
    // The wording comes from the system or the library, so the test only asks for some text.
    EXPECT_FALSE(sent.error().message.empty());
}

TEST(HttpAgent, GoesThroughTheConfiguredProxy) {
    LoopbackServer origin([](const LoopbackRequest& request, ServedConnection& connection) {
        connection.send(http_answer(200, "origin saw " + request.target));
    });
    LoopbackServer proxy(testing::proxy_handler());
    HttpAgentOptions options;
    options.proxy = HttpProxy{"http", "127.0.0.1", proxy.port(), {}};
    Collector collector;
    // Only the configured bypass list counts, not the no-proxy variables.
    set_environment_variable("NO_PROXY", "127.0.0.1");
    // Both spellings are set, because programs differ in which one they read.
    set_environment_variable("no_proxy", "127.0.0.1");
    auto sent = make_agent(options).send({"GET", origin.url("/via?x=1"), {}, {}}, collector);
    // Unset before the first assertion that could leave the test, so that a failure doesn't carry
    // the variables into later tests.
    set_environment_variable("NO_PROXY", std::nullopt);
    set_environment_variable("no_proxy", std::nullopt);
    ASSERT_TRUE(sent.has_value()) << sent.error().message;
    EXPECT_EQ(collector.body, "origin saw /via?x=1");
    // The body would look the same over a direct connection; only the proxy's own count proves the
    // way it took.
    ASSERT_EQ(proxy.request_count(), 1u);
    const auto seen = proxy.requests().at(0);
    EXPECT_EQ(seen.method, "GET");
    // The Host header names the origin even though the connection goes to the proxy.
    EXPECT_EQ(seen.header("host"), "127.0.0.1:" + std::to_string(origin.port()));
}

TEST(HttpAgent, IgnoresTheProxyVariablesOfTheEnvironment) {
    LoopbackServer server([](const LoopbackRequest&, ServedConnection& connection) {
        connection.send(http_answer(200, "direct"));
    });
    std::uint16_t dead = 0;
    // Nothing listens on this port, so if the agent obeyed one of the variables, the request would
    // fail.
    testing::close_socket(testing::listen_on_loopback(dead));
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(dead);
    set_environment_variable("http_proxy", nowhere);
    set_environment_variable("HTTP_PROXY", nowhere);
    set_environment_variable("ALL_PROXY", nowhere);
    Collector collector;
    auto sent = make_agent().send({"GET", server.url("/"), {}, {}}, collector);
    // Cleared before the assertion, since a dead proxy left in the environment could disturb
    // whatever runs later.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY"})
        set_environment_variable(name, std::nullopt);
    ASSERT_TRUE(sent.has_value()) << sent.error().message;
    EXPECT_EQ(collector.body, "direct");
}

TEST(HttpAgent, RefusesAnUnknownProxyProtocol) {
    HttpAgentOptions options;
    options.proxy = HttpProxy{"gopher", "proxy", 70, {}};
    // The protocol is checked when the agent is created, before a request is made. The helper
    // isn't used here because it expects creation to succeed.
    EXPECT_FALSE(HttpAgent::create(options).has_value());
}

}  // namespace
}  // namespace marovela::platform
