// Readers of the shop's account answers: the status and body of one HTTP answer to
// a result or an AccountError. Pure functions of their input (fuzzed); any thread.
#pragma once

#include "native/account/account_error.hpp"

#include <cstdint>
#include <expected>
#include <string_view>

namespace marovela {

// "The shop's answer can't be read": a 200 answer that isn't what the operation expects.
inline constexpr std::string_view kUnreadableAnswer = "The shop's answer can't be read";

// The error of an answer whose status is not 200, by the reason in its body
// ("error", else "code") and its status.
AccountError error_of_answer(std::uint16_t status, std::string_view body);

// An answer to a request whose 200 content is ignored: success when the status is
// 200 and the body is JSON.
std::expected<void, AccountError> read_plain_answer(std::uint16_t status, std::string_view body);

// An answer to verify or link: a 200 object with a well-formed "account_token" and
// an "email" that passes validate_email.
std::expected<AccountSession, AccountError> read_session_answer(std::uint16_t status, std::string_view body);

}  // namespace marovela
