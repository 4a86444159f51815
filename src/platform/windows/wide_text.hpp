// Strict conversions between UTF-8 and the UTF-16 of Windows calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marovela::platform::windows {

// None when the bytes are not well-formed UTF-8.
std::optional<std::wstring> to_wide(std::string_view utf8);

// None when the text holds an unpaired surrogate.
std::optional<std::string> to_utf8(std::wstring_view wide);

// Unpaired surrogates become U+FFFD; for messages only.
std::string to_utf8_lossy(std::wstring_view wide);

}  // namespace marovela::platform::windows
