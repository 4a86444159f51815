// The single-instance claim against real sockets: in-process peers that misbehave
// on purpose, and real launcher stand-ins started as processes. Every test uses a
// port of its own that the system picked, never the launcher's fixed port.
#include "native/instance/single_instance.hpp"

#include "support/child_process.hpp"
#include "support/fake_clock.hpp"
#include "support/log_capture.hpp"
#include "support/scratch_folder.hpp"
#include "support/test_socket.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using platform::SocketOwner;

std::uint16_t free_port() {
    auto listener = platform::listen_on_loopback_port(0);
    EXPECT_TRUE(listener.has_value());
    return listener ? listener->port() : 0;
}

InstanceClaimOptions options_for(std::uint16_t port, std::string version = "0.7.5") {
    InstanceClaimOptions options;
    options.port = port;
    options.version_text = std::move(version);
    return options;
}

std::vector<std::string> single_instance_warnings(const testing::LogCapture& capture) {
    std::vector<std::string> messages;
    for (const auto& record : capture.records())
        if (record.target == kSingleInstanceLogTarget)
            messages.push_back(record.message);
    return messages;
}

// A peer that holds the port and does something of its own with each connection.
class OddPeer {
public:
    explicit OddPeer(std::function<void(testing::SocketHandle)> behaviour) : m_behaviour(std::move(behaviour)) {
        m_listener = testing::listen_on_loopback(m_port);
        m_thread = std::thread([this] {
            while (!m_stop) {
                auto s = testing::accept_connection(m_listener, 50);
                if (s == testing::kNoSocket)
                    continue;
                m_behaviour(s);
                testing::close_socket(s);
            }
        });
    }
    ~OddPeer() {
        m_stop = true;
        m_thread.join();
        testing::close_socket(m_listener);
    }
    std::uint16_t port() const { return m_port; }

private:
    std::function<void(testing::SocketHandle)> m_behaviour;
    std::uint16_t m_port = 0;
    testing::SocketHandle m_listener = testing::kNoSocket;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::chrono::milliseconds elapsed_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST(SingleInstance, FreePortMakesThisCopyTheOwnerAndAnswersGreetings) {
    std::uint16_t port = free_port();
    auto repaint = std::make_shared<RepaintSlot>();
    std::atomic<int> repaints{0};
    ASSERT_TRUE(repaint->fill([&repaints] { ++repaints; }));
    EXPECT_FALSE(repaint->fill([] {}));
    auto owner = claim_single_instance(repaint, options_for(port));
    ASSERT_TRUE(owner.has_value());
    EXPECT_TRUE(owner->is_live());

    // Same, older and newer greeters, all in this process as the owner's peers.
    EXPECT_FALSE(claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port, "0.7.5")).has_value());
    EXPECT_FALSE(claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port, "0.6.0")).has_value());
    auto clock = testing::FakeClock();
    auto newer_options = options_for(port, "0.8.0");
    newer_options.clock = &clock;  // the owner keeps the port: the wait runs out on the fake clock
    EXPECT_FALSE(claim_single_instance(std::make_shared<RepaintSlot>(), newer_options).has_value());
    EXPECT_GE(clock.slept_ms(), 9900);

    // A show message needs no answer.
    auto show = testing::connect_to_loopback(port);
    ASSERT_TRUE(testing::send_all(show, "marovela-launcher:show"));
    testing::shut_down(show);
    testing::close_socket(show);

    const auto expected = std::vector{InstanceRequest::Show, InstanceRequest::Show, InstanceRequest::NewerWaiting,
                                      InstanceRequest::Show};
    std::vector<InstanceRequest> seen;
    // Each post is followed by its repaint.
    for (auto start = std::chrono::steady_clock::now();
         (seen.size() < expected.size() || repaints.load() < 4) && elapsed_since(start) < 5s;) {
        for (auto request : owner->take_all())
            seen.push_back(request);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(repaints.load(), 4);
}

TEST(SingleInstance, OwnerIgnoresWhatIsNotAMessageAndSlowPeers) {
    std::uint16_t port = free_port();
    auto owner = claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port));
    ASSERT_TRUE(owner.has_value());
    // A show with a line end, a half message that never ends, and plain noise.
    for (std::string_view bytes : {"marovela-launcher:show\n", "marovela-laun", "GET / HTTP/1.1\r\n\r\n"}) {
        auto s = testing::connect_to_loopback(port);
        ASSERT_TRUE(testing::send_all(s, bytes));
        if (bytes != "marovela-laun")
            testing::shut_down(s);
        auto start = std::chrono::steady_clock::now();
        char buffer[8];
        // The owner closes the connection without answering, within its second; the
        // bound is loose so that a loaded machine does not fail it, yet far below the
        // wait of a listener that never closes.
        while (testing::wait_readable(s, 10000) && testing::receive_some(s, buffer, sizeof buffer) > 0) {
        }
        EXPECT_LT(elapsed_since(start), 6000ms) << bytes;
        testing::close_socket(s);
    }
    // Then the listener still answers.
    EXPECT_FALSE(claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port)).has_value());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(owner->take_all(), std::vector{InstanceRequest::Show});
}

