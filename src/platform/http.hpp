// The HTTP/1.1 client under every network request: one agent type with its own
// time-outs, proxy and User-Agent, sending a request and streaming the answer's
// body to a receiver, so that downloads never hold a whole file in memory.
//
// Design: an HttpAgent is a cheap shared handle; copies share the configuration
// and the pool of open connections, and any thread may send through it at the
// same time. send() blocks the calling thread and calls the receiver on it.
// Redirects are followed here (at most 10 in a row, never from https to http;
// a redirect to another scheme, host or port drops the headers that carry a
// credential, such as Authorization and Cookie); the operating system's half
// only sends one request and reads one answer (libcurl on Linux, WinHTTP on
// Windows). Server certificates are checked by the system's verifier; an HTTP
// error status is an ordinary answer, never a failure.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::platform {

struct HttpHeader {
    std::string name;
    std::string value;
};
using HttpHeaders = std::vector<HttpHeader>;

// The value of the first header of that name, compared without regard to case.
std::optional<std::string_view> find_header(const HttpHeaders& headers, std::string_view name);

struct HttpProxy {
    std::string scheme;  // "http", "https", "socks4", "socks4a", "socks5" or "socks5h"
    std::string host;    // an IPv6 literal keeps its brackets
    std::uint16_t port = 0;
    std::vector<std::string> bypass;  // hosts reached directly
};

struct HttpAgentOptions {
    std::string user_agent;
    std::optional<HttpProxy> proxy;  // none: connect directly (no detection of its own)
    // Zero means no limit of that kind.
    std::chrono::milliseconds whole_call{0};     // from the start until the last body byte
    std::chrono::milliseconds connect{0};        // to the server or the proxy
    std::chrono::milliseconds response_head{0};  // from the request sent until the head arrived
    std::chrono::milliseconds response_body{0};  // reading the whole body of one answer
    // A PEM certificate trusted in addition to the system's roots, read by the
    // Linux client only (on Windows a test puts its authority into the user's root
    // store). Only tests set it; an agent of the program never carries one.
    std::optional<std::string> extra_trust_anchor_pem;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    // A request that sets "Accept-Encoding" itself gets its body as sent; any
    // other asks for gzip and receives the decoded body.
    HttpHeaders headers;
    std::string body;
};

struct HttpResponseHead {
    std::uint16_t status = 0;
    HttpHeaders headers;
};

enum class HeadAction { ReadBody, SkipBody };

// What a sender does with an answer.
class HttpReceiver {
public:
    virtual ~HttpReceiver() = default;
    // Once per answer, before any of its body, on the sending thread.
    virtual HeadAction on_head(const HttpResponseHead& head) = 0;
    // Each piece of the body in order, on the sending thread; false aborts the transfer.
    virtual bool on_body(std::span<const std::byte> piece) = 0;
    // Asked at least every 100 ms while the transfer waits or runs, possibly from
    // another thread (it must be thread-safe); false aborts the transfer.
    virtual bool keep_going() { return true; }
};

enum class HttpErrorKind {
    NoAnswer,    // connection, TLS, proxy, redirect, time-out or protocol failure before a head
    BodyFailed,  // the head arrived but the body broke off or timed out
    Aborted,     // the receiver asked to stop
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::NoAnswer;
    std::string message;  // the client's own description of the failure
};

class HttpAgent {
public:
    // Fails with the client's description when the HTTP or TLS layer can't be set up
    // or the proxy is refused.
    static std::expected<HttpAgent, std::string> create(HttpAgentOptions options);

    std::expected<void, HttpError> send(const HttpRequest& request, HttpReceiver& receiver) const;
    const HttpAgentOptions& options() const;

    struct Impl;

private:
    explicit HttpAgent(std::shared_ptr<const Impl> impl) : m_impl(std::move(impl)) {}
    std::shared_ptr<const Impl> m_impl;
};

// Resolves a redirect target against the address it came from; none when the
// target is unreadable or names a scheme other than http or https.
std::optional<std::string> resolve_redirect(std::string_view base, std::string_view location);

}  // namespace marovela::platform
