// Unicode text helpers over UTF-8 strings: validation, the White_Space property,
// trimming, whole-string lower-casing, cutting at a character boundary and encoding.
// All functions are pure and may be called from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marovela::text {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The Unicode White_Space property.
bool is_white_space(char32_t code_point);

// True when any character of the text has the White_Space property. Ill-formed
// bytes are not white space.
bool contains_white_space(std::string_view text);

// The text without White_Space characters at either end.
std::string_view trim_white_space(std::string_view text);

// Lower case by the Unicode full case mapping of whole strings, including the
// final-sigma rule. Ill-formed bytes are copied unchanged.
std::string to_lower(std::string_view text);

// The length of the longest prefix of at most `limit` bytes that ends on a
// character boundary.
std::size_t boundary_at_or_before(std::string_view text, std::size_t limit);

// Decodes the character starting at `pos`; returns its length in bytes, or 0 when
// the bytes there are not a well-formed character.
std::size_t decode_at(std::string_view text, std::size_t pos, char32_t& code_point);

// Appends the code point's UTF-8 bytes; nothing for a value above U+10FFFF.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace marovela::text
