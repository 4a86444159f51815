// The portable half of the HTTP client: header look-up and redirect following.
#include "platform/http.hpp"

#include "platform/http_transport.hpp"
#include "platform/text/ascii.hpp"

#include <algorithm>

namespace marovela::platform {
namespace {

// Sends a request through the system's transport one hop at a time and follows redirects itself.
// Each hop wraps the caller's receiver in a catcher that keeps a redirect's head to itself; the
// target is resolved against the current address, and method, body and headers are adjusted before
// the next hop. Address helpers work on plain text and do no percent-decoding. Nothing is shared
// between calls here except the agent's Impl.
constexpr int kMaxRedirects = 10;

using text::equals_ignoring_ascii_case;

std::string scheme_of(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos)
        return {};
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return scheme;
}

// A slash before the first colon rules a scheme out, so "/a:b" and "//host:80/x" count as
// relative, while "mailto:x" counts as absolute.
bool has_scheme(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    return std::ranges::all_of(text.substr(0, colon), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
               c == '.';
    });
}

// The scheme, host and port an address talks to: lower-cased, without any user
// part, the port spelt out ("80" or "443" when the address names none).
std::string origin_of(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return {};
    const std::string scheme = text::ascii_lower(url.substr(0, scheme_end));
    std::string_view authority = url.substr(scheme_end + 3);
    // When no delimiter is found, npos is clamped to the size and the whole rest is the authority.
    authority = authority.substr(0, std::min(authority.find_first_of("/?#"), authority.size()));
    // The user part goes before the port is sought, since "user:pw@host" has a colon of its own.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // A colon inside brackets belongs to an IPv6 literal: "[::1]" has no port, "[::1]:8080" has
    // port 8080.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (port.empty())
        port = scheme == "https" ? "443" : "80";
    return scheme + "://" + text::ascii_lower(host) + ":" + std::string(port);
}

// Headers that carry a credential or a session: they are meant for the server
// they were written for and never go along to another one.
bool carries_a_secret(std::string_view name) {
    static constexpr std::string_view kExact[] = {"authorization", "proxy-authorization", "cookie", "cookie2"};
    static constexpr std::string_view kParts[] = {"auth", "token", "secret", "password", "session", "api-key",
                                                  "apikey"};
    const std::string lowered = text::ascii_lower(name);
    // The parts match anywhere in the name, so "X-Api-Key" and "X-Session-Id" are dropped as well;
    // a harmless header whose name contains "auth" goes too.
    return std::ranges::find(kExact, lowered) != std::end(kExact) ||
           std::ranges::any_of(kParts, [&](std::string_view part) { return lowered.find(part) != std::string::npos; });
}

// Removes "." and ".." segments from an absolute path.
std::string remove_dot_segments(std::string_view path) {
    std::vector<std::string_view> kept;
    std::size_t start = 1;
    // The bound includes the size itself, so a trailing slash yields one last empty segment and
    // "/a/" keeps its slash.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        auto segment = path.substr(start, end - start);
        const bool last = end == path.size();
        if (segment == "..") {
            // A ".." at the root has nothing to remove and is ignored.
            if (!kept.empty())
                kept.pop_back();
            // A final ".." names a directory, so an empty segment keeps the closing slash:
            // "/a/b/.." becomes "/a/".
            if (last)
                kept.emplace_back();
        } else if (segment == ".") {
            if (last)
                kept.emplace_back();
        } else {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string result;
    for (auto segment : kept) {
        result += '/';
        result += segment;
    }
    return result.empty() ? "/" : result;
}

// Sits between the sender and the caller's receiver and holds back a redirect.
class RedirectCatcher final : public HttpReceiver {
public:
    // The receiver is borrowed and must outlive the catcher.
    explicit RedirectCatcher(HttpReceiver& inner) : m_inner(inner) {}

    HeadAction on_head(const HttpResponseHead& head) override {
        static constexpr std::uint16_t kRedirects[] = {301, 302, 303, 307, 308};
        if (std::ranges::find(kRedirects, head.status) != std::end(kRedirects)) {
            // A redirect status without a Location header can't be followed, so it falls through
            // to the caller as an ordinary answer.
            if (auto location = find_header(head.headers, "location")) {
                m_location = std::string(*location);
                m_status = head.status;
                // The inner receiver hears nothing of this hop, neither its head nor its body.
                return HeadAction::SkipBody;
            }
        }
        return m_inner.on_head(head);
    }
    bool on_body(std::span<const std::byte> piece) override { return m_inner.on_body(piece); }
    bool keep_going() override { return m_inner.keep_going(); }

    const std::optional<std::string>& location() const { return m_location; }
    std::uint16_t status() const { return m_status; }

private:
    HttpReceiver& m_inner;
    std::optional<std::string> m_location;
    std::uint16_t m_status = 0;
};

}  // namespace

// The view points into `headers` and is valid only as long as that entry is unchanged.
std::optional<std::string_view> find_header(const HttpHeaders& headers, std::string_view name) {
    for (const auto& header : headers)
        if (equals_ignoring_ascii_case(header.name, name))
            return std::string_view(header.value);
    return std::nullopt;
}

