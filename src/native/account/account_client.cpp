// The shop's account service over HTTPS, and its stand-in without HTTPS.
#include "native/account/account_client.hpp"

#include "build_config.hpp"
#include "native/account/account_answers.hpp"
#include "native/net/http_clients.hpp"
#include "platform/text/ascii.hpp"

#include <nlohmann/json.hpp>

#include <array>

namespace marovela {
namespace {

// Carries the account operations to the shop as JSON POST requests. Each HttpsAccountClient method
// builds a body, appends its endpoint name to the base URL and calls post, which turns a transport
// failure into an AccountError. An answer that did arrive goes with its status and body to
// read_plain_answer (request-code, logout) or read_session_answer (verify, link), so HTTP errors
// are judged there and not here. DisabledAccountClient offers the same interface without sending
// anything.
constexpr std::string_view kNoHttps = "HTTPS isn't available on this computer";

// The answer, or the transport failure as post_json words it (the host and the
// system's reason: never the body).
std::expected<JsonAnswer, AccountError> post(const platform::HttpAgent& agent, const std::string& url,
                                             const nlohmann::json& body) {
    // The failure text becomes a Message error, which account_error_text later returns unchanged.
    auto answer = post_json(agent, url, body);
    if (!answer)
        return std::unexpected(AccountError::text(std::move(answer.error())));
    return std::move(*answer);
}

// Takes the body by value, adds to that copy and returns it. Without a device name the member is
// left out altogether, not sent as null.
nlohmann::json device_members(nlohmann::json body, std::string_view device_id,
                              const std::optional<std::string>& device_name) {
    body["device_id"] = std::string(device_id);
    if (device_name)
        body["device_name"] = *device_name;
    return body;
}

}  // namespace

// The parts are joined with no separator, so kShopRoot has to end with '/'. The result must end
// with '/' as well, since the endpoint names are appended directly.
std::string account_base_url() { return std::string(build::kShopRoot) + "wp-json/marovela/v1/account/"; }

std::optional<std::string> shop_language_code(std::string_view ui_code) {
    // Cuts at the first '_' or '-' and lowers the rest: "pt-BR" gives "pt" and "FR_ca" gives "fr".
    // A code without either character is taken whole, because find_first_of then returns npos.
    // "zh-TW" gives "zh", which isn't in the list, so the result is empty.
    const std::string part = text::ascii_lower(ui_code.substr(0, ui_code.find_first_of("_-")));
    static constexpr std::array<std::string_view, 9> kShopLanguages = {"fr", "en", "es", "pt", "de",
                                                                       "pl", "it", "uk", "da"};
    for (auto code : kShopLanguages)
        if (part == code)
            return part;
    return std::nullopt;
}

HttpsAccountClient::HttpsAccountClient(platform::HttpAgent agent, std::string base_url)
    : m_agent(std::move(agent)), m_base_url(std::move(base_url)) {}

// nlohmann::json keeps object members in ascending byte order of their names, so
// each body is serialised in the order the service expects.
std::expected<void, AccountError> HttpsAccountClient::request_code(std::string_view email,
                                                                   const std::optional<std::string>& lang) const {
    nlohmann::json body = {{"email", std::string(email)}};
    // A language the shop doesn't offer doesn't stop the request: the "lang" member is simply left
    // out.
    if (lang)
        if (auto shop_lang = shop_language_code(*lang))
            body["lang"] = *shop_lang;
    auto answer = post(m_agent, m_base_url + "request-code", body);
    if (!answer)
        return std::unexpected(std::move(answer.error()));
    return read_plain_answer(answer->status, answer->body);
}

std::expected<AccountSession, AccountError> HttpsAccountClient::verify(
    std::string_view email, std::string_view code, std::string_view device_id,
    const std::optional<std::string>& device_name) const {
    // The list of name and value pairs becomes a JSON object, to which the device members are then
    // added.
    const auto body =
        device_members({{"email", std::string(email)}, {"code", std::string(code)}}, device_id, device_name);
    auto answer = post(m_agent, m_base_url + "verify", body);
    if (!answer)
        return std::unexpected(std::move(answer.error()));
    return read_session_answer(answer->status, answer->body);
}

std::expected<void, AccountError> HttpsAccountClient::logout(std::string_view account_token) const {
    auto answer = post(m_agent, m_base_url + "logout", {{"account_token", std::string(account_token)}});
    if (!answer)
        return std::unexpected(std::move(answer.error()));
    // Success needs status 200 and a JSON body. A refused token with status 401 comes back as
    // CodeInvalid, the same kind as a wrong sign-in code.
    return read_plain_answer(answer->status, answer->body);
}

std::expected<AccountSession, AccountError> HttpsAccountClient::link(
    std::string_view code, std::string_view device_id, const std::optional<std::string>& device_name) const {
    // No e-mail is sent, unlike in verify: the code alone names the account, and the session's
    // address comes from the shop's answer.
    const auto body = device_members({{"code", std::string(code)}}, device_id, device_name);
    auto answer = post(m_agent, m_base_url + "link", body);
    if (!answer)
        return std::unexpected(std::move(answer.error()));
    return read_session_answer(answer->status, answer->body);
}

// This and the other two sign-in calls ignore their arguments and return the same finished
// sentence, so callers handle it like any other Message error.
std::expected<void, AccountError> DisabledAccountClient::request_code(std::string_view,
                                                                      const std::optional<std::string>&) const {
    return std::unexpected(AccountError::text(std::string(kNoHttps)));
}

std::expected<AccountSession, AccountError> DisabledAccountClient::verify(std::string_view, std::string_view,
                                                                          std::string_view,
                                                                          const std::optional<std::string>&) const {
    return std::unexpected(AccountError::text(std::string(kNoHttps)));
}

std::expected<void, AccountError> DisabledAccountClient::logout(std::string_view) const { return {}; }

std::expected<AccountSession, AccountError> DisabledAccountClient::link(std::string_view, std::string_view,
                                                                        const std::optional<std::string>&) const {
    return std::unexpected(AccountError::text(std::string(kNoHttps)));
}

}  // namespace marovela
