// Choosing the system's proxy from the environment or the Windows settings.
#include "native/net/system_proxy.hpp"

#include "native/net/log_targets.hpp"
#include "platform/log.hpp"
#include "platform/environment.hpp"
#include "platform/text/ascii.hpp"

#include <algorithm>
#include <charconv>

namespace marovela {
namespace {

// Finds a proxy by trying sources in order and settling on the first usable one. Environment
// values go through parse_proxy_address, the registry's server value through parse_proxy_server,
// and both share parse_host_port for the address itself. A candidate counts only after a trial
// HTTP agent has been created with it, so a setting the client refuses leads to the next source or
// to a direct connection instead of failing the real agents later. Nothing is cached; each call
// reads its sources again.
constexpr std::string_view kInternetSettings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr std::string_view kWindowsSettings = "Windows proxy settings";

using text::trim;

// Splits at every one of the separators, trims, and keeps the non-empty pieces.
std::vector<std::string_view> split_pieces(std::string_view text, std::string_view separators) {
    // Text "a;; b" with separators "; " gives "a" and "b": the empty pieces between neighbouring
    // separators are dropped. The loop also runs with start equal to the size, where substr is
    // still valid and yields an empty piece; the next start lies past the end and stops it.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = text.size();
        const auto piece = trim(text.substr(start, end - start));
        if (!piece.empty())
            pieces.push_back(piece);
        start = end + 1;
    }
    return pieces;
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
    // An empty port is refused, so "host:" is an error and not a host with the default port.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The 16-bit target makes from_chars report a range error: "65535" passes, "65536" gives none.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return port;
}

// host[:port] or [v6]:port, as both the registry and the environment write it.
std::optional<ProxyAddress> parse_host_port(std::string_view rest) {
    // Any of these characters means a path, query, fragment or user information, and the whole
    // address is refused rather than cut down to its host.
    if (rest.empty() || rest.find_first_of("#/?@") != std::string_view::npos)
        return std::nullopt;
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // The brackets stay part of the host, so "[::1]:8080" becomes host "[::1]" with port 8080.
        // They keep the address's own colons apart from the one before the port.
        ProxyAddress address{std::string(rest.substr(0, close + 1)), std::nullopt};
        const auto after = rest.substr(close + 1);
        if (after.empty())
            return address;
        if (!after.starts_with(':'))
            return std::nullopt;
        address.port = parse_port(after.substr(1));
        if (!address.port)
            return std::nullopt;
        return address;
    }
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos)
        return ProxyAddress{std::string(rest), std::nullopt};
    // A second colon means an IPv6 address without brackets, where the port can't be told from the
    // address; a leading colon means there is no host.
    if (colon == 0 || rest.find(':', colon + 1) != std::string_view::npos)
        return std::nullopt;
    auto port = parse_port(rest.substr(colon + 1));
    if (!port)
        return std::nullopt;
    return ProxyAddress{std::string(rest.substr(0, colon)), port};
}

// A name, an IPv4 address or a bracketed IPv6 address, as an HTTP client accepts it.
bool is_host_name(std::string_view host) {
    // The size test refuses "[]". Only the characters are checked, not whether they form a valid
    // address. An empty unbracketed host would pass, so callers rely on parse_host_port having
    // refused it.
    if (host.starts_with('['))
        return host.size() > 2 && std::ranges::all_of(host.substr(1, host.size() - 2), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
               });
    return std::ranges::all_of(host, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_';
    });
}

std::uint16_t default_port(std::string_view scheme) {
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    // What remains is the SOCKS family, as parse_proxy_address lets no other scheme through.
    return 1080;
}

// Creates an agent with the proxy and throws it away; only whether creation worked matters. `why`
// is written on failure alone.
bool accepted_by_client(const platform::HttpProxy& proxy, std::string& why) {
    platform::HttpAgentOptions options;
    options.proxy = proxy;
    auto agent = platform::HttpAgent::create(options);
    if (!agent)
        why = agent.error();
    return agent.has_value();
}

void log_choice(const platform::HttpProxy& proxy, std::string_view source) {
    platform::log(platform::LogLevel::Info, kProxyLogTarget,
             "HTTP proxy: " + proxy_protocol_label(proxy.scheme) + " " + proxy.host + ":" + std::to_string(proxy.port) +
                 " (from " + std::string(source) + ")");
}

}  // namespace

// Only the two schemes with a lower-case suffix need their own case; the others are the scheme in
// capitals, so "socks5" becomes "SOCKS5".
std::string proxy_protocol_label(std::string_view scheme) {
    if (scheme == "socks4a")
        return "SOCKS4a";
    if (scheme == "socks5h")
        return "SOCKS5h";
    std::string label(scheme);
    for (char& c : label)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return label;
}

