// Bank lists for tests.
#include "support/bank_lists.hpp"

#include <cstdint>

namespace marovela::testing {

std::string encode_base64(std::string_view bytes) {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes; absent bytes count as zero. "M"
        // (77) gives indexes 19 and 16, then padding: "TQ==". The unsigned cast keeps bytes from
        // 0x80 up from spreading their sign bit.
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
    }
    return text;
}

std::string bank_envelope(std::string_view payload, std::string_view signature) {
    // Base64 needs no JSON escaping; the signature goes in verbatim, so it must hold no quote or
    // backslash.
    return R"({"payload":")" + encode_base64(payload) + R"(","signature":")" + std::string(signature) + R"("})";
}

}  // namespace marovela::testing
