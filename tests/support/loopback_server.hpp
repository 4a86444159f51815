// A small HTTP/1.1 server on 127.0.0.1 for network tests. Each test starts its
// own on a free port and answers through a handler, which can misbehave on
// purpose: drop the connection mid-body, stall, mis-answer a range, redirect,
// or relay as a proxy. One thread per connection; the destructor stops them all.
#pragma once

#include "support/test_socket.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace marovela::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct LoopbackRequest {
    std::string method;
    std::string target;  // as sent: a path, or an absolute address to a proxy, or host:port for CONNECT
    Headers headers;
    std::string body;

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
};

class LoopbackServer;

// One accepted connection as a handler sees it.
class LoopbackConnection {
public:
    bool send(std::string_view bytes);
    // Sends on another socket (a proxy's upstream), giving up when the server stops.
    bool send_to(SocketHandle socket, std::string_view bytes);
    // Waits for the duration, or less when the server stops; false when it stopped.
    bool stall(std::chrono::milliseconds duration);
    // Closes the connection after the handler returns instead of reading another request.
    void close_after_answer() { m_close = true; }
    SocketHandle socket() const { return m_socket; }
    bool stopping() const;

private:
    friend class LoopbackServer;
    LoopbackConnection(LoopbackServer& server, SocketHandle socket) : m_server(server), m_socket(socket) {}
    LoopbackServer& m_server;
    SocketHandle m_socket;
    bool m_close = false;
};

using LoopbackHandler = std::function<void(const LoopbackRequest&, LoopbackConnection&)>;

class LoopbackServer {
public:
    explicit LoopbackServer(LoopbackHandler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:{port}" followed by the path.
    std::string url(std::string_view path) const;
    // Copies of the requests received so far, in the order they arrived.
    std::vector<LoopbackRequest> requests() const;
    std::size_t request_count() const;

private:
    friend class LoopbackConnection;
    void accept_loop();
    void serve(SocketHandle socket);

    LoopbackHandler m_handler;
    SocketHandle m_listener = kNoSocket;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::vector<LoopbackRequest> m_requests;
    std::vector<SocketHandle> m_open;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

// A whole answer with its Content-Length (unless the headers name one or
// "Transfer-Encoding") and "Connection: keep-alive".
std::string http_answer(int status, std::string_view body, const Headers& headers = {});

// Answers a GET of `content` as a well-behaved file server: a "Range: bytes=N-"
// is answered 206 with its Content-Range, a start beyond the end 416, else 200.
void serve_content(const LoopbackRequest& request, LoopbackConnection& connection, std::string_view content);

// The first byte a "Range: bytes=N-" header asks for, if any.
std::optional<std::uint64_t> requested_range_start(const LoopbackRequest& request);

// `data` as a gzip stream made of stored (uncompressed) DEFLATE blocks.
std::string gzip_stored(std::string_view data);

// A handler that acts as an HTTP proxy towards loopback servers: it answers
// CONNECT by relaying bytes, and forwards absolute-form requests.
LoopbackHandler proxy_handler();

}  // namespace marovela::testing
