// The struct notation in which the settings and the window-state store are kept:
// records in parentheses, quoted texts, lists, maps, enum variants by name. This
// holds the pieces both use: escaping of texts and the reader's building blocks.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace marovela::notation {

// The text between double quotes, escaped: backslash, quotes, NUL, tab, line feed
// and carriage return by letter; other controls, white space other than the blank,
// combining and non-printable characters as \u{hex}; everything else as itself.
std::string quote_text(std::string_view text);

// The most nested values the reader follows.
inline constexpr int kNestingLimit = 128;

// A reading failure inside this module; callers turn it into an error text.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads tokens left to right; white space between tokens is skipped. Every method
// throws ReadError, whose message names the line and column.
class Reader {
public:
    explicit Reader(std::string_view text);

    // Fails unless only white space is left.
    void expect_end();
    // Consumes `c` when it is the next token.
    bool accept(char c);
    void expect(char c);
    // The next token when it is an identifier; consumes it only when asked to.
    std::optional<std::string_view> peek_identifier();
    std::string_view identifier();
    std::string text();
    std::int64_t int64();
    std::uint32_t uint32();
    bool boolean();
    // Reads over one well-formed value of any kind, nested at most to the limit.
    void skip_value(int depth);

    [[noreturn]] void fail(std::string_view message) const;

private:
    void skip_white_space();
    char32_t read_escape();
    std::string_view number_token();
    void skip_sequence(char close, int depth, bool named_items);

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// A map of quoted texts to quoted texts, "{" entries "}" with an optional comma
// after the last; a key given twice keeps the later value. The error names the
// position.
std::expected<std::map<std::string, std::string>, std::string> decode_text_map(std::string_view text);

}  // namespace marovela::notation
