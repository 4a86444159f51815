// The loopback test server: accepting, request parsing and canned answers.
#include "support/loopback_server.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace marovela::testing {
namespace {

// Runs a small HTTP server whose behaviour is decided by a handler. The accept thread starts one
// thread per connection, which parses a request, records it, calls the handler and repeats until
// the peer closes, the handler asks to close or the server stops. The request list, open sockets
// and threads are shared under m_mutex, and the waiting loops poll m_stopping so that the
// destructor can join the threads. The remaining functions build answers and ready-made handlers,
// among them a proxy that relays to another loopback port.
bool same_text_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

const char* reason_of(int status) {
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    default: return "Status";
    }
}

// Reads one request from the socket; none when the peer closed or the server stops.
std::optional<LoopbackRequest> read_request(SocketHandle socket, std::string& pending, const std::atomic<bool>& stopping) {
    // Appends at least one byte to pending, or returns false at the end of the stream, on an error
    // or when the server stops. The 50 ms wait bounds how long a stop goes unnoticed.
    auto fill = [&]() {
        while (!stopping) {
            if (!wait_readable(socket, 50))
                continue;
            std::array<char, 16384> buffer;
            const long got = receive_some(socket, buffer.data(), buffer.size());
            if (got <= 0)
                return false;
            pending.append(buffer.data(), static_cast<std::size_t>(got));
            return true;
        }
        return false;
    };
    std::size_t end = 0;
    // Bytes left over from the previous call are searched first, so requests sent back to back are
    // found without another receive.
    while ((end = pending.find("\r\n\r\n")) == std::string::npos)
        if (!fill())
            return std::nullopt;
    LoopbackRequest request;
    std::string_view head(pending.data(), end);
    auto line_end = head.find("\r\n");
    std::string_view first = head.substr(0, line_end);
    const auto space1 = first.find(' ');
    const auto space2 = first.find(' ', space1 + 1);
    request.method = std::string(first.substr(0, space1));
    request.target = std::string(first.substr(space1 + 1, space2 - space1 - 1));
    // head ends before the blank line, so the last header has no line end: find returns npos,
    // substr takes the rest and the loop ends. Lines without a colon are skipped.
    while (line_end != std::string_view::npos) {
        head.remove_prefix(line_end + 2);
        line_end = head.find("\r\n");
        std::string_view line = head.substr(0, line_end);
        const auto colon = line.find(':');
        if (colon != std::string_view::npos)
            request.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    // head and first are views into pending, so this erase must come after their last use.
    pending.erase(0, end + 4);
    std::size_t length = 0;
    if (auto declared = request.header("content-length"))
        length = std::stoul(*declared);
    while (pending.size() < length)
        if (!fill())
            return std::nullopt;
    request.body = pending.substr(0, length);
    pending.erase(0, length);
    return request;
}

std::uint32_t text_crc32(std::string_view data) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : data) {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the constant
        // is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void append_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::optional<std::string> LoopbackRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (same_text_ignoring_case(key, name))
            return value;
    return std::nullopt;
}

bool LoopbackConnection::send(std::string_view bytes) { return send_all(m_socket, bytes, &m_server.m_stopping); }

bool LoopbackConnection::send_to(SocketHandle socket, std::string_view bytes) {
    return send_all(socket, bytes, &m_server.m_stopping);
}

bool LoopbackConnection::stopping() const { return m_server.m_stopping; }

// wait_for returns the predicate's value, hence the negation: a wait that runs its full time gives
// true. m_mutex is released while waiting, so other connections go on.
bool LoopbackConnection::stall(std::chrono::milliseconds duration) {
    std::unique_lock lock(m_server.m_mutex);
    return !m_server.m_stopped.wait_for(lock, duration, [&] { return m_server.m_stopping.load(); });
}

LoopbackServer::LoopbackServer(LoopbackHandler handler) : m_handler(std::move(handler)) {
    m_listener = listen_on_loopback(m_port);
    if (m_listener == kNoSocket)
        throw std::runtime_error("couldn't listen on 127.0.0.1");
    m_acceptor = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(m_mutex);
        // Set under m_mutex so that stall() can't miss the notification between its test and its
        // wait, and so that accept_loop either has its socket in m_open by now or sees the flag.
        // Shutting the sockets down ends pending reads.
        m_stopping = true;
        for (SocketHandle socket : m_open)
            shut_down(socket);
    }
    m_stopped.notify_all();
    // The acceptor goes first because it adds to m_threads. m_mutex must be free here, since
    // serve() takes it before it ends.
    m_acceptor.join();
    for (auto& thread : m_threads)
        thread.join();
    close_socket(m_listener);
}

std::string LoopbackServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<LoopbackRequest> LoopbackServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t LoopbackServer::request_count() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void LoopbackServer::accept_loop() {
    while (!m_stopping) {
        const SocketHandle socket = accept_connection(m_listener, 50);
        if (socket == kNoSocket)
            continue;
        std::lock_guard lock(m_mutex);
        // The server may have stopped between the accept and the lock; a socket added now would
        // miss the destructor's shutdown.
        if (m_stopping) {
            close_socket(socket);
            break;
        }
        m_open.push_back(socket);
        m_threads.emplace_back([this, socket] { serve(socket); });
    }
}

