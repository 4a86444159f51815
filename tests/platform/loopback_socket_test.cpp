// The loopback sockets: a receive that times out and one whose peer reset the
// connection are told apart, a connect to nothing fails at once, and the owner of
// a socket is this user.
#include "platform/loopback_socket.hpp"

#include "support/patience.hpp"
#include "support/test_socket.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <latch>
#include <string>
#include <vector>
#include <thread>

namespace marovela::platform {
namespace {

using namespace std::chrono_literals;

TEST(LoopbackSocket, TimeOutAndEndAreToldApart) {
    auto listener = listen_on_loopback_port(0);
    ASSERT_TRUE(listener.has_value()) << listener.error();
    auto connection = connect_to_loopback_port(listener->port(), testing::kPatience);
    ASSERT_TRUE(connection.has_value());
    auto accepted = listener->accept();
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->local_port(), listener->port());
    EXPECT_EQ(accepted->remote_port(), connection->local_port());

    ASSERT_TRUE(connection->set_receive_timeout(100ms));
    char buffer[8];
    auto start = std::chrono::steady_clock::now();
    auto silent = connection->receive(buffer, sizeof buffer);
    ASSERT_FALSE(silent.has_value());
    EXPECT_EQ(silent.error(), SocketFailure::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);

    ASSERT_TRUE(accepted->send_all("ab"));
    ASSERT_TRUE(accepted->shut_down_sending());
    std::string got;
    for (;;) {
        auto read = connection->receive(buffer, sizeof buffer);
        ASSERT_TRUE(read.has_value());
        if (*read == 0)
            break;
        got.append(buffer, *read);
    }
    EXPECT_EQ(got, "ab");
}

// Wine closes a socket with unread bytes gracefully instead of resetting it, so
// the reset is only produced on Linux.
#ifndef _WIN32
TEST(LoopbackSocket, ResetIsClosed) {
    std::uint16_t port = 0;
    auto raw = testing::listen_on_loopback(port);
    auto connection = connect_to_loopback_port(port, testing::kPatience);
    ASSERT_TRUE(connection.has_value());
    auto accepted = testing::accept_connection(raw, testing::kPatienceMs);
    ASSERT_NE(accepted, testing::kNoSocket);
    // Unread bytes at close make the system reset the connection.
    ASSERT_TRUE(connection->send_all("unread"));
    std::this_thread::sleep_for(50ms);
    testing::close_socket(accepted);
    testing::close_socket(raw);
    ASSERT_TRUE(connection->set_receive_timeout(testing::kPatience));
    char buffer[8];
    auto read = connection->receive(buffer, sizeof buffer);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), SocketFailure::Closed);
}
#endif

// What the client does with a message the server sent in full and then ended.
enum class ClientEnd { ReadsAllAndCloses, SendsReadsAllAndCloses, ClosesWithHalfUnread, StaysOpen };

struct PeerEndCase {
    const char* name;
    ClientEnd client;
    PeerEnd expected;
};

