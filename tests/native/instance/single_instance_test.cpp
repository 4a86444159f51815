// The single-instance claim against real sockets: in-process peers that misbehave
// on purpose, and real launcher stand-ins started as processes. Every test uses a
// port of its own that the system picked, never the launcher's fixed port. The
// handshake's real-time limits are long here, so that a loaded machine's slow
// answer is never taken for a silent owner; the tests of a limit set that limit
// back to the program's own value and assert only what holds however slow the
// machine is.
#include "native/instance/single_instance.hpp"

#include "support/child_process.hpp"
#include "support/fake_clock.hpp"
#include "support/log_capture.hpp"
#include "support/patience.hpp"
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
    options.limits = {.connect = testing::kPatience,
                      .answer = testing::kPatience,
                      .greeting = testing::kPatience,
                      .take_over = testing::kPatience};
    return options;
}

// The owner's requests once `count` have come (or what came within the patience).
std::vector<InstanceRequest> take_requests(InstanceReceiver& owner, std::size_t count) {
    std::vector<InstanceRequest> seen;
    for (auto start = std::chrono::steady_clock::now();
         seen.size() < count && std::chrono::steady_clock::now() - start < testing::kPatience;) {
        for (auto request : owner.take_all())
            seen.push_back(request);
        if (seen.size() < count)
            std::this_thread::sleep_for(10ms);
    }
    return seen;
}

// Reads what the other side sends until it closes the connection; none when it
// kept the connection open for the whole patience.
std::optional<std::string> read_until_closed(testing::SocketHandle s) {
    std::string got;
    char buffer[128];
    while (testing::wait_readable(s, testing::kPatienceMs)) {
        const long count = testing::receive_some(s, buffer, sizeof buffer);
        if (count <= 0)
            return got;
        got.append(buffer, static_cast<std::size_t>(count));
    }
    return std::nullopt;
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
    newer_options.limits.take_over = InstanceLimits{}.take_over;
    EXPECT_FALSE(claim_single_instance(std::make_shared<RepaintSlot>(), newer_options).has_value());
    EXPECT_GE(clock.slept_ms(), 9900);

    // A show message needs no answer.
    auto show = testing::connect_to_loopback(port);
    ASSERT_TRUE(testing::send_all(show, "marovela-launcher:show"));
    testing::shut_down(show);
    testing::close_socket(show);

    const auto expected = std::vector{InstanceRequest::Show, InstanceRequest::Show, InstanceRequest::NewerWaiting,
                                      InstanceRequest::Show};
    EXPECT_EQ(take_requests(*owner, expected.size()), expected);
    // Each post is followed by its repaint.
    for (auto start = std::chrono::steady_clock::now(); repaints.load() < 4 && elapsed_since(start) < testing::kPatience;)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(repaints.load(), 4);
}

TEST(SingleInstance, OwnerIgnoresWhatIsNotAMessageAndSlowPeers) {
    std::uint16_t port = free_port();
    // The owner keeps its own one-second limit on a greeting: the half message
    // below ends only by it.
    auto owner_options = options_for(port);
    owner_options.limits.greeting = InstanceLimits{}.greeting;
    auto owner = claim_single_instance(std::make_shared<RepaintSlot>(), owner_options);
    ASSERT_TRUE(owner.has_value());
    // A show with a line end, a half message that never ends, and plain noise: the
    // owner closes each connection without answering, however long that takes.
    for (std::string_view bytes : {"marovela-launcher:show\n", "marovela-laun", "GET / HTTP/1.1\r\n\r\n"}) {
        auto s = testing::connect_to_loopback(port);
        ASSERT_TRUE(testing::send_all(s, bytes));
        if (bytes != "marovela-laun")
            testing::shut_down(s);
        EXPECT_EQ(read_until_closed(s), std::optional<std::string>("")) << bytes;
        testing::close_socket(s);
    }
    // Then the listener still answers. A greeter that this loaded machine held for
    // longer than the owner's second between its connection and its hello is
    // closed unanswered like the half message; it tries again.
    std::optional<InstanceReceiver> claim;
    for (int attempt = 0; attempt < 5; ++attempt) {
        claim = claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port));
        if (!claim)
            break;
        EXPECT_FALSE(claim->is_live());
    }
    EXPECT_FALSE(claim.has_value());
    EXPECT_EQ(take_requests(*owner, 1), std::vector{InstanceRequest::Show});
}

TEST(SingleInstance, OwnerReadsOnly64BytesAndAnswersAHelloWithALineEnd) {
    std::uint16_t port = free_port();
    auto owner = claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port, "0.7.5"));
    ASSERT_TRUE(owner.has_value());
    auto s = testing::connect_to_loopback(port);
    ASSERT_TRUE(testing::send_all(s, "marovela-launcher:hello 0.9.0\n" + std::string(34, ' ') + std::string(1000, 'x')));
    EXPECT_EQ(read_until_closed(s), std::optional<std::string>("marovela-launcher:running 0.7.5"));
    testing::close_socket(s);
    EXPECT_EQ(take_requests(*owner, 1), std::vector{InstanceRequest::NewerWaiting});
}

