// The POSIX half of the loopback sockets.
#include "platform/loopback_socket.hpp"

#include "platform/os_error.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace marovela::platform {
namespace {

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int as_fd(std::intptr_t handle) { return static_cast<int>(handle); }

// EAGAIN counts as a timeout because a blocking socket reports it when its receive timeout runs
// out.
SocketFailure failure_of(int code) {
    switch (code) {
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case ENOTCONN:
    case ESHUTDOWN: return SocketFailure::Closed;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where the two constants are equal, as on Linux, a second case label with the same value
    // wouldn't compile.
    case EWOULDBLOCK:
#endif
    case ETIMEDOUT: return SocketFailure::TimedOut;
    case EINTR: return SocketFailure::Interrupted;
    case ECONNREFUSED: return SocketFailure::Refused;
    default: return SocketFailure::Other;
    }
}

// Gives the port in host order, or 0 when the system call fails, as getpeername does on a socket
// that isn't connected.
std::uint16_t port_of(int fd, bool remote) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    int result = remote ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return result == 0 ? ntohs(address.sin_port) : 0;
}

bool set_blocking(int fd, bool blocking) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

}  // namespace

LoopbackConnection::~LoopbackConnection() { close(); }

LoopbackConnection::LoopbackConnection(LoopbackConnection&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNone)) {}

LoopbackConnection& LoopbackConnection::operator=(LoopbackConnection&& other) noexcept {
    if (this != &other) {
        // Our own descriptor must be closed before the handle is overwritten, or it would leak.
        close();
        m_handle = std::exchange(other.m_handle, kNone);
    }
    return *this;
}

