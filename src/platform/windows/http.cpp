// The Windows half of the HTTP client: WinHTTP in asynchronous mode, so that the
// sending thread keeps the deadlines WinHTTP lacks and can stop a transfer (by
// closing its handle) as soon as the receiver asks, even while the server stalls.
#include "platform/http_transport.hpp"

#include "platform/os_error.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/text/ascii.hpp"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace marovela::platform {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// Runs each request as a blocking call on top of asynchronous WinHTTP. send_one_request starts one
// step at a time: send, receive the head, ask for available data, read it. After each start,
// RequestWaiter blocks until on_request_status, called by WinHTTP, sets that step's flag or an
// error in the shared AsyncRequest. Between wakes the waiter checks the deadlines and the
// receiver. A step may start only when the one before has finished, since they share the flags and
// the buffer.
constexpr DWORD kBufferSize = 256 * 1024;

// Text that can't be converted becomes empty, so callers get no error from here.
std::wstring widen_or_empty(std::string_view text) { return windows::to_wide(text).value_or(std::wstring()); }

// WinHTTP's own message for an error code, followed by the code.
std::string winhttp_error_text(DWORD code) {
    HMODULE module = GetModuleHandleW(L"winhttp.dll");
    // Only codes in WinHTTP's own range have their text in its DLL; others are system errors.
    if (code < WINHTTP_ERROR_BASE || code > WINHTTP_ERROR_LAST || module == nullptr)
        return os_error_text(code);
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores a new buffer's address through this
    // argument, hence the cast and the LocalFree below. Inserts are ignored because no arguments
    // are passed for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_HMODULE, module, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message = length > 0 ? windows::to_utf8_lossy(std::wstring_view(buffer, length)) : std::string();
    if (buffer != nullptr)
        LocalFree(buffer);
    // System messages end in a line break, which would split the text from the code added after
    // it.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (message.empty())
        return os_error_text(code);
    return message + " (os error " + std::to_string(code) + ")";
}

// Closes the handle exactly once; a copy would close it again, so copying is deleted.
struct InternetHandle {
    HINTERNET value = nullptr;
    InternetHandle() = default;
    explicit InternetHandle(HINTERNET h) : value(h) {}
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    ~InternetHandle() {
        if (value != nullptr)
            WinHttpCloseHandle(value);
    }
};

std::unexpected<HttpError> failure(HttpErrorKind kind, std::string message) {
    return std::unexpected(HttpError{kind, std::move(message)});
}

}  // namespace

// Shared by the requests of one agent. They use the session directly, so the agent must outlive
// each call to send_one_request.
struct HttpAgent::Impl {
    HttpAgentOptions options;
    HINTERNET session = nullptr;
    ~Impl() {
        if (session != nullptr)
            WinHttpCloseHandle(session);
    }
};

namespace {

// The state of one asynchronous request, shared with WinHTTP's callback thread.
// It stays alive until WinHTTP reports the request handle closed, so a callback
// that arrives after the sender gave up never touches freed memory.
struct AsyncRequest {
    // The callback holds this while it changes the fields below, and the waiter while it tests
    // them.
    std::mutex mutex;
    std::condition_variable changed;
    bool send_done = false;
    bool head_done = false;
    bool read_done = false;
    DWORD read_bytes = 0;
    std::optional<SteadyTime> sent_at;  // when the request's bytes were written
    bool available_done = false;
    DWORD available = 0;
    std::optional<DWORD> error;
    // WinHTTP fills this without the mutex, between WinHttpReadData and the read_done signal, so
    // nothing else may touch it in that time.
    std::vector<char> buffer = std::vector<char>(kBufferSize);
    // Points to the object itself, a deliberate cycle: the count can't reach zero until the
    // closing notice clears this field.
    std::shared_ptr<AsyncRequest> keep_alive;
};

void CALLBACK on_request_status(HINTERNET, DWORD_PTR context, DWORD status, void* info, DWORD info_length) {
    auto* request = reinterpret_cast<AsyncRequest*>(context);
    // The context is zero until it is set on the handle, so an earlier notice has no state to
    // update.
    if (request == nullptr)
        return;
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        // Declared outside the locked block so that the mutex is released before the state that
        // contains it can be destroyed.
        std::shared_ptr<AsyncRequest> last;
        {
            std::lock_guard lock(request->mutex);
            last = std::move(request->keep_alive);
        }
        return;  // `last` frees the state, if nothing else holds it
    }
    {
        std::lock_guard lock(request->mutex);
        switch (status) {
        case WINHTTP_CALLBACK_STATUS_REQUEST_SENT:
            // This notice can come more than once, and the first one starts the clock for the
            // response head.
            if (!request->sent_at)
                request->sent_at = std::chrono::steady_clock::now();
            break;
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            request->send_done = true;
            // Covers the case where no earlier notice set the time, as the head's deadline depends
            // on it.
            if (!request->sent_at)
                request->sent_at = std::chrono::steady_clock::now();
            break;
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: request->head_done = true; break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            request->available_done = true;
            // For this status the info pointer leads to the byte count. For a finished read it
            // leads to the data buffer, and the count is in info_length.
            request->available = *static_cast<const DWORD*>(info);
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            request->read_done = true;
            request->read_bytes = info_length;
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            request->error = static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError;
            break;
        // Other notices change nothing the waiter tests, so they don't wake it.
        default: return;
        }
    }
    request->changed.notify_all();
}