TEST(SingleInstance, OwnerReadsOnly64BytesAndAnswersAHelloWithALineEnd) {
    std::uint16_t port = free_port();
    auto owner = claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port, "0.7.5"));
    ASSERT_TRUE(owner.has_value());
    auto s = testing::connect_to_loopback(port);
    ASSERT_TRUE(testing::send_all(s, "marovela-launcher:hello 0.9.0\n" + std::string(34, ' ') + std::string(1000, 'x')));
    std::string answer;
    char buffer[128];
    while (testing::wait_readable(s, 3000)) {
        long got = testing::receive_some(s, buffer, sizeof buffer);
        if (got <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    testing::close_socket(s);
    EXPECT_EQ(answer, "marovela-launcher:running 0.7.5");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(owner->take_all(), std::vector{InstanceRequest::NewerWaiting});
}

TEST(SingleInstance, PeerThatClosesWithoutAnsweringIsTakenForAnOldLauncher) {
    // The peer takes the whole hello before it closes: one that closes at once may
    // do so before the hello is sent, which is the quiet failed-send case instead.
    OddPeer peer([](testing::SocketHandle s) {
        char buffer[64];
        while (testing::wait_readable(s, 2000) && testing::receive_some(s, buffer, sizeof buffer) > 0) {
        }
    });
    testing::LogCapture capture;
    auto claim = claim_single_instance(std::make_shared<RepaintSlot>(), options_for(peer.port()));
    ASSERT_TRUE(claim.has_value());
    EXPECT_FALSE(claim->is_live());
    EXPECT_TRUE(claim->take_all().empty());
    EXPECT_EQ(single_instance_warnings(capture), std::vector<std::string>{
                  "an older Marovela Launcher is running and can't be asked to quit; starting anyway"});
}

TEST(SingleInstance, SilentOrTricklingPeerEndsTheStartAfterAboutTwoSeconds) {
    std::atomic<bool> done{false};
    // One peer answers nothing, the other a byte every 300 ms for ever.
    OddPeer silent([&done](testing::SocketHandle) {
        while (!done)
            std::this_thread::sleep_for(10ms);
    });
    OddPeer trickling([&done](testing::SocketHandle s) {
        for (int i = 0; i < 40 && !done; ++i) {
            if (!testing::send_all(s, " "))
                return;
            std::this_thread::sleep_for(300ms);
        }
    });
    testing::LogCapture capture;
    for (std::uint16_t port : {silent.port(), trickling.port()}) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port)).has_value());
        // About two seconds: never before the limit, and far below the silent peer's
        // for ever or the trickle's twelve seconds, with room for a loaded machine.
        EXPECT_GE(elapsed_since(start), 1900ms);
        EXPECT_LT(elapsed_since(start), 8000ms);
    }
    done = true;
    EXPECT_TRUE(single_instance_warnings(capture).empty());
}

TEST(SingleInstance, AnotherUsersListenerIsNeverGreeted) {
    std::atomic<int> connections{0};
    OddPeer peer([&connections](testing::SocketHandle) { ++connections; });
    testing::LogCapture capture;
    auto options = options_for(peer.port());
    std::vector<std::pair<std::uint16_t, std::uint16_t>> asked;
    options.socket_owner = [&asked](std::uint16_t local, std::uint16_t remote) {
        asked.emplace_back(local, remote);
        return SocketOwner::OtherUser;
    };
    auto claim = claim_single_instance(std::make_shared<RepaintSlot>(), options);
    ASSERT_TRUE(claim.has_value());
    EXPECT_FALSE(claim->is_live());
    EXPECT_EQ(asked, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{peer.port(), 0}}));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(connections.load(), 0);
    EXPECT_EQ(single_instance_warnings(capture),
              std::vector<std::string>{"another user's program holds port " + std::to_string(peer.port()) +
                                       "; starting without the single-instance check"});
}

