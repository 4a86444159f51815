// Paths are UTF-16 on Windows; the launcher's files and messages hold UTF-8.
#include "platform/path_text.hpp"

#include "platform/windows/wide_text.hpp"

namespace marovela::platform {

std::optional<std::string> path_to_utf8(const std::filesystem::path& path) {
    return windows::to_utf8(path.native());
}

std::string path_display(const std::filesystem::path& path) {
    return windows::to_utf8_lossy(path.native());
}

std::optional<std::filesystem::path> path_from_utf8(std::string_view text) {
    std::optional<std::wstring> wide = windows::to_wide(text);
    if (!wide)
        return std::nullopt;
    return std::filesystem::path(std::move(*wide));
}

}  // namespace marovela::platform
