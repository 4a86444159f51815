// The three HTTP agents and the request helpers.
#include "native/net/http_clients.hpp"

#include "build_config.hpp"
#include "native/net/system_proxy.hpp"
#include "native/net/url_text.hpp"
#include "platform/text/unicode.hpp"

#include <nlohmann/json.hpp>

#include <charconv>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using platform::HeadAction;
using platform::HttpErrorKind;
using platform::HttpResponseHead;

// Sets up one HTTP agent per kind of traffic and turns each request's outcome into text, bytes or
// a readable failure. A helper hands its agent a receiver living on its own stack; the agent
// passes the head and then body pieces to it, and the receiver enforces the size limit and relays
// the caller's stop signal. Once send returns, the helper reads both the send result and what the
// receiver recorded, and the order of those checks decides which failure the caller sees. No state
// is shared between calls beyond the agents themselves.
constexpr std::size_t kTextLimit = 4 * 1024 * 1024;

// With allow_tab set, the space passes as well as the tab. The cast to unsigned char makes bytes
// from 0x80 up compare as large values, so they are refused even where char is signed.
bool is_visible_ascii(std::string_view text, bool allow_tab) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x21 || byte > 0x7e) && !(allow_tab && (c == '\t' || c == ' ')))
            return false;
    }
    return true;
}

std::string couldnt_reach(std::string_view url, std::string_view why) {
    return "couldn't reach " + url_host_label(url) + " (" + std::string(why) + ")";
}

std::string answered(std::string_view url, std::uint16_t status) {
    return url_host_label(url) + " answered HTTP " + std::to_string(status);
}

std::string sent_more(std::string_view url, std::uint64_t cap) {
    return url_host_label(url) + " sent more than " + std::to_string(cap) + " bytes";
}

// A null pointer means the caller offered no way to stop, so the request runs to its end or its
// time-out.
bool is_job_stopped(const JobControl* stop) { return stop != nullptr && read_job_signal(*stop) != JobSignal::Run; }

// Keeps the head of an answer and, when asked for, its body up to a limit.
class MemoryReceiver final : public platform::HttpReceiver {
public:
    // The body filter is a plain function pointer, so only lambdas without captures fit. `stop` is
    // borrowed and must outlive the send.
    MemoryReceiver(std::uint64_t limit, bool (*wants_body)(std::uint16_t), const JobControl* stop = nullptr)
        : m_limit(limit), m_wants_body(wants_body), m_stop(stop) {}

    HeadAction on_head(const HttpResponseHead& head) override {
        m_head = head;
        return m_wants_body(head.status) ? HeadAction::ReadBody : HeadAction::SkipBody;
    }
    bool on_body(std::span<const std::byte> piece) override {
        // A body of exactly m_limit bytes still passes. Beyond that only the part that fits is
        // kept: with a limit of 10, 8 bytes held and a piece of 5, two bytes are added, the flag
        // is set and the transfer is refused. The stored body therefore never exceeds the limit,
        // which also keeps the subtraction from wrapping.
        if (m_body.size() + piece.size() > m_limit) {
            const auto room = static_cast<std::size_t>(m_limit - m_body.size());
            m_body.append(reinterpret_cast<const char*>(piece.data()), room);
            m_over_limit = true;
            return false;
        }
        m_body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return true;
    }

    bool keep_going() override { return !is_job_stopped(m_stop); }

    const HttpResponseHead& head() const { return m_head; }
    std::string& body() { return m_body; }
    bool over_limit() const { return m_over_limit; }

private:
    std::uint64_t m_limit;
    bool (*m_wants_body)(std::uint16_t);
    const JobControl* m_stop;
    HttpResponseHead m_head;
    std::string m_body;
    bool m_over_limit = false;
};

platform::HttpAgentOptions agent_options(const std::optional<platform::HttpProxy>& proxy) {
    platform::HttpAgentOptions options;
    options.user_agent = http_user_agent();
    options.proxy = proxy;
    return options;
}

}  // namespace

std::string http_user_agent() { return "MarovelaLauncher/" + std::string(build::kVersion); }