TEST(SingleInstance, OwnerIgnoresGreetingsFromAnotherUser) {
    std::uint16_t port = free_port();
    auto options = options_for(port);
    std::atomic<int> checks{0};
    options.socket_owner = [&checks](std::uint16_t, std::uint16_t) {
        ++checks;
        return SocketOwner::OtherUser;
    };
    auto owner = claim_single_instance(std::make_shared<RepaintSlot>(), options);
    ASSERT_TRUE(owner.has_value());
    // A newer copy of another user: its hello is dropped unanswered, so this
    // launcher neither quits nor shows.
    testing::LogCapture capture;
    auto greeter = options_for(port, "9.0.0");
    greeter.socket_owner = [](std::uint16_t, std::uint16_t) { return SocketOwner::CurrentUser; };
    auto claim = claim_single_instance(std::make_shared<RepaintSlot>(), greeter);
    ASSERT_TRUE(claim.has_value());
    EXPECT_FALSE(claim->is_live());
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(owner->take_all().empty());
    EXPECT_EQ(checks.load(), 1);
}

TEST(SingleInstance, RealOwnerCheckTrustsThisUsersPeers) {
    // The real check on this system: the greeter and the owner are the same user.
    std::uint16_t port = free_port();
    auto owner = claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port));
    ASSERT_TRUE(owner.has_value());
    EXPECT_NE(platform::loopback_socket_owner(port, 0), SocketOwner::OtherUser);
    EXPECT_FALSE(claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port)).has_value());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(owner->take_all(), std::vector{InstanceRequest::Show});
}

TEST(SingleInstance, ListenerEndsWithItsReceiver) {
    std::uint16_t port = free_port();
    {
        auto owner = claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port));
        ASSERT_TRUE(owner.has_value());
    }
    // The next greeting is answered, its post fails, and the thread ends with the socket.
    EXPECT_FALSE(claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port)).has_value());
    std::optional<InstanceReceiver> next;
    for (int i = 0; i < 50 && !(next && next->is_live()); ++i) {
        std::this_thread::sleep_for(20ms);
        next = claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port, "9.9.9"));
    }
    ASSERT_TRUE(next.has_value());
    EXPECT_TRUE(next->is_live());
}

// --- real processes ---------------------------------------------------------

std::string report_of(const std::filesystem::path& file) { return testing::read_test_file(file); }

// Waits until the report holds `text`.
bool report_reaches(const std::filesystem::path& file, const std::string& text, std::chrono::milliseconds limit) {
    for (auto start = std::chrono::steady_clock::now(); elapsed_since(start) < limit;) {
        if (report_of(file) == text)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(SingleInstanceProcesses, EveryOutcomeOfTheHandshake) {
    testing::ScratchFolder scratch;
    const auto program = testing::helper_program("instance_peer");
    const std::string port = std::to_string(free_port());
    auto start = [&](const std::string& version, const std::string& name) {
        return std::make_unique<testing::ChildProcess>(
            program, std::vector<std::string>{version, port, (scratch / name).string()});
    };

    auto first = start("1.0.0", "first");
    ASSERT_TRUE(report_reaches(scratch / "first", "owner\n", 10s)) << report_of(scratch / "first");

    // The same version: the second start ends at once, the first shows its window.
    auto same = start("1.0.0", "same");
    EXPECT_EQ(same->wait_for_exit(10s), 0);
    EXPECT_EQ(report_of(scratch / "same"), "exit\n");
    EXPECT_TRUE(report_reaches(scratch / "first", "owner\nshow\n", 5s)) << report_of(scratch / "first");

    // An older version: ends too; the first shows again and keeps running.
    auto older = start("0.9.0", "older");
    EXPECT_EQ(older->wait_for_exit(10s), 0);
    EXPECT_EQ(report_of(scratch / "older"), "exit\n");
    EXPECT_TRUE(report_reaches(scratch / "first", "owner\nshow\nshow\n", 5s)) << report_of(scratch / "first");

    // A newer version: the first quits, the newer one takes the port within 10 s.
    auto newer = start("1.1.0", "newer");
    EXPECT_EQ(first->wait_for_exit(10s), 0);
    EXPECT_EQ(report_of(scratch / "first"), "owner\nshow\nshow\nnewer\nquit\n");
    EXPECT_TRUE(report_reaches(scratch / "newer", "owner\n", 12s)) << report_of(scratch / "newer");

    // A third start now reaches the newer copy.
    auto third = start("1.1.0", "third");
    EXPECT_EQ(third->wait_for_exit(10s), 0);
    EXPECT_EQ(report_of(scratch / "third"), "exit\n");
    EXPECT_TRUE(report_reaches(scratch / "newer", "owner\nshow\n", 5s)) << report_of(scratch / "newer");
}

}  // namespace
}  // namespace marovela