// The value is either one address for everything or a list by protocol. "http=a:80;https=b:443"
// gives b:443, whatever the order of the pieces, and "proxy:8080" gives itself.
std::optional<ProxyAddress> parse_proxy_server(std::string_view value) {
    const auto pieces = split_pieces(value, "; ");
    if (pieces.empty())
        return std::nullopt;
    std::string_view chosen;
    // One piece with "=" makes the whole value a per-protocol list; pieces without "=" are then
    // ignored.
    const bool per_protocol = std::ranges::any_of(pieces, [](auto p) { return p.find('=') != std::string_view::npos; });
    if (per_protocol) {
        // The first "https=" piece decides, even when its address is empty; "http=" only without one.
        bool found = false;
        for (std::string_view wanted : {"https", "http"}) {
            for (auto piece : pieces) {
                const auto equals = piece.find('=');
                if (equals != std::string_view::npos && text::ascii_lower(trim(piece.substr(0, equals))) == wanted) {
                    chosen = trim(piece.substr(equals + 1));
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
        // Reached with "https=" left empty, or with a list that names neither protocol, such as
        // one holding only "socks=". Both mean no proxy.
        if (chosen.empty())
            return std::nullopt;
    } else {
        chosen = pieces.front();
    }
    if (const auto scheme_end = chosen.find("://"); scheme_end != std::string_view::npos) {
        if (text::ascii_lower(chosen.substr(0, scheme_end)) != "http")
            return std::nullopt;
        chosen.remove_prefix(scheme_end + 3);
    }
    // Trailing slashes must go before parsing, since parse_host_port refuses any slash.
    while (chosen.ends_with('/'))
        chosen.remove_suffix(1);
    return parse_host_port(chosen);
}

std::optional<platform::HttpProxy> parse_proxy_address(std::string_view text) {
    text = trim(text);
    std::string scheme = "http";
    if (const auto scheme_end = text.find("://"); scheme_end != std::string_view::npos) {
        scheme = text::ascii_lower(text.substr(0, scheme_end));
        static constexpr std::string_view kKnown[] = {"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
        if (std::ranges::find(kKnown, scheme) == std::end(kKnown))
            return std::nullopt;
        text.remove_prefix(scheme_end + 3);
    }
    if (text.ends_with('/'))
        text.remove_suffix(1);
    auto address = parse_host_port(text);
    if (!address || !is_host_name(address->host))
        return std::nullopt;
    return platform::HttpProxy{scheme, address->host, address->port.value_or(default_port(scheme)), {}};
}

std::optional<platform::HttpProxy> proxy_from_environment(const EnvironmentReader& read) {
    static constexpr std::string_view kVariables[] = {"ALL_PROXY",   "all_proxy",  "HTTPS_PROXY",
                                                      "https_proxy", "HTTP_PROXY", "http_proxy"};
    for (auto name : kVariables) {
        auto value = read(name);
        if (!value)
            continue;
        auto proxy = parse_proxy_address(*value);
        std::string why;
        // An empty, malformed or refused value is passed over without a log line and the next
        // variable gets its turn.
        if (!proxy || !accepted_by_client(*proxy, why))
            continue;
        // Read only once a proxy has been chosen. The lower-case name is asked for only when
        // reading the upper-case one gives no value; the two lists are never merged.
        auto bypass = read("NO_PROXY");
        if (!bypass)
            bypass = read("no_proxy");
        if (bypass)
            for (auto piece : split_pieces(*bypass, ","))
                proxy->bypass.emplace_back(piece);
        return proxy;
    }
    return std::nullopt;
}

std::optional<platform::HttpProxy> proxy_from_registry(const platform::Registry& registry) {
    const platform::RegistryKey key{platform::RegistryRoot::CurrentUser, std::string(kInternetSettings)};
    auto enable = registry.read(key, "ProxyEnable");
    if (!enable)
        return std::nullopt;
    auto enabled = platform::registry_dword(*enable);
    // A value that is absent, can't be read as a number or is zero means the proxy is switched
    // off, even if a server is still stored.
    if (!enabled || *enabled == 0)
        return std::nullopt;
    auto server_value = registry.read(key, "ProxyServer");
    if (!server_value)
        return std::nullopt;
    auto server = platform::registry_text(*server_value);
    if (!server)
        return std::nullopt;
    // The exception list is optional: without a readable one the proxy is still used, with just
    // the loopback entries.
    std::string override_text;
    if (auto override_value = registry.read(key, "ProxyOverride"))
        override_text = platform::registry_text(*override_value).value_or("");
    auto address = parse_proxy_server(*server);
    if (!address)
        return std::nullopt;
    // Loopback hosts bypass the proxy whatever the user's list says; the user's entries are added
    // after them.
    platform::HttpProxy proxy{"http", address->host, address->port.value_or(80), {"localhost", "127.0.0.1", "[::1]"}};
    for (auto piece : split_pieces(override_text, "; ")) {
        // This is a Windows marker, not a host pattern, so it isn't passed on to the client.
        if (text::ascii_lower(piece) == "<local>")
            continue;
        // An entry the client couldn't match is left out.
        if (piece.find_first_of("/\\@") != std::string_view::npos)
            continue;
        proxy.bypass.emplace_back(piece);
    }
    std::string why;
    // parse_proxy_server doesn't run is_host_name, so a host that the client won't take shows up
    // here. Unlike an environment value, it is logged with the reason, since no further source
    // follows.
    if (!accepted_by_client(proxy, why)) {
        platform::log(platform::LogLevel::Warn, kProxyLogTarget,
                 "ignoring the proxy in " + std::string(kWindowsSettings) + " (" + why + "); connecting directly");
        return std::nullopt;
    }
    log_choice(proxy, kWindowsSettings);
    return proxy;
}

std::optional<platform::HttpProxy> system_proxy(const EnvironmentReader& read, const platform::Registry& registry) {
    // A usable environment proxy ends the search. It is logged here because proxy_from_environment
    // stays silent, whereas proxy_from_registry logs its own choice.
    if (auto proxy = proxy_from_environment(read)) {
        log_choice(*proxy, "environment variables");
        return proxy;
    }
    return proxy_from_registry(registry);
}

std::optional<platform::HttpProxy> system_proxy() {
    return system_proxy(platform::environment_variable, platform::system_registry());
}

}  // namespace marovela