// A server that ended its message learns whether the client took all of it: only
// an orderly close says so; bytes left unread make the client's system reset the
// connection, and a client that keeps it open is not waited for beyond the limit.
TEST(LoopbackSocket, WaitForPeerEndTellsAnOrderlyCloseFromAResetAndSilence) {
    const PeerEndCase cases[] = {
        {"reads all, closes", ClientEnd::ReadsAllAndCloses, PeerEnd::Orderly},
        {"sends, reads all, closes", ClientEnd::SendsReadsAllAndCloses, PeerEnd::Orderly},
#ifndef _WIN32
        // Wine closes a socket with unread bytes gracefully; see below.
        {"closes with half unread", ClientEnd::ClosesWithHalfUnread, PeerEnd::Reset},
#endif
        {"stays open", ClientEnd::StaysOpen, PeerEnd::TimedOut},
    };
    const std::string message(64 * 1024, 'm');
    for (const PeerEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto listener = listen_on_loopback_port(0);
        ASSERT_TRUE(listener.has_value()) << listener.error();
        auto client = connect_to_loopback_port(listener->port(), testing::kPatience);
        ASSERT_TRUE(client.has_value());
        auto served = listener->accept();
        ASSERT_TRUE(served.has_value());
        ASSERT_TRUE(client->set_receive_timeout(testing::kPatience));

        std::latch ended(1);
        std::thread reader([&] {
            std::vector<char> buffer(16384);
            std::size_t taken = 0;
            if (c.client == ClientEnd::SendsReadsAllAndCloses) {
                EXPECT_TRUE(client->send_all(std::string(64 * 1024, 'r')));
            }
            const std::size_t wanted = c.client == ClientEnd::ClosesWithHalfUnread ? message.size() / 2 : SIZE_MAX;
            while (taken < wanted) {
                auto got = client->receive(buffer.data(), std::min(buffer.size(), wanted - taken));
                ASSERT_TRUE(got.has_value());
                if (*got == 0)
                    break;
                taken += *got;
            }
            if (c.client == ClientEnd::ClosesWithHalfUnread) {
                // Once the server has sent it all, the rest waits in this socket's buffer.
                ended.wait();
                client->close();
            } else if (c.client != ClientEnd::StaysOpen) {
                EXPECT_EQ(taken, message.size());
                client->close();
            }
        });
        EXPECT_TRUE(served->send_all(message));
        EXPECT_TRUE(served->shut_down_sending());
        ended.count_down();
        const auto limit = c.expected == PeerEnd::TimedOut ? 100ms : testing::kPatience;
        EXPECT_EQ(served->wait_for_peer_end(limit), c.expected);
        reader.join();
    }
}

// This user's own sockets: Linux reads the owner from /proc/net/tcp; wine's TCP
// table does not always name the owning process, which the check reports as
// unknown (and the handshake then trusts), never as another user.
void expect_this_user(SocketOwner owner) {
#ifdef _WIN32
    EXPECT_NE(owner, SocketOwner::OtherUser);
#else
    EXPECT_EQ(owner, SocketOwner::CurrentUser);
#endif
}

TEST(LoopbackSocket, APortHeldByAListenerCantBeBoundTwiceAndNothingListeningRefuses) {
    auto first = listen_on_loopback_port(0);
    ASSERT_TRUE(first.has_value());
    const std::uint16_t port = first->port();
    EXPECT_FALSE(listen_on_loopback_port(port).has_value());
    expect_this_user(loopback_socket_owner(port, 0));
    *first = LoopbackListener();
    auto refused = connect_to_loopback_port(port, testing::kPatience);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), SocketFailure::Refused);
    EXPECT_EQ(loopback_socket_owner(port, 0), SocketOwner::Unknown);
}

TEST(LoopbackSocket, APortCanBeTakenOverWhileOldConnectionsLinger) {
    auto first = listen_on_loopback_port(0);
    ASSERT_TRUE(first.has_value());
    const std::uint16_t port = first->port();
    {
        auto client = connect_to_loopback_port(port, testing::kPatience);
        ASSERT_TRUE(client.has_value());
        auto served = first->accept();
        ASSERT_TRUE(served.has_value());
        // The owner's side closes first and so keeps the TIME_WAIT.
        served->close();
        std::this_thread::sleep_for(20ms);
    }
    *first = LoopbackListener();
    auto second = listen_on_loopback_port(port);
    EXPECT_TRUE(second.has_value()) << (second ? "" : second.error());
}

TEST(LoopbackSocket, ConnectionOwnerIsThisUser) {
    auto listener = listen_on_loopback_port(0);
    ASSERT_TRUE(listener.has_value());
    auto connection = connect_to_loopback_port(listener->port(), testing::kPatience);
    ASSERT_TRUE(connection.has_value());
    auto accepted = listener->accept();
    ASSERT_TRUE(accepted.has_value());
    expect_this_user(loopback_socket_owner(accepted->remote_port(), accepted->local_port()));
}

}  // namespace
}  // namespace marovela::platform
