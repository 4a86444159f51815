// HTTPS against a loopback TLS server whose certificate comes from a test
// authority made here with the openssl command (handed to the agent as an extra
// trust anchor): certificate checks, refusing a redirect to plain http, and the
// CONNECT path through a proxy. Skipped where the openssl command can't run.
#include "platform/http.hpp"

#include "support/loopback_server.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace marovela::platform {
namespace {

using namespace std::chrono_literals;

struct Collector final : HttpReceiver {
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

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A TLS server from `openssl s_server -HTTP`, which answers "GET /name" with the
// file "name" of its folder, taken as a complete HTTP answer.
class TlsServer : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dir = folder.path().string();
        const std::string quiet = " >/dev/null 2>&1";
        if (!run("openssl version" + quiet))
            GTEST_SKIP() << "the openssl command isn't available here";
        const std::string cd = "cd '" + dir + "' && ";
        ASSERT_TRUE(run(cd + "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 1 "
                             "-subj /CN=MarovelaTestCA" + quiet));
        ASSERT_TRUE(run(cd + "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
                             "-subj /CN=127.0.0.1" + quiet));
        testing::write_test_file(folder / "san.ext", "subjectAltName=IP:127.0.0.1\n");
        ASSERT_TRUE(run(cd + "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
                             "-out server.pem -days 1 -extfile san.ext" + quiet));
        testing::close_socket(testing::listen_on_loopback(port));
        ASSERT_TRUE(run(cd + "(openssl s_server -quiet -HTTP -accept 127.0.0.1:" + std::to_string(port) +
                        " -cert server.pem -key server.key >/dev/null 2>&1 & echo $! > server.pid)"));
        for (int i = 0; i < 200; ++i) {
            const auto probe = testing::connect_to_loopback(port);
            if (probe != testing::kNoSocket) {
                testing::close_socket(probe);
                ready = true;
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(ready);
        anchor = testing::read_test_file(folder / "ca.pem");
    }

    void TearDown() override {
        const std::string pid = testing::read_test_file(folder / "server.pid");
        if (!pid.empty())
            run("kill " + pid.substr(0, pid.find('\n')) + " >/dev/null 2>&1");
    }

    void publish(const std::string& name, const std::string& answer) { testing::write_test_file(folder / name, answer); }
    std::string url(const std::string& name) const { return "https://127.0.0.1:" + std::to_string(port) + "/" + name; }

    HttpAgent agent(std::optional<HttpProxy> proxy = std::nullopt, bool trusted = true) const {
        HttpAgentOptions options;
        options.user_agent = "TlsTest/1";
        options.proxy = std::move(proxy);
        if (trusted)
            options.extra_trust_anchor_pem = anchor;
        return *HttpAgent::create(options);
    }

    testing::ScratchFolder folder;
    std::uint16_t port = 0;
    bool ready = false;
    std::string anchor;
};

TEST_F(TlsServer, TrustsTheServerOnlyThroughTheTestAuthority) {
    publish("ok", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    Collector trusted;
    auto sent = agent().send({"GET", url("ok"), {}, {}}, trusted);
    ASSERT_TRUE(sent.has_value()) << sent.error().message;
    EXPECT_EQ(trusted.status, 200);
    EXPECT_EQ(trusted.body, "hello");

    Collector untrusted;
    auto refused = agent(std::nullopt, /*trusted=*/false).send({"GET", url("ok"), {}, {}}, untrusted);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, HttpErrorKind::NoAnswer);
    EXPECT_EQ(untrusted.status, 0);
}

TEST_F(TlsServer, NeverFollowsARedirectFromHttpsToHttp) {
    testing::LoopbackServer plain([](const testing::LoopbackRequest&, testing::LoopbackConnection& c) {
        c.send(testing::http_answer(200, "downgraded"));
    });
    publish("redirect", "HTTP/1.0 302 Found\r\nLocation: " + plain.url("/file") + "\r\nContent-Length: 0\r\n\r\n");
    Collector collector;
    auto sent = agent().send({"GET", url("redirect"), {}, {}}, collector);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().message, "refused a redirect from https to http");
    EXPECT_EQ(plain.request_count(), 0u);
}

TEST_F(TlsServer, TunnelsThroughAProxyWithConnect) {
    publish("ok", "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\ntunnel");
    testing::LoopbackServer proxy(testing::proxy_handler());
    Collector collector;
    auto sent = agent(HttpProxy{"http", "127.0.0.1", proxy.port(), {}}).send({"GET", url("ok"), {}, {}}, collector);
    ASSERT_TRUE(sent.has_value()) << sent.error().message;
    EXPECT_EQ(collector.body, "tunnel");
    ASSERT_EQ(proxy.request_count(), 1u);
    EXPECT_EQ(proxy.requests().at(0).method, "CONNECT");
    EXPECT_EQ(proxy.requests().at(0).target, "127.0.0.1:" + std::to_string(port));
}

}  // namespace
}  // namespace marovela::platform
