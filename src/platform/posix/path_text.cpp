// Paths are bytes on Linux; the launcher reads them as UTF-8.
#include "platform/path_text.hpp"

#include "platform/text/lossy_utf8.hpp"
#include "platform/text/unicode.hpp"

namespace marovela::platform {

std::optional<std::string> path_to_utf8(const std::filesystem::path& path) {
    if (!text::is_valid_utf8(path.native()))
        return std::nullopt;
    return path.native();
}

std::string path_display(const std::filesystem::path& path) {
    return text::replace_invalid_utf8(path.native());
}

std::optional<std::filesystem::path> path_from_utf8(std::string_view text) {
    if (!text::is_valid_utf8(text))
        return std::nullopt;
    return std::filesystem::path(std::string(text));
}

}  // namespace marovela::platform
