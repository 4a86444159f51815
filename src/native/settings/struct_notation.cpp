// The struct notation's text escapes and reader.
#include "native/settings/struct_notation.hpp"

#include "platform/text/unicode.hpp"

#include <limits>
#include <utf8proc.h>

namespace marovela::notation {
namespace {

// Writes quoted texts and reads the notation back. quote_text escapes what isn't plainly visible,
// and Reader moves one position through text it has checked to be UTF-8. Its methods build on each
// other: accept and expect take single characters, while the identifier, text and number methods
// take whole tokens. skip_value and skip_sequence call each other to pass over values nobody asked
// for. Errors are thrown by fail with line and column, and decode_text_map turns them into an
// error result for its callers.
bool is_printable(char32_t cp) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_ZS:
        return cp == U' ';
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_CN:
        return false;
    default:
        return true;
    }
}

// Grapheme_Extend: the grapheme-cluster Extend class without the emoji modifiers,
// which that class adds.
bool is_grapheme_extend(char32_t cp) {
    const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
    return property->boundclass == UTF8PROC_BOUNDCLASS_EXTEND && !(cp >= 0x1F3FB && cp <= 0x1F3FF);
}

bool needs_code_point_escape(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp != U' ' && text::is_white_space(cp)) ||
           is_grapheme_extend(cp) || !is_printable(cp);
}

// The callers pass code points that were decoded from text or checked by read_escape, so no
// surrogate or value above 0x10FFFF gets here. Four bytes are enough for any UTF-8 sequence.
void append_code_point(std::string& out, char32_t cp) {
    utf8proc_uint8_t buffer[4];
    const utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

bool is_identifier_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_identifier_char(char c) {
    return is_identifier_start(c) || (c >= '0' && c <= '9');
}

// Returns -1 for anything that isn't a hexadecimal digit. read_escape tests for that before it
// uses the value.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string quote_text(std::string_view text) {
    std::string out = "\"";
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        std::size_t length = text::decode_at(text, pos, cp);
        // A length of 0 means that no character could be decoded. Stepping on by one byte keeps
        // the loop moving and gives one replacement character for each such byte.
        if (length == 0) {
            cp = 0xFFFD;  // ill-formed bytes cannot be kept in a text
            length = 1;
        }
        // The short escapes come first; otherwise tab, line feed, carriage return and NUL would
        // fall under the code point escape below.
        switch (cp) {
        case U'\\': out += "\\\\"; break;
        case U'"': out += "\\\""; break;
        case U'\'': out += "\\'"; break;
        case U'\0': out += "\\0"; break;
        case U'\t': out += "\\t"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        default:
            if (needs_code_point_escape(cp)) {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(cp));
                out += buffer;
            } else {
                append_code_point(out, cp);
            }
            break;
        }
        pos += length;
    }
    out += '"';
    return out;
}

// Checking once at the start lets the other methods copy bytes and step over characters without
// dealing with broken sequences.
Reader::Reader(std::string_view text) : m_text(text) {
    if (!text::is_valid_utf8(text))
        fail("the text is not valid UTF-8");
}

