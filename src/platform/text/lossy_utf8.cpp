// Turning bytes that should be UTF-8 into valid UTF-8.
#include "platform/text/lossy_utf8.hpp"

#include "platform/text/unicode.hpp"

namespace marovela::text {

std::string replace_invalid_utf8(std::string_view bytes) {
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t code_point = 0;
        const std::size_t length = decode_at(bytes, pos, code_point);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++pos;
            continue;
        }
        out.append(bytes, pos, length);
        pos += length;
    }
    return out;
}

}  // namespace marovela::text
