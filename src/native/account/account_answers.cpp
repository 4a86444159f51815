// The shop's answers to results and errors.
#include "native/account/account_answers.hpp"

#include "native/account/sign_in_checks.hpp"
#include "native/model/json_reading.hpp"

#include <optional>

namespace marovela {
namespace {

using ErrorKind = AccountError::Kind;

// The shop's answers follow plain JSON: a repeated member keeps its last value.
std::optional<nlohmann::json> parse_answer(std::string_view body) {
    return parse_json_document(body, any_object_may_repeat);
}

// The member's string value, when the object has that member and it is a string.
std::optional<std::string> string_member(const nlohmann::json& object, const char* name) {
    // The type check matters because get<std::string>() throws on a number, null or other
    // non-string value; such a member is treated like a missing one.
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// Plain range comparisons keep the result independent of the locale, which std::isalnum would not.
bool is_token_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '=';
}

bool is_well_formed_token(std::string_view token) {
    // Both bounds are inclusive: 20 and 200 characters pass, 19 and 201 don't.
    if (token.size() < 20 || token.size() > 200)
        return false;
    for (char c : token)
        if (!is_token_character(c))
            return false;
    return true;
}

}  // namespace

AccountError error_of_answer(std::uint16_t status, std::string_view body) {
    auto parsed = parse_answer(body);
    // A body that isn't a JSON object becomes an empty one, so the lookups below find nothing and
    // the status alone decides. An HTML page with status 502 ends as "The shop answered HTTP 502".
    const nlohmann::json object = parsed && parsed->is_object() ? std::move(*parsed) : nlohmann::json::object();
    // The reason is "error" when the object has that member, else "code"; only a
    // string counts.
    std::optional<std::string> reason;
    if (object.contains("error"))
        reason = string_member(object, "error");
    else
        reason = string_member(object, "code");
    const auto is = [&](std::string_view name) { return reason && *reason == name; };

    // The order of these checks sets the precedence. Status 401 wins over any reason in the body,
    // and "code_invalid" wins even with status 429, while 429 wins over the reasons tested after
    // it.
    if (status == 401 || is("code_invalid") || is("token_invalid"))
        return AccountError::of(ErrorKind::CodeInvalid);
    if (status == 429)
        return AccountError::of(ErrorKind::TooManyAttempts);
    if (is("account_unknown"))
        return AccountError::of(ErrorKind::AccountUnknown);
    if (is("email_disposable"))
        return AccountError::of(ErrorKind::EmailDisposable);
    if (is("account_unavailable"))
        return AccountError::text("Your account can't be created right now. Try again later.");
    if (status == 403 && is("account_forbidden"))
        return AccountError::text("This is an administrator account: sign in with a customer account instead.");
    // Tested after the named reasons, so a 404 that carries "account_unknown" keeps its own, more
    // useful error.
    if (status == 404)
        return AccountError::text("The shop's account service isn't online yet. Try again later.");
    // The first of these members that is present decides, even when its value can't be used: the
    // break stops the search. {"error": 5, "code": "x"} with status 400 therefore gives "The shop
    // answered HTTP 400" and "x" is not shown. The limit counts bytes, so a text of 299 is shown
    // and one of 300 is not.
    for (const char* name : {"message", "error", "code"}) {
        if (!object.contains(name))
            continue;
        const auto text = string_member(object, name);
        if (text && !text->empty() && text->size() < 300)
            return AccountError::text("The shop refused: " + *text);
        break;
    }
    return AccountError::text("The shop answered HTTP " + std::to_string(status));
}

std::expected<void, AccountError> read_plain_answer(std::uint16_t status, std::string_view body) {
    if (status != 200)
        return std::unexpected(error_of_answer(status, body));
    // Any JSON value is enough here, even an empty array, because the content isn't used.
    if (!parse_answer(body))
        return std::unexpected(AccountError::text(std::string(kUnreadableAnswer)));
    return {};
}

std::expected<AccountSession, AccountError> read_session_answer(std::uint16_t status, std::string_view body) {
    if (status != 200)
        return std::unexpected(error_of_answer(status, body));
    const auto unreadable = std::unexpected(AccountError::text(std::string(kUnreadableAnswer)));
    const auto parsed = parse_answer(body);
    if (!parsed || !parsed->is_object())
        return unreadable;
    auto token = string_member(*parsed, "account_token");
    auto email = string_member(*parsed, "email");
    // A session is made only when both members hold up; a good token with a missing or invalid
    // e-mail gives the same unreadable error as no token at all.
    if (!token || !is_well_formed_token(*token) || !email || !validate_email(*email))
        return unreadable;
    return AccountSession{std::move(*email), std::move(*token)};
}

}  // namespace marovela