// Works out line and column only when an error occurs, by counting from the start up to the
// current position. Continuation bytes aren't counted, so a column is a code point: at the end of
// an a, a line feed, a b and U+00E9 the position is 2:3. Callers that move the position back
// before failing thereby choose the place that is reported.
void Reader::fail(std::string_view message) const {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < m_pos && i < m_text.size(); ++i) {
        if (m_text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(m_text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    throw ReadError(std::to_string(line) + ":" + std::to_string(column) + ": " + std::string(message));
}

void Reader::skip_white_space() {
    while (m_pos < m_text.size()) {
        char32_t cp = 0;
        const std::size_t length = text::decode_at(m_text, m_pos, cp);
        if (length == 0 || !text::is_white_space(cp))
            return;
        m_pos += length;
    }
}

// White space may follow the value, but nothing else.
void Reader::expect_end() {
    skip_white_space();
    if (m_pos != m_text.size())
        fail("trailing characters");
}

// Skips white space before it compares, and that skip stays even when the answer is false. The
// character itself is consumed only on a match, so callers can try one after another.
bool Reader::accept(char c) {
    skip_white_space();
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
        ++m_pos;
        return true;
    }
    return false;
}

void Reader::expect(char c) {
    if (!accept(c))
        fail(std::string("expected '") + c + "'");
}

// Leaves the position at the start of the name, after any white space. Callers can therefore look
// at the name, and report an error there, before they consume it.
std::optional<std::string_view> Reader::peek_identifier() {
    skip_white_space();
    std::size_t end = m_pos;
    if (end >= m_text.size() || !is_identifier_start(m_text[end]))
        return std::nullopt;
    while (end < m_text.size() && is_identifier_char(m_text[end]))
        ++end;
    return m_text.substr(m_pos, end - m_pos);
}

std::string_view Reader::identifier() {
    std::optional<std::string_view> name = peek_identifier();
    if (!name)
        fail("expected an identifier");
    m_pos += name->size();
    return *name;
}

// Starts behind the backslash and returns one code point, leaving the position after the escape.
// Both text and the character literals in skip_value use it.
char32_t Reader::read_escape() {
    if (m_pos >= m_text.size())
        fail("unterminated text");
    const char c = m_text[m_pos++];
    switch (c) {
    case '\\': return U'\\';
    case '"': return U'"';
    case '\'': return U'\'';
    case '0': return U'\0';
    case 'n': return U'\n';
    case 'r': return U'\r';
    case 't': return U'\t';
    case 'x': {
        if (m_pos + 2 > m_text.size() || hex_value(m_text[m_pos]) < 0 || hex_value(m_text[m_pos + 1]) < 0)
            fail("invalid escape");
        const int value = hex_value(m_text[m_pos]) * 16 + hex_value(m_text[m_pos + 1]);
        m_pos += 2;
        // Two digits could reach 0xFF, but this form is limited to ASCII; higher code points need
        // the form with braces.
        if (value > 0x7F)
            fail("invalid escape");
        return static_cast<char32_t>(value);
    }
    case 'u': {
        if (m_pos >= m_text.size() || m_text[m_pos] != '{')
            fail("invalid escape");
        ++m_pos;
        std::uint32_t value = 0;
        int digits = 0;
        // Stops after six digits, enough for 0x10FFFF, so the value can't overflow. A seventh
        // digit then stands where the closing brace is expected and fails.
        while (m_pos < m_text.size() && hex_value(m_text[m_pos]) >= 0 && digits < 6) {
            value = value * 16 + static_cast<std::uint32_t>(hex_value(m_text[m_pos++]));
            ++digits;
        }
        if (digits == 0 || m_pos >= m_text.size() || m_text[m_pos] != '}' || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
            fail("invalid escape");
        ++m_pos;
        return static_cast<char32_t>(value);
    }
    default:
        fail("invalid escape");
    }
}

std::string Reader::text() {
    skip_white_space();
    if (m_pos >= m_text.size() || m_text[m_pos] != '"')
        fail("expected a text");
    ++m_pos;
    std::string out;
    for (;;) {
        if (m_pos >= m_text.size())
            fail("unterminated text");
        const char c = m_text[m_pos];
        if (c == '"') {
            ++m_pos;
            return out;
        }
        if (c == '\\') {
            ++m_pos;
            append_code_point(out, read_escape());
            continue;
        }
        // Copying byte by byte is enough, because the bytes of a quote or backslash don't occur
        // inside a longer UTF-8 sequence. Line breaks are taken as they are.
        out += c;
        ++m_pos;
    }
}

// Takes an optional sign and the digits after it. The result may be empty or a lone sign, which
// int64 has to refuse.
std::string_view Reader::number_token() {
    skip_white_space();
    const std::size_t start = m_pos;
    if (m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+'))
        ++m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
        ++m_pos;
    return m_text.substr(start, m_pos - start);
}

std::int64_t Reader::int64() {
    const std::size_t start = m_pos;
    std::string_view token = number_token();
    const bool negative = token.starts_with('-');
    if (!token.empty() && (token[0] == '-' || token[0] == '+'))
        token.remove_prefix(1);
    // Looks at the character behind the digits, so that 1.5, 0x10 and 1_000 are refused as a whole
    // and not read as 1, 0 and 1.
    if (token.empty() || is_identifier_char(m_pos < m_text.size() ? m_text[m_pos] : ' ') ||
        (m_pos < m_text.size() && m_text[m_pos] == '.')) {
        // Goes back so that the error names the place where the number was expected and not the
        // one behind its digits.
        m_pos = start;
        fail("expected an integer");
    }
    // Accumulate as a negative number, which reaches the signed minimum.
    std::int64_t value = 0;
    for (char c : token) {
        // For 42 the value goes from 0 to -4 to -42 and changes sign at the end. The overflow
        // checks stop before a wrapped value could be used.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, c - '0', &value)) {
            m_pos = start;
            fail("integer out of range");
        }
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign is out
    // of range, while the same digits with one are valid.
    if (value == std::numeric_limits<std::int64_t>::min()) {
        m_pos = start;
        fail("integer out of range");
    }
    return -value;
}

// Reads through int64, which is wide enough to hold values beyond the range, and then narrows. -1
// and 4294967296 fail; 4294967295 is the largest that passes.
std::uint32_t Reader::uint32() {
    const std::size_t start = m_pos;
    const std::int64_t value = int64();
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
        m_pos = start;
        fail("integer out of range");
    }
    return static_cast<std::uint32_t>(value);
}

bool Reader::boolean() {
    std::optional<std::string_view> name = peek_identifier();
    // The whole identifier is compared, so "trueish" is no boolean. It is consumed only on a
    // match, which leaves the error at the start of the wrong word.
    if (name == "true" || name == "false") {
        m_pos += name->size();
        return *name == "true";
    }
    fail("expected a boolean");
}

// Called after the opening bracket. Checking for the closing one first allows an empty sequence
// and a comma after the last item.
void Reader::skip_sequence(char close, int depth, bool named_items) {
    for (;;) {
        if (accept(close))
            return;
        if (named_items) {
            // A field "name: value" or a plain value, as in tuples and records.
            const std::size_t start = m_pos;
            if (peek_identifier()) {
                identifier();
                // Only a colon shows that the identifier was a field name. In "(a:1,Some(2))" the
                // a is taken as a name, while Some has no colon, so the position goes back and
                // skip_value reads it as a value.
                if (!accept(':'))
                    m_pos = start;
            }
        }
        skip_value(depth + 1);
        // Braces hold a map, so the value just skipped was the key, and a colon and the entry's
        // value must follow.
        if (close == '}') {
            expect(':');
            skip_value(depth + 1);
        }
        if (!accept(',')) {
            expect(close);
            return;
        }
    }
}

// Passes over one value of any shape without storing it. The depth grows by one for each nested
// sequence, and the limit keeps deeply nested text from exhausting the stack through recursion.
void Reader::skip_value(int depth) {
    if (depth > kNestingLimit)
        fail("exceeded the nesting limit");
    skip_white_space();
    if (m_pos >= m_text.size())
        fail("unexpected end of text");
    const char c = m_text[m_pos];
    if (c == '"') {
        text();
        return;
    }
    if (c == '\'') {
        ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '\\') {
            ++m_pos;
            read_escape();
        } else {
            char32_t cp = 0;
            const std::size_t length = text::decode_at(m_text, m_pos, cp);
            // Two quotes with nothing between them aren't a character literal.
            if (length == 0 || cp == U'\'')
                fail("invalid character literal");
            m_pos += length;
        }
        if (m_pos >= m_text.size() || m_text[m_pos] != '\'')
            fail("invalid character literal");
        ++m_pos;
        return;
    }
    if (c == '(' || c == '[' || c == '{') {
        ++m_pos;
        // Only parentheses may hold named fields, hence the flag. Lists and maps treat an
        // identifier as the start of a value.
        skip_sequence(c == '(' ? ')' : c == '[' ? ']' : '}', depth, c == '(');
        return;
    }
    if (is_identifier_start(c)) {
        identifier();
        // Covers a bare name such as None as well as one with contents, such as Some(1) or a named
        // record.
        if (accept('('))
            skip_sequence(')', depth, true);
        return;
    }
    if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
        // Any number: digits, a fraction, an exponent, a radix prefix or separators.
        ++m_pos;
        while (m_pos < m_text.size()) {
            const char d = m_text[m_pos];
            // A sign belongs to the number only straight after an e, as in 1.5e-3; elsewhere it
            // ends the number. The characters are merely passed over and their value isn't worked
            // out.
            const bool exponent_sign =
                (d == '-' || d == '+') && (m_text[m_pos - 1] == 'e' || m_text[m_pos - 1] == 'E');
            if (!is_identifier_char(d) && d != '.' && !exponent_sign)
                break;
            ++m_pos;
        }
        return;
    }
    fail("unexpected character");
}

// Reads a text that consists of a single map from text to text. As with the maps in the settings,
// a comma may follow the last entry and a repeated key keeps its last value.
std::expected<std::map<std::string, std::string>, std::string> decode_text_map(std::string_view text) {
    try {
        // The reader is created inside the try block, so text that isn't valid UTF-8 also comes
        // back as an error and not as an exception.
        Reader reader(text);
        std::map<std::string, std::string> map;
        reader.expect('{');
        while (!reader.accept('}')) {
            std::string key = reader.text();
            reader.expect(':');
            map.insert_or_assign(std::move(key), reader.text());
            if (!reader.accept(',')) {
                reader.expect('}');
                break;
            }
        }
        reader.expect_end();
        return map;
    } catch (const ReadError& error) {
        return std::unexpected(error.what());
    }
}

}  // namespace marovela::notation
