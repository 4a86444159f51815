// The operating system's half of the HTTP client, used only by platform/http.cpp:
// building an agent and sending one request without following redirects.
#pragma once

#include "platform/http.hpp"

namespace marovela::platform::detail {

// A time limit as the failure messages name it: "300 ms", "60 s".
inline std::string limit_text(std::chrono::milliseconds limit) {
    if (limit < std::chrono::seconds(1))
        return std::to_string(limit.count()) + " ms";
    return std::to_string(limit.count() / 1000) + " s";
}

std::expected<std::shared_ptr<const HttpAgent::Impl>, std::string> make_http_agent(HttpAgentOptions options);
const HttpAgentOptions& http_agent_options(const HttpAgent::Impl& impl);
std::expected<void, HttpError> send_one_request(const HttpAgent::Impl& impl, const HttpRequest& request,
                                                HttpReceiver& receiver);

}  // namespace marovela::platform::detail
