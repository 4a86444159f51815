// Standard base64 decoding with optional padding.
#include "platform/text/base64.hpp"

#include <array>
#include <cstdint>

namespace marovela::text {
namespace {

// Decodes base64 through a 256-entry table built at compile time: each character yields six bits,
// four characters fill a 24-bit group, and a full group yields three bytes. The marker can't
// collide with a real value, since those end at 63.
constexpr std::uint8_t kNotInAlphabet = 0xff;

constexpr std::array<std::uint8_t, 256> make_values() {
    std::array<std::uint8_t, 256> values{};
    values.fill(kNotInAlphabet);
    for (int i = 0; i < 26; ++i) {
        values['A' + i] = static_cast<std::uint8_t>(i);
        values['a' + i] = static_cast<std::uint8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        values['0' + i] = static_cast<std::uint8_t>(52 + i);
    values['+'] = 62;
    values['/'] = 63;
    return values;
}

constexpr std::array<std::uint8_t, 256> kValues = make_values();

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
    while (text.ends_with('='))
        text.remove_suffix(1);
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        // The cast keeps bytes above 0x7f from becoming negative indexes where char is signed.
        const std::uint8_t value = kValues[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet)
            return std::nullopt;
        bits = (bits << 6) | value;
        if (++count == 4) {
            bytes.push_back(static_cast<char>((bits >> 16) & 0xff));
            bytes.push_back(static_cast<char>((bits >> 8) & 0xff));
            bytes.push_back(static_cast<char>(bits & 0xff));
            bits = 0;
            count = 0;
        }
    }
    // Leftover bits of a short final group are ignored, whatever their value.
    if (count == 3) {
        // Three characters hold 18 bits; the shifts take the upper 16 and drop the last two.
        bytes.push_back(static_cast<char>((bits >> 10) & 0xff));
        bytes.push_back(static_cast<char>((bits >> 2) & 0xff));
    } else if (count == 2) {
        // Two characters hold 12 bits: "TQ" gives 19 and 16, so bits is 1232, and 1232 >> 4 is 77,
        // the letter M.
        bytes.push_back(static_cast<char>((bits >> 4) & 0xff));
    }
    return bytes;
}

}  // namespace marovela::text