// Waits for one step of a request while keeping the deadlines and asking the
// receiver whether to go on; closes the request handle when it gives up.
class RequestWaiter {
public:
    // Takes over the request handle, but keeps only references to the options and the receiver,
    // which must outlive it. The clock for the whole call starts here.
    RequestWaiter(const HttpAgentOptions& options, HttpReceiver& receiver, std::shared_ptr<AsyncRequest> state,
                  HINTERNET request)
        : m_options(options), m_receiver(receiver), m_state(std::move(state)), m_request(request),
          m_start(std::chrono::steady_clock::now()) {}
    ~RequestWaiter() { close(); }

    // Starts the body's deadline, ends the head's, and makes later failures count as BodyFailed
    // instead of NoAnswer.
    void head_arrived() { m_head = std::chrono::steady_clock::now(); }
    bool head_seen() const { return m_head.has_value(); }

    // Waits until `done` holds. On failure the error says why and the handle is closed.
    template <typename Done>
    std::expected<void, HttpError> wait(Done done) {
        std::unique_lock lock(m_state->mutex);
        for (;;) {
            // Tested before the first sleep, because the callback may have run before this wait
            // began. A finished step also wins over an error.
            if (done(*m_state))
                return {};
            if (m_state->error) {
                const DWORD code = *m_state->error;
                // Closing the handle can bring on the closing callback, which takes this same
                // mutex, so the lock must be released first.
                lock.unlock();
                return give_up(head_seen() ? HttpErrorKind::BodyFailed : HttpErrorKind::NoAnswer,
                               winhttp_error_text(code));
            }
            // Wakes at least about every 25 ms, so a missed deadline or a stop is noticed soon
            // after it happens even if WinHTTP stays silent.
            m_state->changed.wait_for(lock, std::chrono::milliseconds(25));
            if (done(*m_state) || m_state->error)
                continue;
            // Copied while the lock is held, since missed_deadline runs without it.
            m_sent = m_state->sent_at;
            // The receiver is called without the lock, so a slow one can't hold up WinHTTP's
            // callback.
            lock.unlock();
            if (auto missed = missed_deadline())
                return give_up(head_seen() ? HttpErrorKind::BodyFailed : HttpErrorKind::NoAnswer, *missed);
            if (!m_receiver.keep_going())
                return give_up(HttpErrorKind::Aborted, "the transfer was stopped");
            lock.lock();
        }
    }

    std::unexpected<HttpError> give_up(HttpErrorKind kind, std::string message) {
        close();
        return std::unexpected(HttpError{kind, std::move(message)});
    }

