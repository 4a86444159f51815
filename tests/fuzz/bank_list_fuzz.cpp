// libFuzzer target for the bank-list reader: any bytes must give one of its two
// sentences or entries that are safe to turn into places below the bank folder,
// never a crash. The input is read as a whole list and, base64-encoded, as the
// payload of an envelope, so the fuzzer reaches the payload rules directly.
#include "fuzz_check.hpp"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "native/banks/bank_list.hpp"
#include "platform/text/ascii.hpp"
#include "platform/text/base64.hpp"
#include "platform/text/unicode.hpp"

namespace {

using namespace marovela;

// Works in groups of three bytes, each giving four characters. A last group of one or two bytes is
// filled with zero bits and padded with "=", so the length is a multiple of four. One byte 0x41
// gives the group 0x410000, whose top two six-bit values are both 16, hence "QQ==".
std::string encode_base64(std::string_view bytes) {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The step through unsigned char matters where char is signed: a byte from 0x80 up would
        // otherwise widen to a negative value and set bits above its own eight.
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
    }
    return text;
}

void check_result(const std::expected<std::vector<ManifestEntry>, std::string>& result) {
    if (!result) {
        FUZZ_CHECK(result.error() == "the list of sound banks can't be read" ||
                   result.error() == "the list of sound banks is for another app or version");
        return;
    }
    std::set<std::string> folded;
    for (const ManifestEntry& entry : *result) {
        FUZZ_CHECK(entry.path.starts_with(kBankPathPrefix));
        FUZZ_CHECK(is_safe_bank_path(entry.path));
        FUZZ_CHECK(text::is_valid_utf8(entry.path));
        // Walks the components between slashes. At the last one end is npos, and substr clamps the
        // huge count to the rest of the path. A leading, doubled or trailing slash shows up as an
        // empty component, as the second half of "a/" does.
        for (std::size_t start = 0;;) {
            const std::size_t end = entry.path.find('/', start);
            const std::string_view component = std::string_view(entry.path).substr(start, end - start);
            FUZZ_CHECK(!component.empty() && component != "." && component != "..");
            // Compared without regard to ASCII case, and for folders as well as the file itself.
            FUZZ_CHECK(!text::equals_ignoring_ascii_case(component, kBankRecordName));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        FUZZ_CHECK(entry.size >= 1 && entry.size <= kMaxBankFileBytes);
        FUZZ_CHECK(entry.sha256.size() == 64);
        for (char c : entry.sha256)
            FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        // Two paths that differ only in case, such as "A.bin" and "a.bin", count as duplicates,
        // because they would be one file on a case-insensitive file system.
        FUZZ_CHECK(folded.insert(text::to_lower(entry.path)).second);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    check_result(read_bank_list(input, kPianoAppId, "1.5.0"));
    // Base64 text holds no quote or backslash, so it can stand in the JSON string without
    // escaping.
    const std::string envelope = R"({"payload":")" + encode_base64(input) + R"(","signature":"s"})";
    check_result(read_bank_list(envelope, kPianoAppId, "1.5.0"));

    // Decoding: the padding is optional, and what decodes re-encodes to the same text.
    if (const auto decoded = text::decode_base64(input)) {
        std::string_view stripped = input;
        while (stripped.ends_with('='))
            stripped.remove_suffix(1);
        // Four characters carry three bytes, and a rest of two or three carries one or two more.
        // "QUJDRA==" is stripped to six characters: 6 / 4 * 3 is 3, plus 2 - 1, makes 4 bytes.
        FUZZ_CHECK(decoded->size() == stripped.size() / 4 * 3 + (stripped.size() % 4 == 0 ? 0 : stripped.size() % 4 - 1));
        // Only whole groups are compared, since the encoder pads the others: "QQ" would come back
        // as "QQ==".
        if (stripped.size() % 4 == 0)
            FUZZ_CHECK(encode_base64(*decoded) == std::string(stripped));
    }
    if (is_safe_bank_path(input)) {
        FUZZ_CHECK(input.size() <= kMaxBankPathBytes);
        FUZZ_CHECK(!input.starts_with('/') && input.find("//") == std::string_view::npos && !input.ends_with('/'));
        FUZZ_CHECK(input.find_first_of(":\\") == std::string_view::npos);
    }
    return 0;
}
