// The portable half of SHA-256: hexadecimal output and the one-call helper.
#include "platform/sha256.hpp"

namespace marovela::platform {

// Turns a digest into text and hashes a whole buffer in one call, handing a hashing failure on as
// the error in place of the text.
std::string to_hex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (std::uint8_t byte : digest) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0f]);
    }
    return text;
}

std::expected<std::string, std::string> sha256_hex(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    auto digest = hash.finish();
    // update() returns nothing, so a failure while feeding shows only here.
    if (!digest)
        return std::unexpected(digest.error());
    return to_hex(*digest);
}

}  // namespace marovela::platform