std::expected<HttpClients, std::string> make_http_clients(const std::optional<platform::HttpProxy>& proxy) {
    // Fetch and feed requests are small, so one limit covers the whole call. The download agent
    // gets limits per phase instead and leaves whole_call at its default, since the time a large
    // file needs depends on its size.
    auto fetch = agent_options(proxy);
    fetch.whole_call = 20s;
    auto feed = agent_options(proxy);
    feed.whole_call = 15s;
    feed.connect = 8s;
    auto download = agent_options(proxy);
    download.connect = 20s;
    download.response_head = 60s;
    download.response_body = 300s;
    auto fetch_agent = platform::HttpAgent::create(fetch);
    // The three agents come together or not at all: the first that can't be created ends the call
    // with its error.
    if (!fetch_agent)
        return std::unexpected(fetch_agent.error());
    auto feed_agent = platform::HttpAgent::create(feed);
    if (!feed_agent)
        return std::unexpected(feed_agent.error());
    auto download_agent = platform::HttpAgent::create(download);
    if (!download_agent)
        return std::unexpected(download_agent.error());
    return HttpClients{*fetch_agent, *feed_agent, *download_agent};
}

std::expected<HttpClients, std::string> build_http_clients() { return make_http_clients(system_proxy()); }

std::optional<std::int64_t> parse_retry_after(std::string_view value) {
    // The filter runs before trimming, so a control character or a non-ASCII byte anywhere spoils
    // the value, even at its ends.
    if (!is_visible_ascii(value, /*allow_tab=*/true))
        return std::nullopt;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    // One sign at most is taken off; in "+-5" the second sign then fails the digit check.
    const bool negative = value.starts_with('-');
    if (negative || value.starts_with('+'))
        value.remove_prefix(1);
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // std::from_chars reads a minus but not a plus, so only the minus is put back. Parsing it
    // together with the digits lets the lowest 64-bit value through, while 9223372036854775808
    // overflows and gives none. "-5" yields -5, so callers must expect negative seconds.
    std::string digits(negative ? "-" : "");
    digits += value;
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return seconds;
}

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
    if (!is_visible_ascii(value, /*allow_tab=*/false))
        return std::nullopt;
    if (value.starts_with('+'))
        value.remove_prefix(1);
    if (value.empty() || value.front() < '0' || value.front() > '9')
        return std::nullopt;
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // Parsing must use up the whole text: "12abc" stops after "12" and is refused, as is a number
    // too large for 64 bits.
    if (error != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    return length;
}

std::expected<std::string, FetchFailure> get_json(const HttpClients& clients, std::string_view url,
                                                  const JobControl* stop) {
    MemoryReceiver receiver(kTextLimit, [](std::uint16_t status) { return status == 200; }, stop);
    platform::HttpRequest request{"GET", std::string(url), {{"Accept", "application/json"}}, {}};
    auto sent = clients.feed_agent.send(request, receiver);
    // Both conditions are needed: an abort counts as a stop only while the caller's signal
    // confirms it.
    if (!sent && sent.error().kind == HttpErrorKind::Aborted && is_job_stopped(stop))
        return std::unexpected(FetchFailure{std::string(kRequestStopped), std::nullopt, false});
    if (!sent && sent.error().kind == HttpErrorKind::NoAnswer)
        return std::unexpected(FetchFailure{couldnt_reach(url, sent.error().message), std::nullopt, false});
    const auto status = receiver.head().status;
    // The status is judged before the send error, so a refusal is reported as such even if the
    // exchange also failed afterwards. The wait is passed on for any status other than 200, but
    // only 429 marks the failure as throttled.
    if (status != 200) {
        std::optional<std::int64_t> retry_after;
        if (auto header = platform::find_header(receiver.head().headers, "retry-after"))
            retry_after = parse_retry_after(*header);
        return std::unexpected(FetchFailure{answered(url, status), retry_after, status == 429});
    }
    // Tested ahead of the send error because the receiver itself broke off the transfer; the
    // caller should read about the size, not about a broken read.
    if (receiver.over_limit())
        return std::unexpected(FetchFailure{"unreadable answer (the answer is larger than 4 MiB)", std::nullopt, false});
    if (!sent)
        return std::unexpected(FetchFailure{"unreadable answer (" + sent.error().message + ")", std::nullopt, false});
    if (!text::is_valid_utf8(receiver.body()))
        return std::unexpected(FetchFailure{"unreadable answer (the answer isn't valid UTF-8)", std::nullopt, false});
    // body() returns a reference, so without the move up to 4 MiB would be copied.
    return std::move(receiver.body());
}

