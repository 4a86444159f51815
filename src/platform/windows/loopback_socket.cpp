// The Winsock half of the loopback sockets, and the owner of a socket through the
// TCP table and the owning process's token.
#include "platform/loopback_socket.hpp"

#include "platform/os_error.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace marovela::platform {
namespace {

// The static is initialised once, even with several threads calling, so WSAStartup runs a single
// time and its result, failure included, answers later calls.
bool start_winsock() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

SOCKET as_socket(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

// WSAEWOULDBLOCK counts as a time-out, and codes without a case of their own become Other.
SocketFailure failure_of(int code) {
    switch (code) {
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAESHUTDOWN:
    case WSAENOTCONN:
    case WSAENETRESET: return SocketFailure::Closed;
    case WSAETIMEDOUT:
    case WSAEWOULDBLOCK: return SocketFailure::TimedOut;
    case WSAEINTR: return SocketFailure::Interrupted;
    case WSAECONNREFUSED: return SocketFailure::Refused;
    default: return SocketFailure::Other;
    }
}

// Gives 0 when the system can't name that end, for example the remote end of a socket that isn't
// connected.
std::uint16_t port_of(SOCKET s, bool remote) {
    sockaddr_in address{};
    int length = sizeof address;
    int result = remote ? ::getpeername(s, reinterpret_cast<sockaddr*>(&address), &length)
                        : ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    return result == 0 ? ntohs(address.sin_port) : 0;
}

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The user SID of a process's token, as bytes; empty when it can't be read.
std::vector<BYTE> process_user_sid(DWORD pid) {
    // For this process nothing is opened: GetCurrentProcess gives a pseudo handle that needs no
    // closing, so the owner stays null and process_handle only borrows.
    OwnedHandle process(pid == ::GetCurrentProcessId() ? nullptr
                                                        : ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    HANDLE process_handle = pid == ::GetCurrentProcessId() ? ::GetCurrentProcess() : process.get();
    if (!process_handle)
        return {};
    HANDLE raw_token = nullptr;
    if (!::OpenProcessToken(process_handle, TOKEN_QUERY, &raw_token))
        return {};
    OwnedHandle token(raw_token);
    // The first call has no buffer and only reports the size needed; the second one fills a buffer
    // of that size.
    DWORD size = 0;
    ::GetTokenInformation(raw_token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<BYTE> buffer(size);
    if (!::GetTokenInformation(raw_token, TokenUser, buffer.data(), size, &size))
        return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (!::IsValidSid(sid))
        return {};
    // The SID lies inside buffer, which ends with this function, so its bytes are copied out.
    // Callers can then compare two users with ==.
    auto bytes = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(bytes, bytes + ::GetLengthSid(sid));
}

}  // namespace

LoopbackConnection::~LoopbackConnection() { close(); }

// The source is left with kNone, so the socket has one owner and is closed once.
LoopbackConnection::LoopbackConnection(LoopbackConnection&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNone)), m_receive_timeout_ms(other.m_receive_timeout_ms) {}

LoopbackConnection& LoopbackConnection::operator=(LoopbackConnection&& other) noexcept {
    if (this != &other) {
        // The socket held so far is closed before the new one is taken over. Without the self
        // check, assigning a connection to itself would close its own socket.
        close();
        m_handle = std::exchange(other.m_handle, kNone);
        m_receive_timeout_ms = other.m_receive_timeout_ms;
    }
    return *this;
}

// send may take fewer bytes than offered, so the view shrinks by what was taken until it is empty.
// Each call offers at most 1 MiB, which keeps the length within an int; 3 MiB needs at least three
// calls. After false, part of the bytes may already have gone out.
bool LoopbackConnection::send_all(std::string_view bytes) {
    while (!bytes.empty()) {
        int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
        int sent = ::send(as_socket(m_handle), bytes.data(), chunk, 0);
        if (sent == SOCKET_ERROR && ::WSAGetLastError() == WSAEINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Only the sending direction ends: the peer sees the end of the data, while its answer can still
// be received.
bool LoopbackConnection::shut_down_sending() { return ::shutdown(as_socket(m_handle), SD_SEND) == 0; }

// The limit is kept here and applied by waiting with select before each receive:
// SO_RCVTIMEO leaves a socket in an undefined state after it runs out, and wine
// does not honour it on every version.
bool LoopbackConnection::set_receive_timeout(std::chrono::milliseconds timeout) {
    if (m_handle == kNone)
        return false;
    // receive takes a negative limit to mean no limit, so zero and negative time-outs are raised
    // to 1 ms.
    m_receive_timeout_ms = std::max<std::int64_t>(timeout.count(), 1);
    return true;
}

// A result of 0 for a non-empty buffer means that the peer has finished sending. After TimedOut
// nothing has been read and the connection can still be used.
std::expected<std::size_t, SocketFailure> LoopbackConnection::receive(char* buffer, std::size_t size) {
    if (m_receive_timeout_ms >= 0) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(as_socket(m_handle), &readable);
        timeval limit{};
        // The limit is split into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
        limit.tv_sec = static_cast<long>(m_receive_timeout_ms / 1000);
        limit.tv_usec = static_cast<long>((m_receive_timeout_ms % 1000) * 1000);
        int ready = ::select(0, &readable, nullptr, nullptr, &limit);
        if (ready == 0)
            return std::unexpected(SocketFailure::TimedOut);
        if (ready == SOCKET_ERROR)
            return std::unexpected(failure_of(::WSAGetLastError()));
    }
    int got = ::recv(as_socket(m_handle), buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
    if (got == SOCKET_ERROR)
        return std::unexpected(failure_of(::WSAGetLastError()));
    return static_cast<std::size_t>(got);
}

// Reads and throws away what the peer still sends until it closes, fails or the time runs out. The
// deadline is fixed at the start, so a peer that keeps sending small pieces can't extend the wait.
PeerEnd LoopbackConnection::wait_for_peer_end(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<char> buffer(16384);
    for (;;) {
        const auto left = std::max<std::int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count(),
            0);
        // select overwrites the set with its result, so it is built afresh on each turn.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(as_socket(m_handle), &readable);
        timeval limit{};
        limit.tv_sec = static_cast<long>(left / 1000);
        limit.tv_usec = static_cast<long>((left % 1000) * 1000);
        const int ready = ::select(0, &readable, nullptr, nullptr, &limit);
        if (ready == SOCKET_ERROR && ::WSAGetLastError() == WSAEINTR)
            continue;
        if (ready == SOCKET_ERROR)
            return PeerEnd::Reset;
        if (ready == 0)
            return PeerEnd::TimedOut;
        // Readable: this receive returns at once, with bytes, the end or the error.
        const int got = ::recv(as_socket(m_handle), buffer.data(), static_cast<int>(buffer.size()), 0);
        if (got == 0)
            return PeerEnd::Orderly;
        if (got == SOCKET_ERROR) {
            const int code = ::WSAGetLastError();
            // These two codes say nothing about the peer, so the loop waits again with the time
            // that is left.
            if (code != WSAEINTR && code != WSAEWOULDBLOCK)
                return PeerEnd::Reset;
        }
    }
}

std::uint16_t LoopbackConnection::local_port() const { return port_of(as_socket(m_handle), false); }
std::uint16_t LoopbackConnection::remote_port() const { return port_of(as_socket(m_handle), true); }

void LoopbackConnection::close() {
    // The handle is set to kNone as it is closed, so a second close, or the destructor after it,
    // does nothing.
    if (m_handle != kNone)
        ::closesocket(as_socket(std::exchange(m_handle, kNone)));
}

// The caller now owns the socket and has to close it; the destructor no longer will.
std::intptr_t LoopbackConnection::release() { return std::exchange(m_handle, kNone); }

LoopbackListener::~LoopbackListener() {
    if (m_handle != kNone)
        ::closesocket(as_socket(m_handle));
}

LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNone)) {}

LoopbackListener& LoopbackListener::operator=(LoopbackListener&& other) noexcept {
    if (this != &other) {
        if (m_handle != kNone)
            ::closesocket(as_socket(m_handle));
        m_handle = std::exchange(other.m_handle, kNone);
    }
    return *this;
}

std::expected<LoopbackConnection, std::string> LoopbackListener::accept() {
    SOCKET s = ::accept(as_socket(m_handle), nullptr, nullptr);
    if (s == INVALID_SOCKET)
        return std::unexpected(os_error_text(static_cast<std::uint32_t>(::WSAGetLastError())));
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return LoopbackConnection(static_cast<std::intptr_t>(s));
}

std::uint16_t LoopbackListener::port() const { return port_of(as_socket(m_handle), false); }

// With port 0 the system picks a free port, which port() then reports.
std::expected<LoopbackListener, std::string> listen_on_loopback_port(std::uint16_t port) {
    if (!start_winsock())
        return std::unexpected(os_error_text(static_cast<std::uint32_t>(::WSAGetLastError())));
    SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET)
        return std::unexpected(os_error_text(static_cast<std::uint32_t>(::WSAGetLastError())));
    // The listener owns the socket from here, so a failed bind or listen closes it on return. The
    // error text is made before that, while the error code still stands.
    LoopbackListener listener(static_cast<std::intptr_t>(s));
    auto address = loopback_address(port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 128) != 0)
        return std::unexpected(os_error_text(static_cast<std::uint32_t>(::WSAGetLastError())));
    return listener;
}

