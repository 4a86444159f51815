// The proxy of this system, decided once per process for all three HTTP agents:
// the conventional proxy environment variables first, then the current user's
// Windows Internet Settings. Never fails: every problem means "connect directly".
#pragma once

#include "platform/http.hpp"
#include "platform/registry.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

// Reads one environment variable; none when unset or not valid Unicode.
using EnvironmentReader = std::function<std::optional<std::string>(std::string_view)>;

// The proxy for the agents: environment, then registry; logs the choice.
std::optional<platform::HttpProxy> system_proxy();
// The same choice over the given sources; the registry is read only when no
// environment variable names a usable proxy.
std::optional<platform::HttpProxy> system_proxy(const EnvironmentReader& read, const platform::Registry& registry);

// The first usable proxy of ALL_PROXY, all_proxy, HTTPS_PROXY, https_proxy,
// HTTP_PROXY, http_proxy, with the bypass list of NO_PROXY (else no_proxy).
std::optional<platform::HttpProxy> proxy_from_environment(const EnvironmentReader& read);

// The proxy of the Internet Settings values ProxyEnable, ProxyServer and ProxyOverride.
std::optional<platform::HttpProxy> proxy_from_registry(const platform::Registry& registry);

struct ProxyAddress {
    std::string host;
    std::optional<std::uint16_t> port;
    friend bool operator==(const ProxyAddress&, const ProxyAddress&) = default;
};

// The address a ProxyServer value names for https (else http) requests.
std::optional<ProxyAddress> parse_proxy_server(std::string_view value);

// A proxy address as the environment variables give it: an optional scheme
// (http, https, socks4, socks4a, socks5, socks5h), a host and an optional port.
// Addresses with user information are refused, so no password lands in a log.
std::optional<platform::HttpProxy> parse_proxy_address(std::string_view text);

// "HTTP", "HTTPS", "SOCKS4", "SOCKS4a", "SOCKS5" or "SOCKS5h".
std::string proxy_protocol_label(std::string_view scheme);

}  // namespace marovela
