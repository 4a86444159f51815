// A stand-in for the shop's account service on a loopback port: it reads the JSON
// requests below "/wp-json/marovela/v1/account/" and answers through a script, so
// tests can give any answer, a slow one or one that breaks off.
#pragma once

#include "support/loopback_server.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>

namespace marovela::testing {

struct StandInReply {
    int status = 200;
    std::string body = "{}";
    std::chrono::milliseconds delay{0};  // before the head is sent
    bool cut_off = false;                // announce the body, send half of it and close
};

// The operation ("verify", ...) and the request body as parsed (null when it isn't JSON).
using StandInScript = std::function<StandInReply(const std::string& operation, const nlohmann::json& body)>;

inline constexpr const char* kStandInToken = "tok-0123456789abcdefghij_XYZ=";

// The shop's usual behaviour: every code is sent; "123456" signs the address in and
// "ABCD2345" links this computer to "linked@example.com"; other codes are wrong.
inline StandInReply usual_shop(const std::string& operation, const nlohmann::json& body) {
    const auto text = [&](const char* name) {
        return body.is_object() && body.contains(name) && body[name].is_string() ? body[name].get<std::string>()
                                                                                 : std::string();
    };
    const auto session = [](const std::string& email) {
        return StandInReply{200, nlohmann::json{{"email", email}, {"account_token", kStandInToken}}.dump()};
    };
    if (operation == "verify")
        return text("code") == "123456" ? session(text("email")) : StandInReply{401, R"({"code":"code_invalid"})"};
    if (operation == "link")
        return text("code") == "ABCD2345" ? session("linked@example.com")
                                          : StandInReply{401, R"({"code":"code_invalid"})"};
    return {};
}

class AccountServiceStandIn {
public:
    explicit AccountServiceStandIn(StandInScript script = usual_shop)
        : m_script(std::move(script)), m_server([this](const LoopbackRequest& request, LoopbackConnection& c) {
              answer(request, c);
          }) {}

    std::string base_url() const { return m_server.url(std::string(kPrefix)); }
    std::vector<LoopbackRequest> requests() const { return m_server.requests(); }
    std::uint16_t port() const { return m_server.port(); }

private:
    static constexpr std::string_view kPrefix = "/wp-json/marovela/v1/account/";

    void answer(const LoopbackRequest& request, LoopbackConnection& connection) {
        StandInReply reply{404, R"({"code":"rest_no_route","message":"No route was found"})"};
        if (request.method == "POST" && request.target.starts_with(kPrefix)) {
            const auto body = nlohmann::json::parse(request.body, nullptr, /*allow_exceptions=*/false);
            reply = m_script(request.target.substr(kPrefix.size()), body.is_discarded() ? nlohmann::json() : body);
        }
        if (reply.delay.count() > 0 && !connection.stall(reply.delay))
            return;
        if (reply.cut_off) {
            const std::string head = http_answer(reply.status, "", {{"Content-Length", std::to_string(reply.body.size())}});
            connection.send(head + reply.body.substr(0, reply.body.size() / 2));
            connection.close_after_answer();
            return;
        }
        connection.send(http_answer(reply.status, reply.body, {{"Content-Type", "application/json"}}));
    }

    StandInScript m_script;
    LoopbackServer m_server;
};

}  // namespace marovela::testing