std::expected<LoopbackConnection, SocketFailure> connect_to_loopback_port(std::uint16_t port,
                                                                          std::chrono::milliseconds timeout) {
    if (!start_winsock())
        return std::unexpected(SocketFailure::Other);
    SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET)
        return std::unexpected(failure_of(::WSAGetLastError()));
    LoopbackConnection connection(static_cast<std::intptr_t>(s));
    // Winsock has no connect time-out: connect without blocking and wait with select.
    u_long non_blocking = 1;
    if (::ioctlsocket(s, FIONBIO, &non_blocking) != 0)
        return std::unexpected(failure_of(::WSAGetLastError()));
    auto address = loopback_address(port);
    // On a non-blocking socket WSAEWOULDBLOCK means that the connection is under way; other codes
    // are final.
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int code = ::WSAGetLastError();
        if (code != WSAEWOULDBLOCK)
            return std::unexpected(failure_of(code));
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(s, &writable);
        // Winsock reports a failed connect in the third set, not among the writable sockets.
        // Without it a refused connection would look like a time-out.
        fd_set failed;
        FD_ZERO(&failed);
        FD_SET(s, &failed);
        timeval limit{};
        limit.tv_sec = static_cast<long>(timeout.count() / 1000);
        limit.tv_usec = static_cast<long>((timeout.count() % 1000) * 1000);
        int ready = ::select(0, nullptr, &writable, &failed, &limit);
        if (ready == 0)
            return std::unexpected(SocketFailure::TimedOut);
        if (ready == SOCKET_ERROR)
            return std::unexpected(failure_of(::WSAGetLastError()));
        if (FD_ISSET(s, &failed)) {
            int error = 0;
            int length = sizeof error;
            ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
            return std::unexpected(error != 0 ? failure_of(error) : SocketFailure::Other);
        }
    }
    // Back to blocking mode, which send_all relies on: it takes WSAEWOULDBLOCK as a failure.
    u_long blocking = 0;
    if (::ioctlsocket(s, FIONBIO, &blocking) != 0)
        return std::unexpected(failure_of(::WSAGetLastError()));
    return connection;
}

