// Unicode text helpers over UTF-8 strings, resting on utf8proc's character data.
#include "platform/text/unicode.hpp"

#include <utf8proc.h>

namespace marovela::text {

// Validates, trims, lower-cases and cuts UTF-8 text, and encodes single code points. Loops that
// read characters go through decode_at, whose 0 means ill-formed bytes or the end of the text; a
// caller must handle it before advancing, or its position would never move. to_lower writes its
// mapped characters with append_utf8 and asks is_final_sigma about the neighbours of a capital
// sigma.
void append_utf8(std::string& out, char32_t code_point) {
    utf8proc_uint8_t buffer[4];
    const utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code_point), buffer);
    // utf8proc returns a length of 0 for a value above U+10FFFF, which makes this an append of
    // nothing.
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

namespace {

utf8proc_category_t category_of(char32_t cp) {
    return static_cast<utf8proc_category_t>(utf8proc_category(static_cast<utf8proc_int32_t>(cp)));
}

// Cased: general categories Lu, Ll and Lt, plus the Other_Lowercase and
// Other_Uppercase letters that the final-sigma rule meets in practice.
bool is_cased(char32_t cp) {
    switch (category_of(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
        return true;
    default:
        break;
    }
    // These characters count as cased although their general category is none of the three above;
    // U+2160, a Roman numeral, is a letter number.
    return cp == 0x00AA || cp == 0x00BA || (cp >= 0x02B0 && cp <= 0x02B8) || (cp >= 0x02C0 && cp <= 0x02C1) ||
           (cp >= 0x02E0 && cp <= 0x02E4) || cp == 0x0345 || cp == 0x037A || (cp >= 0x2160 && cp <= 0x217F) ||
           (cp >= 0x24B6 && cp <= 0x24E9);
}

// Case_Ignorable: marks, format characters, modifier letters and symbols, and the
// word-internal punctuation of Word_Break MidLetter, MidNumLet and Single_Quote.
bool is_case_ignorable(char32_t cp) {
    switch (category_of(cp)) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_SK:
        return true;
    default:
        break;
    }
    switch (cp) {
    case 0x0027: case 0x002E: case 0x003A: case 0x00B7: case 0x0387: case 0x05F4:
    case 0x2018: case 0x2019: case 0x2024: case 0x2027: case 0xFE13: case 0xFE52:
    case 0xFE55: case 0xFF07: case 0xFF0E: case 0xFF1A:
        return true;
    default:
        return false;
    }
}

// A capital sigma at `pos` (of `len` bytes) ends a word when a cased letter comes
// before it and none follows, case-ignorable characters skipped on both sides.
bool is_final_sigma(std::string_view text, std::size_t pos, std::size_t len) {
    bool cased_before = false;
    // Walks backwards to the nearest character that isn't case-ignorable; that one alone decides.
    // With none before the sigma, cased_before stays false, so a lone sigma is not final.
    for (std::size_t i = pos; i > 0;) {
        std::size_t start = i - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        char32_t cp = 0;
        if (decode_at(text, start, cp) == 0)
            break;
        i = start;
        // Tested before is_cased because some characters are both: U+02B0 is a modifier letter and
        // also in the cased list, and must be skipped here.
        if (is_case_ignorable(cp))
            continue;
        cased_before = is_cased(cp);
        break;
    }
    if (!cased_before)
        return false;
    for (std::size_t i = pos + len; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = decode_at(text, i, cp);
        // Ill-formed bytes end the search like the end of the text: no cased letter follows, so
        // the sigma is final.
        if (n == 0)
            break;
        i += n;
        if (is_case_ignorable(cp))
            continue;
        return !is_cased(cp);
    }
    return true;
}

}  // namespace

std::size_t decode_at(std::string_view text, std::size_t pos, char32_t& code_point) {
    if (pos >= text.size())
        return 0;
    utf8proc_int32_t cp = 0;
    // The remaining length is passed along so that a character cut off at the end of the text is
    // reported as an error instead of being read past the end.
    const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                                                static_cast<utf8proc_ssize_t>(text.size() - pos), &cp);
    if (n <= 0 || cp < 0)
        return 0;
    code_point = static_cast<char32_t>(cp);
    return static_cast<std::size_t>(n);
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const std::size_t n = decode_at(bytes, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

bool contains_white_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = decode_at(text, i, cp);
        if (n == 0) {
            // Moves on by a single byte, so a well-formed character right after the bad byte is
            // still found.
            ++i;
            continue;
        }
        if (is_white_space(cp))
            return true;
        i += n;
    }
    return false;
}

// The result is a view into the caller's text and lives no longer than that text. Ill-formed bytes
// at either end stop the trimming there; a text of white space alone gives an empty view.
std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t cp = 0;
        const std::size_t n = decode_at(text, begin, cp);
        if (n == 0 || !is_white_space(cp))
            break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last character,
        // but never into the part already trimmed at the front.
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        char32_t cp = 0;
        // The decoded length must cover every byte stepped over. For a space followed by a stray
        // 0x80, start lands on the space, but decode_at returns 1 while end - start is 2, so both
        // bytes stay.
        if (decode_at(text, start, cp) != end - start || !is_white_space(cp))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string to_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = decode_at(text, i, cp);
        if (n == 0) {
            out.push_back(text[i]);
            ++i;
            continue;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp));
        } else if (cp == 0x0130) {
            // The one unconditional full mapping to two characters: i and a combining dot.
            append_utf8(out, U'i');
            append_utf8(out, 0x0307);
        } else if (cp == 0x03A3) {
            // Looks at the input, not at the output built so far, because i and n are positions in
            // the input.
            append_utf8(out, is_final_sigma(text, i, n) ? 0x03C2 : 0x03C3);
        } else {
            // A one-to-one mapping of code points, though the UTF-8 length can change, so the
            // reserved size is only an estimate.
            append_utf8(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp))));
        }
        i += n;
    }
    return out;
}

std::size_t boundary_at_or_before(std::string_view text, std::size_t limit) {
    if (limit >= text.size())
        return text.size();
    std::size_t end = limit;
    // Backs up while the first byte after the cut is a continuation byte. For "é" (C3 A9) and a
    // limit of 1, text[1] is A9, so the result is 0.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

}  // namespace marovela::text