std::optional<std::string> resolve_redirect(std::string_view base, std::string_view location) {
    // The fragment is cut first, so it is neither sent nor mistaken for part of the path or query.
    const auto fragment = location.find('#');
    if (fragment != std::string_view::npos)
        location = location.substr(0, fragment);
    const auto scheme_end = base.find("://");
    if (scheme_end == std::string_view::npos)
        return std::nullopt;
    std::string resolved;
    if (has_scheme(location)) {
        resolved = std::string(location);
    } else {
        const auto authority_start = scheme_end + 3;
        const auto path_start = std::min(base.find_first_of("/?#", authority_start), base.size());
        const std::string_view origin = base.substr(0, path_start);
        std::string_view base_path = base.substr(path_start);
        base_path = base_path.substr(0, std::min(base_path.find_first_of("?#"), base_path.size()));
        if (location.starts_with("//")) {
            // Keeps the base's scheme with its colon: "https:" plus "//cdn/x".
            resolved = std::string(base.substr(0, scheme_end + 1)) + std::string(location);
        } else if (location.starts_with('/')) {
            // The query is split off so that dots and slashes inside it stay as they are.
            const auto query = std::min(location.find('?'), location.size());
            resolved = std::string(origin) + remove_dot_segments(location.substr(0, query)) +
                       std::string(location.substr(query));
        } else if (location.empty() || location.starts_with('?')) {
            resolved = std::string(origin) + std::string(base_path.empty() ? "/" : base_path) + std::string(location);
        } else {
            const auto slash = base_path.rfind('/');
            // Relative targets start from the base's directory. With base path "/a/b/c" and
            // "../d?x=1", "/a/b/../d" reduces to "/a/d" and the query is put back: "/a/d?x=1".
            const std::string directory = slash == std::string_view::npos ? "/" : std::string(base_path.substr(0, slash + 1));
            const auto query = std::min(location.find('?'), location.size());
            resolved = std::string(origin) + remove_dot_segments(directory + std::string(location.substr(0, query))) +
                       std::string(location.substr(query));
        }
    }
    const auto scheme = scheme_of(resolved);
    // Applies to absolute and relative targets alike: another scheme, a missing "://" or nothing
    // after it gives no address.
    if ((scheme != "http" && scheme != "https") || resolved.find("://") == std::string::npos ||
        resolved.size() <= resolved.find("://") + 3)
        return std::nullopt;
    return resolved;
}

std::expected<HttpAgent, std::string> HttpAgent::create(HttpAgentOptions options) {
    auto impl = detail::make_http_agent(std::move(options));
    if (!impl)
        return std::unexpected(impl.error());
    return HttpAgent(std::move(*impl));
}

const HttpAgentOptions& HttpAgent::options() const { return detail::http_agent_options(*m_impl); }

std::expected<void, HttpError> HttpAgent::send(const HttpRequest& request, HttpReceiver& receiver) const {
    // A copy, because each hop may rewrite the address, method, body and headers.
    HttpRequest current = request;
    for (int redirects = 0;; ++redirects) {
        // A new catcher for each hop, so that an earlier Location can't be taken for this
        // answer's.
        RedirectCatcher catcher(receiver);
        auto sent = detail::send_one_request(*m_impl, current, catcher);
        if (!sent)
            return sent;
        if (!catcher.location())
            return {};
        // Checked after the answer, so ten redirects are followed with up to eleven requests; a
        // redirect in the eleventh answer is the error.
        if (redirects == kMaxRedirects)
            return std::unexpected(HttpError{HttpErrorKind::NoAnswer, "too many redirects"});
        auto next = resolve_redirect(current.url, *catcher.location());
        if (!next)
            return std::unexpected(HttpError{HttpErrorKind::NoAnswer, "the server redirected to an unusable address"});
        // Compared hop by hop: http to https is allowed, but a later step back to http is refused.
        if (scheme_of(current.url) == "https" && scheme_of(*next) == "http")
            return std::unexpected(HttpError{HttpErrorKind::NoAnswer, "refused a redirect from https to http"});
        // 303 turns any method but HEAD into GET, 301 and 302 only POST; 307 and 308 repeat the
        // method and body unchanged.
        const bool becomes_get =
            catcher.status() == 303 || ((catcher.status() == 301 || catcher.status() == 302) && current.method == "POST");
        if (becomes_get && current.method != "HEAD") {
            current.method = "GET";
            current.body.clear();
            // With the body gone, its content type would describe nothing.
            std::erase_if(current.headers,
                          [](const HttpHeader& header) { return equals_ignoring_ascii_case(header.name, "content-type"); });
        }
        // Must run before current.url is overwritten. Headers removed here stay off for the
        // remaining hops, even if a later redirect returns to the first server.
        if (origin_of(*next) != origin_of(current.url))
            std::erase_if(current.headers, [](const HttpHeader& header) { return carries_a_secret(header.name); });
        current.url = std::move(*next);
    }
}

}  // namespace marovela::platform
