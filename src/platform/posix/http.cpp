// The Linux half of the HTTP client: libcurl driven through its multi interface,
// so that this code keeps its own deadlines and polls the receiver while waiting.
#include "platform/http_transport.hpp"
#include "platform/text/ascii.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <exception>
#include <mutex>

namespace marovela::platform {

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

constexpr long kBufferSize = 256 * 1024;
// The longest wait between two looks at the receiver and the deadlines, so a stop or a missed
// deadline may be noticed about this much late.
constexpr int kPollMs = 50;

void init_curl_once() {
    // A function-local static is initialized once even when several threads create their first
    // agent together; the others wait until libcurl is ready.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// Header names and values lose the blanks around them and the line's end.
std::string trim(std::string_view text) { return std::string(text::trim(text, " \t\r\n")); }

}  // namespace

// What all requests of one agent have in common. Requests only see it as const, and may run on
// several threads at once.
struct HttpAgent::Impl {
    HttpAgentOptions options;
    std::string proxy_url;
    std::string no_proxy;
    CURLSH* share = nullptr;
    // One mutex for each kind of data libcurl can share, indexed by curl_lock_data. They are
    // mutable because the lock callbacks reach the agent through a const pointer.
    mutable std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    // The members are destroyed after this body, so the mutexes still exist if the cleanup calls
    // the lock callbacks.
    ~Impl() {
        if (share != nullptr)
            curl_share_cleanup(share);
    }
};

namespace {

// Shared and exclusive access are treated alike: both take the mutex of that kind of data alone.
void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<const HttpAgent::Impl*>(user)->locks[static_cast<std::size_t>(data)].lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) {
    static_cast<const HttpAgent::Impl*>(user)->locks[static_cast<std::size_t>(data)].unlock();
}

// The state of one transfer, reached from libcurl's callbacks.
struct Transfer {
    HttpReceiver& receiver;
    HttpResponseHead head;
    bool head_delivered = false;
    bool skip_body = false;
    bool aborted = false;
    SteadyTime head_time{};

    explicit Transfer(HttpReceiver& r) : receiver(r) {}

    // libcurl passes one complete header line per call. Returning false makes header_callback stop
    // the transfer.
    bool on_header_line(std::string_view line) {
        if (line.starts_with("HTTP/")) {
            // Each status line starts a new head, so the headers of an interim answer such as 103
            // don't end up in the final one.
            head = {};
            const auto space = line.find(' ');
            // Three characters must follow the space: in "HTTP/1.1 404 Not Found" it is at 8, and
            // the digits from 9 on build 4, 40, 404.
            if (space != std::string_view::npos && line.size() >= space + 4) {
                unsigned status = 0;
                for (char c : line.substr(space + 1, 3))
                    status = status * 10 + static_cast<unsigned>(c - '0');
                head.status = static_cast<std::uint16_t>(status);
            }
            return true;
        }
        if (line == "\r\n" || line == "\n") {
            if (head.status < 200)
                return true;  // an interim answer; the real head follows
            head_delivered = true;
            head_time = std::chrono::steady_clock::now();
            if (receiver.on_head(head) == HeadAction::SkipBody) {
                // Stopping here makes libcurl report a write error; this flag lets
                // send_one_request count it as success.
                skip_body = true;
                return false;
            }
            return true;
        }
        const auto colon = line.find(':');
        if (colon != std::string_view::npos)
            head.headers.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
        return true;
    }

    // The callbacks run inside libcurl's C code, which no exception may cross:
    // one thrown by the receiver is kept, the transfer stopped, and the
    // exception raised again once libcurl has returned.
    static size_t header_callback(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        try {
            // Any count other than the one received tells libcurl to end the transfer with an
            // error.
            return self->on_header_line(std::string_view(data, size * count)) ? size * count : 0;
        } catch (...) {
            self->thrown = std::current_exception();
            return 0;
        }
    }

    static size_t write_callback(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const std::size_t length = size * count;
        try {
            if (!self->receiver.on_body(std::as_bytes(std::span(data, length)))) {
                self->aborted = true;
                return 0;
            }
        } catch (...) {
            self->thrown = std::current_exception();
            return 0;
        }
        return length;
    }

