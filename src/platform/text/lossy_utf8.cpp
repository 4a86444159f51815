// Turning bytes that should be UTF-8 into valid UTF-8.
#include "platform/text/lossy_utf8.hpp"

#include "platform/text/unicode.hpp"

namespace marovela::text {
namespace {

struct ByteRange {
    unsigned char low;
    unsigned char high;
};

constexpr ByteRange kContinuation{0x80, 0xBF};

// How many bytes at `pos` form the longest start of a well-formed sequence
// (Unicode's table of well-formed UTF-8 byte sequences), and whether that start
// is a whole sequence. The second byte's range depends on the lead byte; it
// keeps out overlong forms, surrogates and code points above U+10FFFF.
struct Prefix {
    std::size_t length = 0;
    bool whole = false;
};

Prefix well_formed_prefix(std::string_view bytes, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80)
        return {1, true};
    std::size_t needed = 0;
    ByteRange second = kContinuation;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0)
            second = {0xA0, 0xBF};
        else if (lead == 0xED)
            second = {0x80, 0x9F};
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0)
            second = {0x90, 0xBF};
        else if (lead == 0xF4)
            second = {0x80, 0x8F};
    } else {
        return {1, false};  // a continuation byte, C0, C1 or F5 to FF: never a lead
    }
    std::size_t length = 1;
    for (std::size_t i = 0; i < needed; ++i) {
        const ByteRange range = i == 0 ? second : kContinuation;
        if (pos + length >= bytes.size())
            return {length, false};
        const auto next = static_cast<unsigned char>(bytes[pos + length]);
        if (next < range.low || next > range.high)
            return {length, false};
        ++length;
    }
    return {length, true};
}

}  // namespace

std::string replace_invalid_utf8(std::string_view bytes) {
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Prefix prefix = well_formed_prefix(bytes, pos);
        if (prefix.whole)
            out.append(bytes, pos, prefix.length);
        else
            out += "\xEF\xBF\xBD";
        pos += prefix.length;
    }
    return out;
}

}  // namespace marovela::text
