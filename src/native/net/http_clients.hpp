// The launcher's three HTTP agents and the request helpers built on them:
// get_json for the release feed, get_bytes_capped for small files into memory,
// and post_json for the shop's account service. The helpers neither log nor
// retry; their callers decide. Any thread may use them; each call blocks its
// own thread until the answer is read or a time-out passes.
#pragma once

#include "native/core/job_control.hpp"
#include "platform/http.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

// Copies are cheap and share each agent's configuration and connection pool.
struct HttpClients {
    platform::HttpAgent fetch_agent;     // small fetches into memory and the shop's account requests
    platform::HttpAgent feed_agent;      // the release feed
    platform::HttpAgent download_agent;  // file downloads
};

// "MarovelaLauncher/" and the launcher's version as built.
std::string http_user_agent();

// The three agents with their time-outs, the User-Agent and the given proxy.
std::expected<HttpClients, std::string> make_http_clients(const std::optional<platform::HttpProxy>& proxy);

// The agents of this process, with the system's proxy (computed here, once).
std::expected<HttpClients, std::string> build_http_clients();

struct FetchFailure {
    std::string message;
    std::optional<std::int64_t> retry_after;  // seconds, from a non-200 answer's header
    bool throttled = false;                   // the answer was 429
};

// The failure of a request given up because its caller's stop byte left Run.
inline constexpr std::string_view kRequestStopped = "the request was stopped";

// The release feed's text (status 200, valid UTF-8, at most 4 MiB), or why not.
// The request gives up within 100 ms once `stop` (when given) leaves Run.
std::expected<std::string, FetchFailure> get_json(const HttpClients& clients, std::string_view url,
                                                  const JobControl* stop = nullptr);

using ByteBuffer = std::vector<std::uint8_t>;

// At most `cap` bytes; no buffer when the server answered 404. The request gives
// up within 100 ms once `stop` (when given) leaves Run.
std::expected<std::optional<ByteBuffer>, std::string> get_bytes_capped(const HttpClients& clients,
                                                                       std::string_view url, std::uint64_t cap,
                                                                       const JobControl* stop = nullptr);

struct JsonAnswer {
    std::uint16_t status = 0;
    std::string body;  // empty when it can't be read
};

// Any status is an answer; only a failure to get one at all is an error.
std::expected<JsonAnswer, std::string> post_json(const platform::HttpAgent& agent, std::string_view url,
                                                 const nlohmann::json& body);

// A "retry-after" value as whole seconds: visible ASCII and tabs only, trimmed,
// an optional sign and decimal digits within 64 bits; none otherwise (an HTTP
// date included).
std::optional<std::int64_t> parse_retry_after(std::string_view value);

// A "content-length" value: visible ASCII, an optional '+', decimal digits within
// 64 bits, nothing trimmed; none otherwise.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

}  // namespace marovela
