// The sign-in input checks.
#include "native/account/sign_in_checks.hpp"

#include "native/account/account_error.hpp"
#include "platform/text/unicode.hpp"

namespace marovela {
namespace {

// Turns typed text into the form a sign-in request carries, or into the sentence that tells the
// user what to correct. The two code checks share one cleaning step and then differ in the length
// and characters they accept. The address check trims only the ends and refuses white space or
// control characters inside. No state is kept, so the checks can run in any order.
constexpr std::string_view kEnterEmail = "Enter your e-mail address";
constexpr std::string_view kNotAnEmail = "This doesn't look like an e-mail address";
constexpr std::string_view kEnterCode = "Enter the 6-digit code from the e-mail";
// Leaves out I, L, O, 0 and 1; a code with one of them is refused, not corrected.
constexpr std::string_view kLinkAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

// U+0000 to U+001F and U+007F to U+009F, or any White_Space character.
bool has_blank_or_control(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        std::size_t length = text::decode_at(text, pos, c);
        if (length == 0) {
            // Ill-formed bytes are neither blank nor control; they stay as they are.
            ++pos;
            continue;
        }
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || text::is_white_space(c))
            return true;
        pos += length;
    }
    return false;
}

// The text without White_Space characters and without '-'.
std::string without_blanks_and_hyphens(std::string_view text) {
    std::string kept;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = text::decode_at(text, pos, c);
        // Ill-formed bytes are kept one at a time, so the callers' character tests refuse them and
        // the loop still advances.
        if (length == 0) {
            kept += text[pos++];
            continue;
        }
        if (c != U'-' && !text::is_white_space(c))
            kept.append(text.substr(pos, length));
        pos += length;
    }
    return kept;
}

}  // namespace

std::expected<std::string, std::string> validate_email(std::string_view typed) {
    const std::string_view text = text::trim_white_space(typed);
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos)
        return std::unexpected(std::string(kEnterEmail));
    const std::string_view domain = text.substr(at + 1);
    const bool refused = at == 0 || domain.find('.') == std::string_view::npos || domain.starts_with('.') ||
                         text.size() > 254 || text.ends_with('.') || has_blank_or_control(text) ||
                         domain.find('@') != std::string_view::npos;
    if (refused)
        return std::unexpected(std::string(kNotAnEmail));
    return std::string(text);
}

std::expected<std::string, std::string> normalize_sign_in_code(std::string_view text) {
    std::string code = without_blanks_and_hyphens(text);
    // "12 34-56" arrives here as "123456" and passes.
    if (code.size() != 6 || code.find_first_not_of("0123456789") != std::string::npos)
        return std::unexpected(std::string(kEnterCode));
    return code;
}

std::expected<std::string, std::string> check_link_code(std::string_view text) {
    std::string code = without_blanks_and_hyphens(text);
    // Must come before the alphabet test, which knows capitals only: "ab2c-d3ef" is "ab2cd3ef"
    // here and becomes "AB2CD3EF".
    for (char& c : code)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (code.size() != 8 || code.find_first_not_of(kLinkAlphabet) != std::string::npos)
        return std::unexpected("Enter the activation code shown in My account on " + shop_host_name());
    return code;
}

std::optional<std::string> usable_computer_name(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->size() > 63)
        return std::nullopt;
    for (char c : *value) {
        const bool allowed =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed)
            return std::nullopt;
    }
    return value;
}

}  // namespace marovela
