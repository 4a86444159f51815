// The POSIX half of the test sockets.
#include "support/test_socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace marovela::testing {
namespace {

// Wraps POSIX TCP sockets on the loopback interface for the test server and its proxy. Accepted
// sockets are non-blocking, so callers use wait_readable before receive_some, and send_all polls
// when the send buffer is full. Failures come back as kNoSocket, false or a negative count, and a
// caller that gets a socket must release it with close_socket.
sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

SocketHandle listen_on_loopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kNoSocket;
    // Port 0 lets the kernel choose a free port; getsockname then reads back which one.
    auto address = loopback_address(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return kNoSocket;
    }
    port = ntohs(address.sin_port);
    return fd;
}

SocketHandle accept_connection(SocketHandle listener, int timeout_ms) {
    if (!wait_readable(listener, timeout_ms))
        return kNoSocket;
    const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return kNoSocket;
    // Non-blocking mode makes a send to a peer that doesn't read fail with EAGAIN, which lets
    // send_all look at its stop flag.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

SocketHandle connect_to_loopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kNoSocket;
    auto address = loopback_address(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return kNoSocket;
    }
    return fd;
}

bool wait_readable(SocketHandle socket, int timeout_ms) {
    pollfd entry{static_cast<int>(socket), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    // A hangup or an error also counts as ready, so the next receive reports it.
    return ready > 0;
}

long receive_some(SocketHandle socket, char* buffer, std::size_t size) {
    ssize_t got = 0;
    do {
        got = ::recv(static_cast<int>(socket), buffer, size, 0);
    } while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

bool send_all(SocketHandle socket, std::string_view bytes, const std::atomic<bool>* stop) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE, which by default
        // ends the process. After a partial send the loop goes on with the bytes not yet taken.
        const ssize_t sent = ::send(static_cast<int>(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (stop != nullptr && stop->load())
                return false;
            // The 50 ms limit brings the loop back to the stop flag.
            pollfd entry{static_cast<int>(socket), POLLOUT, 0};
            ::poll(&entry, 1, 50);
            continue;
        }
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Ends both directions but keeps the descriptor, so a thread still reading sees the end of the
// stream and can close it itself.
void shut_down(SocketHandle socket) { ::shutdown(static_cast<int>(socket), SHUT_RDWR); }

void close_socket(SocketHandle socket) { ::close(static_cast<int>(socket)); }

}  // namespace marovela::testing