void LoopbackServer::serve(SocketHandle socket) {
    std::string pending;
    LoopbackConnection connection(*this, socket);
    while (!m_stopping && !connection.m_close) {
        auto request = read_request(socket, pending, m_stopping);
        if (!request)
            break;
        {
            // Recorded before the handler runs, so a test that has its answer also finds the
            // request in requests(). The handler itself runs without the lock, possibly on several
            // connections at once.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(*request);
        }
        m_handler(*request, connection);
    }
    // Closing and erasing under one lock keeps the destructor from shutting down a descriptor
    // number that has already been reused.
    std::lock_guard lock(m_mutex);
    shut_down(socket);
    close_socket(socket);
    std::erase(m_open, socket);
}

std::string http_answer(int status, std::string_view body, const Headers& headers) {
    std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason_of(status) + "\r\n";
    bool has_length = false;
    for (const auto& [name, value] : headers) {
        answer += name + ": " + value + "\r\n";
        has_length = has_length || same_text_ignoring_case(name, "content-length") ||
                     same_text_ignoring_case(name, "transfer-encoding");
    }
    if (!has_length)
        answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    answer += "Connection: keep-alive\r\n\r\n";
    answer += body;
    return answer;
}

std::optional<std::uint64_t> requested_range_start(const LoopbackRequest& request) {
    auto range = request.header("range");
    // Only an open-ended range counts: "bytes=100-" has 10 characters, so substr(6, 3) gives 100,
    // while "bytes=5-9" gives none and serve_content sends everything.
    if (!range || !range->starts_with("bytes=") || !range->ends_with("-"))
        return std::nullopt;
    return std::stoull(range->substr(6, range->size() - 7));
}

void serve_content(const LoopbackRequest& request, LoopbackConnection& connection, std::string_view content) {
    const auto start = requested_range_start(request);
    if (!start) {
        connection.send(http_answer(200, content));
        return;
    }
    // Empty content refuses even start 0, so size() - 1 below can't wrap. With 10 bytes and start
    // 4 the range reads "bytes 4-9/10".
    if (*start >= content.size()) {
        connection.send(http_answer(416, "", {{"Content-Range", "bytes */" + std::to_string(content.size())}}));
        return;
    }
    const std::string range = "bytes " + std::to_string(*start) + "-" + std::to_string(content.size() - 1) + "/" +
                              std::to_string(content.size());
    connection.send(http_answer(206, content.substr(*start), {{"Content-Range", range}}));
}

std::string gzip_stored(std::string_view data) {
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    std::string_view rest = data;
    // A stored block holds at most 65535 bytes: 70000 bytes become blocks of 65535 and 4465, with
    // only the last marked final. The body also runs once for empty data, since the stream needs a
    // final block.
    do {
        const std::size_t take = std::min<std::size_t>(rest.size(), 65535);
        const bool last = take == rest.size();
        out.push_back(last ? '\x01' : '\x00');
        append_le(out, static_cast<std::uint32_t>(take), 2);
        // The format repeats the length as its complement: 5 is followed by 0xfffa.
        append_le(out, static_cast<std::uint32_t>(~take & 0xffff), 2);
        out.append(rest.substr(0, take));
        rest.remove_prefix(take);
    } while (!rest.empty());
    append_le(out, text_crc32(data), 4);
    append_le(out, static_cast<std::uint32_t>(data.size()), 4);
    return out;
}

LoopbackHandler proxy_handler() {
    return [](const LoopbackRequest& request, LoopbackConnection& connection) {
        std::string target = request.target;
        std::string path = "/";
        if (request.method != "CONNECT") {
            const auto scheme_end = target.find("://");
            if (scheme_end == std::string::npos) {
                // Some clients send the path alone to a proxy; the Host header names the server.
                const auto host = request.header("host");
                if (!host) {
                    connection.send(http_answer(400, "not a proxy request"));
                    return;
                }
                path = target;
                target = *host;
            } else {
                const auto path_start = target.find('/', scheme_end + 3);
                path = path_start == std::string::npos ? "/" : target.substr(path_start);
                target = target.substr(scheme_end + 3, path_start - scheme_end - 3);
            }
        }
        // Only the port matters from here on; the connection goes to loopback whatever the host
        // name is.
        const auto colon = target.rfind(':');
        const auto port = static_cast<std::uint16_t>(std::stoul(target.substr(colon + 1)));
        const SocketHandle upstream = connect_to_loopback(port);
        if (upstream == kNoSocket) {
            connection.send(http_answer(502, "no upstream"));
            return;
        }
        if (request.method == "CONNECT") {
            connection.send("HTTP/1.1 200 Connection established\r\n\r\n");
        } else {
            std::string forwarded = request.method + " " + path + " HTTP/1.1\r\n";
            // The client's connection headers concern its link to the proxy. They give way to
            // "Connection: close", which asks the upstream to close after its answer, one of the
            // events that end the relay.
            for (const auto& [name, value] : request.headers)
                if (!same_text_ignoring_case(name, "proxy-connection") && !same_text_ignoring_case(name, "connection"))
                    forwarded += name + ": " + value + "\r\n";
            forwarded += "Connection: close\r\n\r\n" + request.body;
            connection.send_to(upstream, forwarded);
        }
        // Relay both ways until either side closes.
        std::array<char, 65536> buffer;
        bool open = true;
        while (open && !connection.stopping()) {
            // One thread serves both directions, so each wait is kept short to let the other side
            // have its turn.
            for (auto [from, to] : {std::pair{connection.socket(), upstream}, std::pair{upstream, connection.socket()}}) {
                if (!wait_readable(from, 10))
                    continue;
                const long got = receive_some(from, buffer.data(), buffer.size());
                if (got <= 0 || !connection.send_to(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
                    open = false;
                    break;
                }
            }
        }
        shut_down(upstream);
        close_socket(upstream);
        connection.close_after_answer();
    };
}

}  // namespace marovela::testing
