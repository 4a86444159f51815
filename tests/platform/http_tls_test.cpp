// HTTPS against the host's `openssl s_server` presenting certificates of the test
// authority (support/test_authority.hpp): the certificate check, refusing a
// redirect to plain http, and the CONNECT path through a proxy, with the system's
// own verifier on each OS. These run through ctest, which makes the certificates.
#include "platform/http.hpp"

#include "support/loopback_server.hpp"
#include "support/test_authority.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace marovela::platform {
namespace {

struct TlsCollector final : HttpReceiver {
    std::uint16_t status = 0;
    std::string body;
    HeadAction on_head(const HttpResponseHead& head) override {
        status = head.status;
        return HeadAction::ReadBody;
    }
    bool on_body(std::span<const std::byte> piece) override {
        body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return true;
    }
};

class TlsServer : public ::testing::Test {
protected:
    // The authority is trusted for the whole suite: WinHTTP's verifier reads the
    // root store once per process.
    static void SetUpTestSuite() {
        if (auto folder = testing::test_authority_folder()) {
            authority = *folder;
            trust = std::make_unique<testing::TestAuthorityTrust>(*folder);
        }
    }
    static void TearDownTestSuite() { trust.reset(); }

    void SetUp() override {
        if (!trust)
            GTEST_SKIP() << "the test certificates are made by ctest's step test_authority";
        ASSERT_EQ(trust->error(), "");
    }

    static std::expected<HttpAgent, std::string> agent(std::optional<HttpProxy> proxy = std::nullopt) {
        HttpAgentOptions options;
        options.user_agent = "TlsTest/1";
        options.proxy = std::move(proxy);
        options.whole_call = std::chrono::seconds(20);  // a server that never answers fails the test instead of hanging it
        trust->apply(options);
        return HttpAgent::create(std::move(options));
    }

    static std::unique_ptr<testing::HostTlsServer> serve(std::string_view certificate) {
        auto server = std::make_unique<testing::HostTlsServer>(authority, certificate);
        EXPECT_EQ(server->error(), "");
        return server;
    }

    static inline std::filesystem::path authority;
    static inline std::unique_ptr<testing::TestAuthorityTrust> trust;
};

TEST_F(TlsServer, TrustsAServerOnlyThroughTheTestAuthority) {
    const auto trusted_server = serve("server");
    const auto stranger = serve("stranger");
    ASSERT_FALSE(HasFailure());
    trusted_server->publish("ok", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    stranger->publish("ok", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello");

    const auto client = agent();
    ASSERT_TRUE(client.has_value()) << client.error();
    TlsCollector trusted;
    auto sent = client->send({"GET", trusted_server->url("ok"), {}, {}}, trusted);
    ASSERT_TRUE(sent.has_value()) << sent.error().message;
    EXPECT_EQ(trusted.status, 200);
    EXPECT_EQ(trusted.body, "hello");

    TlsCollector untrusted;
    auto refused = client->send({"GET", stranger->url("ok"), {}, {}}, untrusted);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, HttpErrorKind::NoAnswer);
    EXPECT_EQ(untrusted.status, 0);
}

TEST_F(TlsServer, NeverFollowsARedirectFromHttpsToHttp) {
    const auto server = serve("server");
    ASSERT_FALSE(HasFailure());
    testing::LoopbackServer plain([](const testing::LoopbackRequest&, testing::LoopbackConnection& c) {
        c.send(testing::http_answer(200, "downgraded"));
    });
    server->publish("redirect", "HTTP/1.0 302 Found\r\nLocation: " + plain.url("/file") + "\r\nContent-Length: 0\r\n\r\n");
    const auto client = agent();
    ASSERT_TRUE(client.has_value()) << client.error();
    TlsCollector collector;
    auto sent = client->send({"GET", server->url("redirect"), {}, {}}, collector);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().message, "refused a redirect from https to http");
    EXPECT_EQ(plain.request_count(), 0u);
}

TEST_F(TlsServer, TunnelsThroughAProxyWithConnect) {
    const auto server = serve("server");
    ASSERT_FALSE(HasFailure());
    server->publish("ok", "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\ntunnel");
    testing::LoopbackServer proxy(testing::proxy_handler());
    // The proxy goes by another name than the server: wine's WinHTTP takes a proxy
    // of the server's own name for no proxy at all and skips the CONNECT.
    const auto client = agent(HttpProxy{"http", "localhost", proxy.port(), {}});
    ASSERT_TRUE(client.has_value()) << client.error();
    TlsCollector collector;
    auto sent = client->send({"GET", server->url("ok"), {}, {}}, collector);
    ASSERT_EQ(proxy.request_count(), 1u);
    EXPECT_EQ(proxy.requests().at(0).method, "CONNECT");
    EXPECT_EQ(proxy.requests().at(0).target, "127.0.0.1:" + std::to_string(server->port()));
    if (testing::running_under_wine())
        GTEST_SKIP() << "wine's WinHTTP sends the absolute address as the request target inside the tunnel, "
                        "which openssl s_server takes for a file name";
    ASSERT_TRUE(sent.has_value()) << sent.error().message;
    EXPECT_EQ(collector.body, "tunnel");
}

}  // namespace
}  // namespace marovela::platform