TEST(SingleInstance, PeerThatClosesWithoutAnsweringIsTakenForAnOldLauncher) {
    // The peer takes the whole hello before it closes: one that closes at once may
    // do so before the hello is sent, which is the quiet failed-send case instead.
    OddPeer peer([](testing::SocketHandle s) {
        char buffer[64];
        while (testing::wait_readable(s, testing::kPatienceMs) && testing::receive_some(s, buffer, sizeof buffer) > 0) {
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
    // One peer answers nothing, the other a byte a second until the greeter has
    // taken the 64 bytes of an answer: more than a minute, which only the
    // greeter's limit on the whole answer cuts short.
    OddPeer silent([&done](testing::SocketHandle) {
        while (!done)
            std::this_thread::sleep_for(10ms);
    });
    OddPeer trickling([&done](testing::SocketHandle s) {
        for (std::size_t i = 0; i < 2 * kInstanceMessageLimit && !done; ++i) {
            if (!testing::send_all(s, " "))
                return;
            for (int tenth = 0; tenth < 10 && !done; ++tenth)
                std::this_thread::sleep_for(100ms);
        }
    });
    testing::LogCapture capture;
    for (std::uint16_t port : {silent.port(), trickling.port()}) {
        auto options = options_for(port);
        options.limits.answer = InstanceLimits{}.answer;
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(claim_single_instance(std::make_shared<RepaintSlot>(), options).has_value());
        // Never before the two seconds, and far below the silent peer's for ever or
        // the trickle's minute, however slow the machine.
        EXPECT_GE(elapsed_since(start), 1900ms);
        EXPECT_LT(elapsed_since(start), 40s);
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
    // A connection of the test's own, once the peer has taken it, shows that the
    // claim made none before it.
    auto own = testing::connect_to_loopback(peer.port());
    for (auto start = std::chrono::steady_clock::now();
         connections.load() == 0 && elapsed_since(start) < testing::kPatience;)
        std::this_thread::sleep_for(10ms);
    testing::close_socket(own);
    EXPECT_EQ(connections.load(), 1);
    EXPECT_EQ(single_instance_warnings(capture),
              std::vector<std::string>{"another user's program holds port " + std::to_string(peer.port()) +
                                       "; starting without the single-instance check"});
}

TEST(SingleInstance, OwnerIgnoresGreetingsFromAnotherUser) {
    std::uint16_t port = free_port();
    auto options = options_for(port);
    std::atomic<int> checks{0};
    // The first greeter belongs to another user; the next one, this user's, shows
    // by its request that the first one's came to nothing.
    options.socket_owner = [&checks](std::uint16_t, std::uint16_t) {
        return ++checks == 1 ? SocketOwner::OtherUser : SocketOwner::CurrentUser;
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
    EXPECT_EQ(checks.load(), 1);
    EXPECT_FALSE(claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port, "0.7.5")).has_value());
    EXPECT_EQ(take_requests(*owner, 1), std::vector{InstanceRequest::Show});
    EXPECT_EQ(checks.load(), 2);
}

TEST(SingleInstance, RealOwnerCheckTrustsThisUsersPeers) {
    // The real check on this system: the greeter and the owner are the same user.
    std::uint16_t port = free_port();
    auto owner = claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port));
    ASSERT_TRUE(owner.has_value());
    EXPECT_NE(platform::loopback_socket_owner(port, 0), SocketOwner::OtherUser);
    EXPECT_FALSE(claim_single_instance(std::make_shared<RepaintSlot>(), options_for(port)).has_value());
    EXPECT_EQ(take_requests(*owner, 1), std::vector{InstanceRequest::Show});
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
    for (auto start = std::chrono::steady_clock::now();
         !(next && next->is_live()) && elapsed_since(start) < testing::kPatience;) {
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

    // The stand-ins keep long limits of their own, so every wait here is the
    // test's patience, however slow the machine is to start and answer them.
    using testing::kPatience;
    auto first = start("1.0.0", "first");
    ASSERT_TRUE(report_reaches(scratch / "first", "owner\n", kPatience)) << report_of(scratch / "first");

    // The same version: the second start ends at once, the first shows its window.
    auto same = start("1.0.0", "same");
    EXPECT_EQ(same->wait_for_exit(kPatience), 0);
    EXPECT_EQ(report_of(scratch / "same"), "exit\n");
    EXPECT_TRUE(report_reaches(scratch / "first", "owner\nshow\n", kPatience)) << report_of(scratch / "first");

    // An older version: ends too; the first shows again and keeps running.
    auto older = start("0.9.0", "older");
    EXPECT_EQ(older->wait_for_exit(kPatience), 0);
    EXPECT_EQ(report_of(scratch / "older"), "exit\n");
    EXPECT_TRUE(report_reaches(scratch / "first", "owner\nshow\nshow\n", kPatience)) << report_of(scratch / "first");

    // A newer version: the first quits, the newer one takes the port over.
    auto newer = start("1.1.0", "newer");
    EXPECT_EQ(first->wait_for_exit(kPatience), 0);
    EXPECT_EQ(report_of(scratch / "first"), "owner\nshow\nshow\nnewer\nquit\n");
    EXPECT_TRUE(report_reaches(scratch / "newer", "owner\n", kPatience)) << report_of(scratch / "newer");

    // A third start now reaches the newer copy.
    auto third = start("1.1.0", "third");
    EXPECT_EQ(third->wait_for_exit(kPatience), 0);
    EXPECT_EQ(report_of(scratch / "third"), "exit\n");
    EXPECT_TRUE(report_reaches(scratch / "newer", "owner\nshow\n", kPatience)) << report_of(scratch / "newer");
}

}  // namespace
}  // namespace marovela
