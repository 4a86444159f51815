// Lossy decoding of little-endian UTF-16.
#include "platform/text/utf16.hpp"

#include <cstdint>

namespace marovela::text {
namespace {

// Decodes UTF-16LE to UTF-8 in one pass: units are assembled from byte pairs, surrogate pairs are
// joined, and each resulting code point is encoded by hand. unit_at checks no bounds, so its index
// must stay below half the byte count.
std::uint32_t unit_at(std::string_view bytes, std::size_t index) {
    return static_cast<unsigned char>(bytes[index * 2]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index * 2 + 1])) << 8);
}

// Surrogates must be replaced before the call; this would encode them as three bytes like any
// other value.
void append_code_point_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    }
}

}  // namespace

std::string utf16le_to_utf8_lossy(std::string_view bytes) {
    const std::size_t units = bytes.size() / 2;
    std::string text;
    text.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t unit = unit_at(bytes, i);
        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < units) {
            const std::uint32_t low = unit_at(bytes, i + 1);
            if (low >= 0xdc00 && low <= 0xdfff) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                append_code_point_utf8(text, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
                ++i;
                continue;
            }
        }
        // Only the unpaired unit is replaced; the next is decoded by itself, so D800 0041 gives
        // U+FFFD and then A.
        append_code_point_utf8(text, unit >= 0xd800 && unit <= 0xdfff ? 0xfffd : unit);
    }
    return text;
}

}  // namespace marovela::text