    void close() {
        // The handle is cleared as it is closed, so the destructor does nothing after give_up.
        if (m_request != nullptr)
            WinHttpCloseHandle(std::exchange(m_request, nullptr));
    }

private:
    std::optional<std::string> missed_deadline() const {
        const auto now = std::chrono::steady_clock::now();
        // For all three limits, zero or less means no limit.
        if (m_options.whole_call.count() > 0 && now - m_start > m_options.whole_call)
            return "the request took longer than " + detail::limit_text(m_options.whole_call);
        // Counted from the moment the request was sent, so a slow upload isn't charged to the
        // server. With a limit of 10 s and a request sent 3 s after the start, the wait fails just
        // after 13 s.
        if (!m_head && m_sent && m_options.response_head.count() > 0 && now - *m_sent > m_options.response_head)
            return "the server didn't answer within " + detail::limit_text(m_options.response_head);
        if (m_head && m_options.response_body.count() > 0 && now - *m_head > m_options.response_body)
            return "the answer took longer than " + detail::limit_text(m_options.response_body);
        return std::nullopt;
    }

    const HttpAgentOptions& m_options;
    HttpReceiver& m_receiver;
    std::shared_ptr<AsyncRequest> m_state;
    HINTERNET m_request;
    SteadyTime m_start;
    std::optional<SteadyTime> m_sent;
    std::optional<SteadyTime> m_head;
};

// Turns WinHTTP's block of lines into name and value pairs, in order and with repeated names kept
// apart. "HTTP/1.1 200 OK", "Server: x" and the closing empty line give the single pair Server and
// x.
HttpHeaders parse_raw_headers(std::wstring_view raw) {
    HttpHeaders headers;
    std::string text = windows::to_utf8_lossy(raw);
    std::string_view rest(text);
    bool first = true;
    while (!rest.empty()) {
        auto end = rest.find("\r\n");
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        // The first line is the status line, not a header.
        if (first) {
            first = false;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        headers.push_back({std::string(text::trim(line.substr(0, colon), " \t")),
                           std::string(text::trim(line.substr(colon + 1), " \t"))});
    }
    return headers;
}

}  // namespace

