// File-system paths as UTF-8 text: for files that store paths and for messages.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marovela::platform {

// The path as UTF-8, or none when it is not valid Unicode (invalid bytes on Linux,
// an unpaired surrogate on Windows).
std::optional<std::string> path_to_utf8(const std::filesystem::path& path);

// The path as UTF-8 for a message; what is not valid Unicode becomes U+FFFD.
std::string path_display(const std::filesystem::path& path);

// A path from UTF-8 text, or none when the text is not valid UTF-8.
std::optional<std::filesystem::path> path_from_utf8(std::string_view text);

}  // namespace marovela::platform
