// What the shop's account service answers: a sign-in (AccountSession) or an
// AccountError, and the sentence the settings window shows for each error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace marovela {

// A successful sign-in. The token is a secret: it goes to the credential store and
// nowhere else (no log line, no message).
struct AccountSession {
    std::string email;          // as the shop sent it
    std::string account_token;  // 20 to 200 of A-Z, a-z, 0-9, '-', '_', '='
    friend bool operator==(const AccountSession&, const AccountSession&) = default;
};

struct AccountError {
    enum class Kind : std::uint8_t { CodeInvalid, TooManyAttempts, AccountUnknown, EmailDisposable, Message };
    Kind kind = Kind::Message;
    std::string message;  // Kind::Message: the finished sentence

    static AccountError of(Kind kind) { return AccountError{kind, {}}; }
    static AccountError text(std::string sentence) { return AccountError{Kind::Message, std::move(sentence)}; }
    friend bool operator==(const AccountError&, const AccountError&) = default;
};

// The shop's web host name, as the build names it ("shop.example.com").
std::string shop_host_name();

// The user's sentence for an error.
std::string account_error_text(const AccountError& error);

}  // namespace marovela