// Finds which user owns the socket bound to local_port on 127.0.0.1. A remote_port of 0 asks for
// the listening socket, another value for the connection to that port. Both ports are as the
// wanted socket sees them, so for the far end of a connection they are swapped.
SocketOwner loopback_socket_owner(std::uint16_t local_port, std::uint16_t remote_port) {
    std::vector<BYTE> table;
    DWORD size = 0;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    // The first turn passes no buffer and learns the size. The table can grow between two calls,
    // so the size is taken again, for up to four turns.
    for (int attempt = 0; attempt < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        table.resize(size);
        result = ::GetExtendedTcpTable(table.empty() ? nullptr : table.data(), &size, FALSE, AF_INET,
                                       TCP_TABLE_OWNER_PID_ALL, 0);
    }
    if (result != NO_ERROR)
        return SocketOwner::Unknown;
    auto rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table.data());
    const DWORD loopback = htonl(INADDR_LOOPBACK);
    for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID& row = rows->table[i];
        // The table keeps addresses and ports in network byte order, so the address is compared in
        // that form and the port is converted.
        if (row.dwLocalAddr != loopback || ntohs(static_cast<u_short>(row.dwLocalPort)) != local_port)
            continue;
        if (remote_port == 0 ? row.dwState != MIB_TCP_STATE_LISTEN
                             : (row.dwRemoteAddr != loopback ||
                                ntohs(static_cast<u_short>(row.dwRemotePort)) != remote_port))
            continue;
        std::vector<BYTE> owner = process_user_sid(row.dwOwningPid);
        std::vector<BYTE> own = process_user_sid(::GetCurrentProcessId());
        // If either user can't be read, the answer is Unknown, not OtherUser.
        if (owner.empty() || own.empty())
            return SocketOwner::Unknown;
        return owner == own ? SocketOwner::CurrentUser : SocketOwner::OtherUser;
    }
    return SocketOwner::Unknown;
}

}  // namespace marovela::platform
