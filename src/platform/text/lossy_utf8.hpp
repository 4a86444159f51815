// Turning bytes that should be UTF-8 into valid UTF-8 for display and logs.
#pragma once

#include <string>
#include <string_view>

namespace marovela::text {

// The bytes with every ill-formed sequence replaced by U+FFFD: one for each
// maximal subpart, that is for the longest start of a well-formed sequence
// (a truncated sequence gives one) or else for a single byte, as the Unicode
// standard recommends and common decoders do. Any thread.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace marovela::text