namespace detail {

std::expected<std::shared_ptr<const HttpAgent::Impl>, std::string> make_http_agent(HttpAgentOptions options) {
    auto impl = std::make_shared<HttpAgent::Impl>();
    std::wstring proxy;
    std::wstring bypass;
    // Without a proxy in the options the connection is direct; the system's proxy settings aren't
    // consulted.
    DWORD access = WINHTTP_ACCESS_TYPE_NO_PROXY;
    if (options.proxy) {
        if (options.proxy->scheme != "http")
            return std::unexpected("unsupported proxy protocol " + options.proxy->scheme);
        if (options.proxy->host.empty())
            return std::unexpected(std::string("the proxy has no host"));
        access = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
        proxy = widen_or_empty(options.proxy->host + ":" + std::to_string(options.proxy->port));
        // WinHTTP takes the exceptions as one list, so entries a and b become a;b.
        for (const auto& entry : options.proxy->bypass) {
            if (!bypass.empty())
                bypass += L';';
            bypass += widen_or_empty(entry);
        }
    }
    const std::wstring agent = widen_or_empty(options.user_agent);
    impl->session = WinHttpOpen(agent.c_str(), access, proxy.empty() ? WINHTTP_NO_PROXY_NAME : proxy.c_str(),
                                bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : bypass.c_str(), WINHTTP_FLAG_ASYNC);
    if (impl->session == nullptr)
        return std::unexpected(winhttp_error_text(GetLastError()));
    // Zero tells WinHttpSetTimeouts to set no limit.
    const int connect_ms = options.connect.count() > 0 ? static_cast<int>(options.connect.count()) : 0;
    // Resolving and connecting share the connect limit; sending and receiving are
    // watched by this code's own deadlines.
    WinHttpSetTimeouts(impl->session, connect_ms, connect_ms, 0, 0);
    // Moved last, because the lines above still read from options.
    impl->options = std::move(options);
    return std::shared_ptr<const HttpAgent::Impl>(std::move(impl));
}

const HttpAgentOptions& http_agent_options(const HttpAgent::Impl& impl) { return impl.options; }

std::expected<void, HttpError> send_one_request(const HttpAgent::Impl& impl, const HttpRequest& request,
                                                HttpReceiver& receiver) {
    const std::wstring url = widen_or_empty(request.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer asks for a pointer into the URL instead of a copy, so url
    // must live as long as parts is used.
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return failure(HttpErrorKind::NoAnswer, "the address isn't usable");
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return failure(HttpErrorKind::NoAnswer, "the address isn't http or https");
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty())
        path = L"/";
    // A fragment is never sent to the server.
    if (const auto hash = path.find(L'#'); hash != std::wstring::npos)
        path.erase(hash);

    // Declared before the waiter and so destroyed after it, which closes the request before its
    // connection.
    InternetHandle connection(WinHttpConnect(impl.session, host.c_str(), parts.nPort, 0));
    if (connection.value == nullptr)
        return failure(HttpErrorKind::NoAnswer, winhttp_error_text(GetLastError()));
    const std::wstring method = widen_or_empty(request.method);
    const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    HINTERNET raw_request = WinHttpOpenRequest(connection.value, method.c_str(), path.c_str(), nullptr,
                                               WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, secure);
    if (raw_request == nullptr)
        return failure(HttpErrorKind::NoAnswer, winhttp_error_text(GetLastError()));
    auto state = std::make_shared<AsyncRequest>();
    // Set before the callback is installed, so the state already holds itself when the first
    // notice can arrive.
    state->keep_alive = state;
    RequestWaiter waiter(impl.options, receiver, state, raw_request);
    const auto context = reinterpret_cast<DWORD_PTR>(state.get());
    if (WinHttpSetStatusCallback(raw_request, on_request_status,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                                     WINHTTP_CALLBACK_FLAG_SEND_REQUEST,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        state->keep_alive.reset();  // no callback will ever free it
        return waiter.give_up(HttpErrorKind::NoAnswer, winhttp_error_text(GetLastError()));
    }
    DWORD_PTR context_value = context;
    // WinHttpSendRequest passes the context too, but a failure before that call also closes the
    // handle. The closing callback then needs the context to release the state.
    WinHttpSetOption(raw_request, WINHTTP_OPTION_CONTEXT_VALUE, &context_value, sizeof context_value);

    // A redirect answer thus reaches the receiver like any other, with its status and headers.
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(raw_request, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects);
    // A caller that sets this header itself gets the body as the server sent it, without
    // decompression.
    if (!find_header(request.headers, "accept-encoding")) {
        DWORD decompress = WINHTTP_DECOMPRESSION_FLAG_GZIP;
        WinHttpSetOption(raw_request, WINHTTP_OPTION_DECOMPRESSION, &decompress, sizeof decompress);
    }
    std::wstring header_block;
    for (const auto& header : request.headers)
        header_block += widen_or_empty(header.name + ": " + header.value + "\r\n");
    if (!header_block.empty() &&
        !WinHttpAddRequestHeaders(raw_request, header_block.c_str(), static_cast<DWORD>(header_block.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
        return waiter.give_up(HttpErrorKind::NoAnswer, winhttp_error_text(GetLastError()));

    const DWORD body_size = static_cast<DWORD>(request.body.size());
    // The parameter isn't const, although WinHTTP only reads the body.
    void* body = body_size > 0 ? const_cast<char*>(request.body.data()) : WINHTTP_NO_REQUEST_DATA;
    // Success here means only that sending has begun; the outcome arrives through the callback.
    // The same holds for the receive, query and read calls below.
    if (!WinHttpSendRequest(raw_request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, body_size, body_size, context))
        return waiter.give_up(HttpErrorKind::NoAnswer, winhttp_error_text(GetLastError()));
    if (auto sent = waiter.wait([](const AsyncRequest& s) { return s.send_done; }); !sent)
        return sent;
    if (!WinHttpReceiveResponse(raw_request, nullptr))
        return waiter.give_up(HttpErrorKind::NoAnswer, winhttp_error_text(GetLastError()));
    if (auto head = waiter.wait([](const AsyncRequest& s) { return s.head_done; }); !head)
        return head;

    HttpResponseHead head;
    DWORD status = 0;
    DWORD status_size = sizeof status;
    if (!WinHttpQueryHeaders(raw_request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX))
        return waiter.give_up(HttpErrorKind::NoAnswer, winhttp_error_text(GetLastError()));
    head.status = static_cast<std::uint16_t>(status);
    DWORD raw_size = 0;
    // This first call has no buffer and serves only to get the size in bytes.
    WinHttpQueryHeaders(raw_request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &raw_size,
                        WINHTTP_NO_HEADER_INDEX);
    if (raw_size > 0) {
        // The size is in bytes and wchar_t has two here, so 84 bytes need 42 characters, plus one
        // spare.
        std::wstring raw(raw_size / sizeof(wchar_t) + 1, L'\0');
        if (WinHttpQueryHeaders(raw_request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(),
                                &raw_size, WINHTTP_NO_HEADER_INDEX)) {
            // On success the size leaves out the terminating null, so the resize drops the unused
            // end.
            raw.resize(raw_size / sizeof(wchar_t));
            head.headers = parse_raw_headers(raw);
        }
    }
    // Called before on_head, so time the receiver spends there counts towards the body's limit.
    waiter.head_arrived();
    // The waiter's destructor closes the request, which drops the unread body.
    if (receiver.on_head(head) == HeadAction::SkipBody)
        return {};

    // WinHTTP ends a body quietly when the connection closes early, so the
    // declared length of an uncompressed body is checked here.
    std::optional<std::uint64_t> declared;
    // The declared length counts compressed bytes, which can't be compared with the decompressed
    // bytes counted below.
    if (!find_header(head.headers, "content-encoding")) {
        if (auto length = find_header(head.headers, "content-length")) {
            std::uint64_t value = 0;
            bool digits = !length->empty();
            // Builds the number digit by digit: "120" gives 1, 12, 120. A sign, a space or an
            // overflow clears the flag for good, and the body is then read without a length check.
            for (char c : *length) {
                // A length beyond 64 bits is no usable length.
                digits = digits && c >= '0' && c <= '9' && !__builtin_mul_overflow(value, 10u, &value) &&
                         !__builtin_add_overflow(value, static_cast<std::uint64_t>(c - '0'), &value);
            }
            if (digits)
                declared = value;
        }
    }
    std::uint64_t received = 0;
    // Ask what has arrived before reading it, so that a read never waits for
    // more than the server has sent (the wait happens here, where it can be stopped).
    for (;;) {
        {
            // Cleared before the next step starts, because its callback may run at once; clearing
            // afterwards could erase the signal and leave the wait without an end.
            std::lock_guard lock(state->mutex);
            state->available_done = false;
            state->read_done = false;
        }
        if (!WinHttpQueryDataAvailable(raw_request, nullptr))
            return waiter.give_up(HttpErrorKind::BodyFailed, winhttp_error_text(GetLastError()));
        if (auto ready = waiter.wait([](const AsyncRequest& s) { return s.available_done; }); !ready)
            return ready;
        // Needs no lock: the count was stored before the flag that wait saw, and no other step is
        // running. More than the buffer holds is left for the next round, so 300 KiB is read as
        // 256 and then 44.
        const DWORD available = std::min<DWORD>(state->available, kBufferSize);
        // Zero available bytes marks the end of the body.
        if (available == 0)
            break;
        if (!WinHttpReadData(raw_request, state->buffer.data(), available, nullptr))
            return waiter.give_up(HttpErrorKind::BodyFailed, winhttp_error_text(GetLastError()));
        if (auto read = waiter.wait([](const AsyncRequest& s) { return s.read_done; }); !read)
            return read;
        const DWORD got = state->read_bytes;
        if (got == 0)
            break;
        received += got;
        // The span points into the buffer that the next read overwrites, so the receiver must use
        // or copy the bytes before it returns.
        if (!receiver.on_body(std::as_bytes(std::span(state->buffer.data(), got))))
            return waiter.give_up(HttpErrorKind::Aborted, "the transfer was stopped");
    }
    // With 1000 bytes declared and 600 received the call fails, although the receiver already has
    // those 600. Without a usable length, an early close passes as the normal end.
    if (declared && received < *declared)
        return waiter.give_up(HttpErrorKind::BodyFailed, "the connection closed early");
    return {};
}

}  // namespace detail
}  // namespace marovela::platform