bool LoopbackConnection::send_all(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE, which by default ends the process.
        ssize_t sent = ::send(as_fd(m_handle), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // The kernel may take part of the data: if 4 of 10 bytes went out, the next round sends
        // the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Ends one direction: the peer reads an end of stream once it has taken the data sent, while this
// side can still receive.
bool LoopbackConnection::shut_down_sending() { return ::shutdown(as_fd(m_handle), SHUT_WR) == 0; }

// Reads and throws away whatever still arrives until the peer closes its side, so any reply that
// matters must be received before this call.
PeerEnd LoopbackConnection::wait_for_peer_end(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[16384];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd wait{.fd = as_fd(m_handle), .events = POLLIN, .revents = 0};
        // The time left is worked out anew each round, so interruptions don't restart the wait.
        // The lower bound matters because a negative timeout makes poll wait without limit.
        const int ready = ::poll(&wait, 1, static_cast<int>(std::clamp<std::int64_t>(left, 0, INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return PeerEnd::Reset;
        if (ready == 0)
            return PeerEnd::TimedOut;
        // The socket may be a blocking one: this receive must not wait past the poll.
        const ssize_t got = ::recv(as_fd(m_handle), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0)
            return PeerEnd::Orderly;
        // EAGAIN means the poll reported data that is no longer there; like EINTR it leads to
        // another round, not to a reset.
        if (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return PeerEnd::Reset;
    }
}

bool LoopbackConnection::set_receive_timeout(std::chrono::milliseconds timeout) {
    // A zero timeval would switch the timeout off, so the shortest one is 1 ms. 1500 ms becomes 1
    // s and 500000 µs.
    auto ms = std::max<std::int64_t>(timeout.count(), 1);
    timeval value{};
    value.tv_sec = static_cast<time_t>(ms / 1000);
    value.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return ::setsockopt(as_fd(m_handle), SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) == 0;
}

// A result of 0 for a non-empty buffer is the peer's orderly end, not a failure. How long the call
// may block is set by set_receive_timeout.
std::expected<std::size_t, SocketFailure> LoopbackConnection::receive(char* buffer, std::size_t size) {
    ssize_t got = ::recv(as_fd(m_handle), buffer, size, 0);
    if (got < 0)
        return std::unexpected(failure_of(errno));
    return static_cast<std::size_t>(got);
}

std::uint16_t LoopbackConnection::local_port() const { return port_of(as_fd(m_handle), false); }
std::uint16_t LoopbackConnection::remote_port() const { return port_of(as_fd(m_handle), true); }

void LoopbackConnection::close() {
    // The handle is cleared as it is closed, so a second call, or the destructor after it, does
    // nothing.
    if (m_handle != kNone)
        ::close(as_fd(std::exchange(m_handle, kNone)));
}

// The caller owns the descriptor from here on and has to close it.
std::intptr_t LoopbackConnection::release() { return std::exchange(m_handle, kNone); }

LoopbackListener::~LoopbackListener() {
    if (m_handle != kNone)
        ::close(as_fd(m_handle));
}

LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNone)) {}

LoopbackListener& LoopbackListener::operator=(LoopbackListener&& other) noexcept {
    if (this != &other) {
        if (m_handle != kNone)
            ::close(as_fd(m_handle));
        m_handle = std::exchange(other.m_handle, kNone);
    }
    return *this;
}

std::expected<LoopbackConnection, std::string> LoopbackListener::accept() {
    for (;;) {
        // An accepted socket doesn't take over close-on-exec from the listener, so the flag is
        // asked for again here.
        int fd = ::accept4(as_fd(m_handle), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            return LoopbackConnection(fd);
        if (errno != EINTR)
            return std::unexpected(last_os_error_text());
    }
}

std::uint16_t LoopbackListener::port() const { return port_of(as_fd(m_handle), false); }

// With port 0 the kernel picks a free port, which the listener's port() then reports.
std::expected<LoopbackListener, std::string> listen_on_loopback_port(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    LoopbackListener listener(fd);
    // Linux never lets two listeners share a port through this option; it only
    // lets a new owner bind while the old owner's connections sit in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    auto address = loopback_address(port);
    // The error text is built before the listener's destructor closes the socket, so that close
    // can't change the errno being reported.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0)
        return std::unexpected(last_os_error_text());
    return listener;
}

std::expected<LoopbackConnection, SocketFailure> connect_to_loopback_port(std::uint16_t port,
                                                                          std::chrono::milliseconds timeout) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return std::unexpected(failure_of(errno));
    LoopbackConnection connection(fd);
    // A blocking connect couldn't be held to the caller's timeout; without blocking, connect
    // returns at once and poll does the waiting.
    if (!set_blocking(fd, false))
        return std::unexpected(failure_of(errno));
    auto address = loopback_address(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // EINPROGRESS means the handshake is under way; other errors are final.
        if (errno != EINPROGRESS)
            return std::unexpected(failure_of(errno));
        pollfd wait{.fd = fd, .events = POLLOUT, .revents = 0};
        int ready = 0;
        do {
            ready = ::poll(&wait, 1, static_cast<int>(timeout.count()));
        } while (ready < 0 && errno == EINTR);
        if (ready == 0)
            return std::unexpected(SocketFailure::TimedOut);
        if (ready < 0)
            return std::unexpected(failure_of(errno));
        int error = 0;
        socklen_t length = sizeof error;
        // The socket also becomes ready when the connect fails, so the outcome has to be read from
        // SO_ERROR.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return std::unexpected(failure_of(errno));
        if (error != 0)
            return std::unexpected(failure_of(error));
    }
    // send_all and receive count on a blocking socket: without this step, a receive with no data
    // waiting would report TimedOut at once.
    if (!set_blocking(fd, true))
        return std::unexpected(failure_of(errno));
    return connection;
}

// The ports are seen from the socket whose owner is wanted; to ask about the peer of a connection,
// pass its ports the other way round. A remote port of 0 asks for a listener.
SocketOwner loopback_socket_owner(std::uint16_t local_port, std::uint16_t remote_port) {
    // Each row: "sl local_address rem_address st queues timer retransmits uid ...",
    // addresses as the 32-bit value in the host's order in hexadecimal, a colon and
    // the port in hexadecimal.
    std::ifstream table("/proc/net/tcp");
    if (!table)
        return SocketOwner::Unknown;
    char wanted_local[32];
    std::snprintf(wanted_local, sizeof wanted_local, "%08X:%04X", htonl(INADDR_LOOPBACK), local_port);
    char wanted_remote[32];
    if (remote_port == 0)
        std::snprintf(wanted_remote, sizeof wanted_remote, "00000000:0000");
    else
        std::snprintf(wanted_remote, sizeof wanted_remote, "%08X:%04X", htonl(INADDR_LOOPBACK), remote_port);
    const std::string listening = "0A";
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        unsigned long uid = 0;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid))
            continue;
        if (local != wanted_local || remote != wanted_remote)
            continue;
        // "0A" is the state code of a listening socket.
        if (remote_port == 0 && state != listening)
            continue;
        return uid == ::geteuid() ? SocketOwner::CurrentUser : SocketOwner::OtherUser;
    }
    return SocketOwner::Unknown;
}

}  // namespace marovela::platform