std::expected<std::optional<ByteBuffer>, std::string> get_bytes_capped(const HttpClients& clients,
                                                                       std::string_view url, std::uint64_t cap,
                                                                       const JobControl* stop) {
    // The declared length is checked in the head, before any of the body is read.
    class CappedReceiver final : public platform::HttpReceiver {
    public:
        CappedReceiver(std::uint64_t cap, const JobControl* stop) : m_cap(cap), m_stop(stop) {}
        HeadAction on_head(const HttpResponseHead& head) override {
            m_status = head.status;
            if (head.status != 200)
                return HeadAction::SkipBody;
            if (auto header = platform::find_header(head.headers, "content-length")) {
                auto length = parse_content_length(*header);
                // A missing or unreadable length isn't an error here: the body is read anyway and
                // on_body counts the bytes that really arrive.
                if (length && *length > m_cap) {
                    m_over = true;
                    return HeadAction::SkipBody;
                }
            }
            return HeadAction::ReadBody;
        }
        bool on_body(std::span<const std::byte> piece) override {
            // Unlike MemoryReceiver, this drops the whole piece that would pass the cap, since an
            // oversized body is never handed out.
            if (m_bytes.size() + piece.size() > m_cap) {
                m_over = true;
                return false;
            }
            const auto* data = reinterpret_cast<const std::uint8_t*>(piece.data());
            m_bytes.insert(m_bytes.end(), data, data + piece.size());
            return true;
        }
        bool keep_going() override { return !is_job_stopped(m_stop); }
        std::uint16_t m_status = 0;
        bool m_over = false;
        ByteBuffer m_bytes;

    private:
        std::uint64_t m_cap;
        const JobControl* m_stop;
    };

    CappedReceiver receiver(cap, stop);
    auto sent = clients.fetch_agent.send({"GET", std::string(url), {}, {}}, receiver);
    if (!sent && sent.error().kind == HttpErrorKind::Aborted && is_job_stopped(stop))
        return std::unexpected(std::string(kRequestStopped));
    if (!sent && sent.error().kind == HttpErrorKind::NoAnswer)
        return std::unexpected(couldnt_reach(url, sent.error().message));
    // An absent file is a successful result without a buffer, which keeps it apart from an empty
    // file, whose buffer exists but holds nothing.
    if (receiver.m_status == 404)
        return std::optional<ByteBuffer>();
    if (receiver.m_status != 200)
        return std::unexpected(answered(url, receiver.m_status));
    // Covers both ways of exceeding the cap, by declared length and by bytes received. It precedes
    // the send error because the receiver's own refusal may have ended the transfer.
    if (receiver.m_over)
        return std::unexpected(sent_more(url, cap));
    if (!sent)
        return std::unexpected("unreadable answer (" + sent.error().message + ")");
    return std::optional<ByteBuffer>(std::move(receiver.m_bytes));
}

std::expected<JsonAnswer, std::string> post_json(const platform::HttpAgent& agent, std::string_view url,
                                                 const nlohmann::json& body) {
    // Every status wants its body, so the text of an error answer reaches the caller too. No stop
    // signal is passed, so only the agent's time-outs end this call early.
    MemoryReceiver receiver(kTextLimit, [](std::uint16_t) { return true; });
    // The replace handler puts U+FFFD in place of invalid UTF-8 in the strings of `body`; the
    // library's default would throw from dump.
    platform::HttpRequest request{
        "POST", std::string(url), {{"Accept", "application/json"}, {"Content-Type", "application/json"}},         body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    auto sent = agent.send(request, receiver);
    if (!sent && sent.error().kind == HttpErrorKind::NoAnswer)
        return std::unexpected(couldnt_reach(url, sent.error().message));
    JsonAnswer answer{receiver.head().status, {}};
    // A body that was cut off, too large or not UTF-8 is dropped whole and the status is still
    // returned, so callers must cope with an empty body even on success.
    if (sent && !receiver.over_limit() && text::is_valid_utf8(receiver.body()))
        answer.body = std::move(receiver.body());
    return answer;
}

}  // namespace marovela
