// TCP sockets on the IPv4 loopback address 127.0.0.1: a listener and one
// connection, with the few operations a short local handshake needs. Every call
// blocks at most for the time the caller gives; no call throws. A socket belongs
// to one thread at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace marovela::platform {

// Why a receive or a connect gave no bytes, told apart by the system's error code.
enum class SocketFailure : std::uint8_t {
    Closed,       // the peer reset or aborted the connection, or it was shut down
    TimedOut,     // the receive or connect time-out ran out
    Interrupted,  // a signal interrupted the call; it may simply be repeated
    Refused,      // nothing took the connection
    Other,
};

// How the peer ended a connection whose end this side waited for.
enum class PeerEnd : std::uint8_t {
    Orderly,   // the peer's end of the stream arrived: it closed after taking what it was sent
    Reset,     // the connection broke, e.g. the peer closed or died with bytes still unread
    TimedOut,  // the peer still held the connection open when the time ran out
};

class LoopbackConnection {
public:
    LoopbackConnection() = default;
    explicit LoopbackConnection(std::intptr_t handle) : m_handle(handle) {}
    ~LoopbackConnection();
    LoopbackConnection(LoopbackConnection&& other) noexcept;
    // A moved connection keeps its receive time-out.
    LoopbackConnection& operator=(LoopbackConnection&& other) noexcept;
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    bool is_open() const { return m_handle != kNone; }
    // Sends every byte; false on any error.
    bool send_all(std::string_view bytes);
    // Ends the sending direction, so that the peer reads the end of the message.
    bool shut_down_sending();
    // Waits up to `timeout` for the peer to end the connection, reading and
    // dropping whatever it still sends meanwhile. Only an orderly end tells that
    // the peer took every byte: the system accepts sent bytes long before the
    // peer's program reads them.
    PeerEnd wait_for_peer_end(std::chrono::milliseconds timeout);
    // Limits each following receive to `timeout` (at least 1 ms).
    bool set_receive_timeout(std::chrono::milliseconds timeout);
    // At most `size` bytes; 0 when the peer ended its sending.
    std::expected<std::size_t, SocketFailure> receive(char* buffer, std::size_t size);
    // The local and the remote port of the connection; 0 when unknown.
    std::uint16_t local_port() const;
    std::uint16_t remote_port() const;
    void close();
    // Gives the socket back without closing it, to a caller that lent it.
    std::intptr_t release();

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t m_handle = kNone;
    std::int64_t m_receive_timeout_ms = -1;  // -1: wait without limit
};

class LoopbackListener {
public:
    LoopbackListener() = default;
    explicit LoopbackListener(std::intptr_t handle) : m_handle(handle) {}
    ~LoopbackListener();
    LoopbackListener(LoopbackListener&& other) noexcept;
    LoopbackListener& operator=(LoopbackListener&& other) noexcept;
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool is_open() const { return m_handle != kNone; }
    // Waits for the next connection; the error is the system's text.
    std::expected<LoopbackConnection, std::string> accept();
    // The port it listens on.
    std::uint16_t port() const;

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t m_handle = kNone;
};

// Binds 127.0.0.1:`port` (0: a port the system picks) and listens with a backlog
// of 128. Another process's listener on the port makes this fail. On POSIX the
// port may be bound again while old connections of a quit program linger in
// TIME_WAIT; Windows allows that without an option, and there no address-sharing
// option is set, since it would let a second process bind the same port.
std::expected<LoopbackListener, std::string> listen_on_loopback_port(std::uint16_t port);

// Connects to 127.0.0.1:`port`, giving up after `timeout`.
std::expected<LoopbackConnection, SocketFailure> connect_to_loopback_port(std::uint16_t port,
                                                                          std::chrono::milliseconds timeout);

// Whose program holds a loopback socket.
enum class SocketOwner : std::uint8_t { CurrentUser, OtherUser, Unknown };

// The owner of the TCP socket whose local end is 127.0.0.1:`local_port`: with
// `remote_port` 0 the listener on that port, else the connection to 127.0.0.1:
// `remote_port`. Windows reads the owning process from the TCP table and compares
// its token's user with this process's; Linux compares the socket's uid from
// /proc/net/tcp with the effective uid. Unknown when the socket isn't found or
// the system doesn't tell.
SocketOwner loopback_socket_owner(std::uint16_t local_port, std::uint16_t remote_port);

}  // namespace marovela::platform
