// Decoding of the standard base64 alphabet (RFC 4648, "+" and "/") as the
// launcher's signed documents use it: padding optional, nothing else tolerated.
// Pure; any thread may call it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marovela::text {

// The bytes that `text` encodes, or none. Every "=" at the end is dropped first,
// however many there are; what remains may hold only A-Z, a-z, 0-9, "+" and "/"
// (white space and line ends included, anything else gives none). A final group
// of three or two characters gives two or one byte, whatever its leftover bits; a
// final single character gives nothing and is ignored.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace marovela::text
