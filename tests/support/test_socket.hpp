// Plain TCP sockets on the loopback address for the test server; one half per OS.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marovela::testing {

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// A listening socket on 127.0.0.1 with a port chosen by the system.
SocketHandle listen_on_loopback(std::uint16_t& port);
// Waits up to timeout_ms for a connection; kNoSocket when none came. The accepted
// socket doesn't block: reads follow wait_readable, and send_all waits itself.
SocketHandle accept_connection(SocketHandle listener, int timeout_ms);
SocketHandle connect_to_loopback(std::uint16_t port);
// Waits up to timeout_ms for the socket to become readable.
bool wait_readable(SocketHandle socket, int timeout_ms);
// Bytes read; 0 when the peer closed; -1 on an error.
long receive_some(SocketHandle socket, char* buffer, std::size_t size);
// Sends everything, waiting while the peer doesn't read; gives up when `stop` becomes true.
bool send_all(SocketHandle socket, std::string_view bytes, const std::atomic<bool>* stop = nullptr);
// Ends both directions so that a blocked peer or reader wakes up.
void shut_down(SocketHandle socket);
void close_socket(SocketHandle socket);

}  // namespace marovela::testing