    std::exception_ptr thrown;
};

// Owns the libcurl objects of one request, so that every return and exception frees them. The easy
// handle has to leave the multi handle before either is cleaned up, and the header list goes last
// because libcurl uses it without copying.
struct EasyHandle {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    ~EasyHandle() {
        if (multi != nullptr && easy != nullptr)
            curl_multi_remove_handle(multi, easy);
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        if (multi != nullptr)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }
};

std::unexpected<HttpError> failure(HttpErrorKind kind, std::string message) {
    return std::unexpected(HttpError{kind, std::move(message)});
}

bool sets_header(const HttpRequest& request, std::string_view name) {
    return find_header(request.headers, name).has_value();
}

}  // namespace

namespace detail {

// Builds the state that requests share: open connections, DNS results and TLS sessions are reused
// between them. An unusable proxy is reported here, before a request is made.
std::expected<std::shared_ptr<const HttpAgent::Impl>, std::string> make_http_agent(HttpAgentOptions options) {
    init_curl_once();
    auto impl = std::make_shared<HttpAgent::Impl>();
    impl->share = curl_share_init();
    if (impl->share == nullptr)
        return std::unexpected(std::string("couldn't set up the HTTP client"));
    curl_share_setopt(impl->share, CURLSHOPT_LOCKFUNC, lock_share);
    curl_share_setopt(impl->share, CURLSHOPT_UNLOCKFUNC, unlock_share);
    // libcurl keeps this raw address for the lock callbacks; it stays valid because the Impl lives
    // on the heap and is not moved.
    curl_share_setopt(impl->share, CURLSHOPT_USERDATA, impl.get());
    curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    if (options.proxy) {
        static constexpr std::string_view kSchemes[] = {"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
        if (std::ranges::find(kSchemes, options.proxy->scheme) == std::end(kSchemes))
            return std::unexpected("unsupported proxy protocol " + options.proxy->scheme);
        if (options.proxy->host.empty())
            return std::unexpected(std::string("the proxy has no host"));
        impl->proxy_url = options.proxy->scheme + "://" + options.proxy->host + ":" + std::to_string(options.proxy->port);
        // libcurl expects the hosts that go round the proxy as one list separated by commas.
        for (const auto& entry : options.proxy->bypass) {
            if (!impl->no_proxy.empty())
                impl->no_proxy += ',';
            impl->no_proxy += entry;
        }
    }
    impl->options = std::move(options);
    return std::shared_ptr<const HttpAgent::Impl>(std::move(impl));
}

const HttpAgentOptions& http_agent_options(const HttpAgent::Impl& impl) { return impl.options; }

// Runs one exchange on the calling thread and feeds the receiver as data arrives. The callbacks
// record in `transfer` why they stopped; after the loop, those records are read before libcurl's
// own result.
std::expected<void, HttpError> send_one_request(const HttpAgent::Impl& impl, const HttpRequest& request,
                                                HttpReceiver& receiver) {
    EasyHandle handle;
    if (handle.easy == nullptr || handle.multi == nullptr)
        return failure(HttpErrorKind::NoAnswer, "couldn't set up the HTTP client");
    CURL* easy = handle.easy;
    Transfer transfer(receiver);
    std::array<char, CURL_ERROR_SIZE> error_text{};
    const auto& options = impl.options;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect reaches the receiver as an ordinary answer.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SHARE, impl.share);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text.data());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty proxy, and a bypass list that is always set (empty: none), turn off
    // libcurl's own reading of the proxy and no-proxy variables.
    curl_easy_setopt(easy, CURLOPT_PROXY, impl.proxy_url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, impl.no_proxy.c_str());
    // Otherwise the proxy's answer to CONNECT would pass through header_callback and its 200 would
    // be taken for the server's head.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Without a positive limit, libcurl's own connect timeout stays in force.
    if (options.connect.count() > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect.count()));
    curl_blob anchor{};
    if (options.extra_trust_anchor_pem) {
        anchor.data = const_cast<char*>(options.extra_trust_anchor_pem->data());
        anchor.len = options.extra_trust_anchor_pem->size();
        // libcurl reads the PEM text in place; it belongs to the agent's options, which outlive
        // the transfer.
        anchor.flags = CURL_BLOB_NOCOPY;
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &anchor);
    }
    // With this option libcurl unpacks the body before write_callback sees it. A caller that sets
    // the header itself gets the bytes as they were sent.
    if (!sets_header(request, "accept-encoding"))
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
    for (const auto& header : request.headers) {
        const std::string line = header.name + ": " + header.value;
        handle.headers = curl_slist_append(handle.headers, line.c_str());
    }
    if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET" || !request.body.empty()) {
        // The body isn't copied, so the request has to stay unchanged until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // Setting POSTFIELDS turns the request into a POST, so other methods, including a GET with
        // a body, need their name put back.
        if (request.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        // Send the body at once instead of waiting for "100 Continue".
        handle.headers = curl_slist_append(handle.headers, "Expect:");
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handle.headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::header_callback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::write_callback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    if (curl_multi_add_handle(handle.multi, easy) != CURLM_OK)
        return failure(HttpErrorKind::NoAnswer, "couldn't set up the HTTP client");

    const SteadyTime start = std::chrono::steady_clock::now();
    std::optional<CURLcode> result;
    std::optional<std::string> deadline_missed;
    while (!result) {
        int running = 0;
        if (curl_multi_perform(handle.multi, &running) != CURLM_OK)
            return failure(HttpErrorKind::NoAnswer, "the HTTP client failed");
        int queued = 0;
        // The multi handle holds this one transfer, so its DONE message carries the final result.
        while (CURLMsg* message = curl_multi_info_read(handle.multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                result = message->data.result;
        if (result)
            break;
        // Asked only after the check for a result, so a transfer that has just finished isn't
        // reported as aborted.
        if (!transfer.receiver.keep_going()) {
            transfer.aborted = true;
            break;
        }
        const SteadyTime now = std::chrono::steady_clock::now();
        if (options.whole_call.count() > 0 && now - start > options.whole_call) {
            deadline_missed = "the request took longer than " + limit_text(options.whole_call);
            break;
        }
        // The wait for the head is counted from the moment libcurl was ready to send, not from the
        // start: with 300 ms spent on connecting and a limit of 10 s, it ends 10.3 s after the
        // start. As long as sent_us is 0, this limit doesn't apply.
        if (!transfer.head_delivered && options.response_head.count() > 0) {
            curl_off_t sent_us = 0;
            curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &sent_us);
            if (sent_us > 0 && now - (start + std::chrono::microseconds(sent_us)) > options.response_head) {
                deadline_missed = "the server didn't answer within " + limit_text(options.response_head);
                break;
            }
        }
        // The body's time starts with the complete head and covers the whole body, not the gap
        // between two pieces.
        if (transfer.head_delivered && options.response_body.count() > 0 &&
            now - transfer.head_time > options.response_body) {
            deadline_missed = "the answer took longer than " + limit_text(options.response_body);
            break;
        }
        // Returns early when a socket is ready, so the wait doesn't slow down a running transfer.
        curl_multi_poll(handle.multi, nullptr, 0, kPollMs, nullptr);
    }

    // Comes first because a callback that threw also made libcurl report an error, which would
    // hide the exception.
    if (transfer.thrown)
        std::rethrow_exception(transfer.thrown);
    if (transfer.aborted)
        return failure(HttpErrorKind::Aborted, "the transfer was stopped");
    // Has to precede the look at the result, which holds the write error caused by the deliberate
    // stop.
    if (transfer.skip_body)
        return {};
    // Tells callers whether the receiver had already been given a head when the transfer failed.
    const HttpErrorKind kind = transfer.head_delivered ? HttpErrorKind::BodyFailed : HttpErrorKind::NoAnswer;
    if (deadline_missed)
        return failure(kind, *deadline_missed);
    // The result is set here: the loop ends without one only after a stop or a missed deadline,
    // and both have returned above.
    if (*result != CURLE_OK) {
        // The error buffer holds the more exact text but may be empty; the general text for the
        // code then takes its place.
        std::string message = error_text[0] != '\0' ? std::string(error_text.data()) : curl_easy_strerror(*result);
        return failure(kind, message);
    }
    if (!transfer.head_delivered)
        return failure(HttpErrorKind::NoAnswer, "the server sent no answer");
    return {};
}

}  // namespace detail
}  // namespace marovela::platform
