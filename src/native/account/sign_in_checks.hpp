// The checks that run on what the user typed before any sign-in request leaves
// the computer. Each answers the normalised text or the finished sentence to show.
// Pure functions of their input; any thread (the dispatcher runs them on the UI
// thread).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

// The address without white space around it, or "Enter your e-mail address" (no
// '@' at all) or "This doesn't look like an e-mail address".
std::expected<std::string, std::string> validate_email(std::string_view text);

// The six digits without blanks or hyphens, or "Enter the 6-digit code from the e-mail".
std::expected<std::string, std::string> normalize_sign_in_code(std::string_view text);

// The eight code characters in upper case without blanks or hyphens, or the
// sentence that asks for the code shown in My account on the shop.
std::expected<std::string, std::string> check_link_code(std::string_view text);

// The value when it is 1 to 63 ASCII letters, digits, '-' or '_'; else none.
std::optional<std::string> usable_computer_name(const std::optional<std::string>& value);

}  // namespace marovela
