// The Winsock half of the test sockets.
#include "support/test_socket.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace marovela::testing {
namespace {

void start_winsock() {
    // A static local is initialised once even when several threads arrive together, so WSAStartup
    // runs a single time.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

SOCKET as_socket(SocketHandle handle) { return static_cast<SOCKET>(handle); }

}  // namespace

SocketHandle listen_on_loopback(std::uint16_t& port) {
    start_winsock();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return kNoSocket;
    // Port 0 lets the system choose; getsockname then overwrites the address with the port
    // actually bound.
    auto address = loopback_address(0);
    int length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 64) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(s);
        return kNoSocket;
    }
    // The port is set only on success; on failure the caller's value stays as it was.
    port = ntohs(address.sin_port);
    return static_cast<SocketHandle>(s);
}

SocketHandle accept_connection(SocketHandle listener, int timeout_ms) {
    if (!wait_readable(listener, timeout_ms))
        return kNoSocket;
    SOCKET s = ::accept(as_socket(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET)
        return kNoSocket;
    BOOL one = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    // send_all depends on this: a blocking send would sit in the call and never get to look at the
    // stop flag.
    u_long non_blocking = 1;
    ::ioctlsocket(s, FIONBIO, &non_blocking);
    return static_cast<SocketHandle>(s);
}

SocketHandle connect_to_loopback(std::uint16_t port) {
    start_winsock();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return kNoSocket;
    auto address = loopback_address(port);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(s);
        return kNoSocket;
    }
    return static_cast<SocketHandle>(s);
}

bool wait_readable(SocketHandle socket, int timeout_ms) {
    WSAPOLLFD entry{as_socket(socket), POLLRDNORM, 0};
    // A closed or broken connection also counts as ready, and the next receive_some then tells
    // which. A timeout and a failed poll both give false.
    return ::WSAPoll(&entry, 1, timeout_ms) > 0;
}

long receive_some(SocketHandle socket, char* buffer, std::size_t size) {
    const int got = ::recv(as_socket(socket), buffer, static_cast<int>(size), 0);
    // On a non-blocking socket -1 also comes back when no data is waiting yet, hence the
    // wait_readable beforehand.
    return got == SOCKET_ERROR ? -1 : got;
}

bool send_all(SocketHandle socket, std::string_view bytes, const std::atomic<bool>* stop) {
    while (!bytes.empty()) {
        const int sent = ::send(as_socket(socket), bytes.data(), static_cast<int>(bytes.size()), 0);
        if (sent == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
            if (stop != nullptr && stop->load())
                return false;
            // The wait is cut to 50 ms so that the stop flag is looked at again soon, even if the
            // peer never reads.
            WSAPOLLFD entry{as_socket(socket), POLLWRNORM, 0};
            ::WSAPoll(&entry, 1, 50);
            continue;
        }
        if (sent == SOCKET_ERROR || sent <= 0)
            return false;
        // One send may take only part: if 10 of 30 bytes went out, the loop goes on with the other
        // 20.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// The handle stays open after this, so close_socket is still needed.
void shut_down(SocketHandle socket) { ::shutdown(as_socket(socket), SD_BOTH); }

void close_socket(SocketHandle socket) { ::closesocket(as_socket(socket)); }

}  // namespace marovela::testing
