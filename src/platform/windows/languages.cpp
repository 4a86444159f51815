// Preferred UI languages from GetUserPreferredUILanguages.
#include "platform/languages.hpp"

#include "platform/windows/wide_text.hpp"

#include <windows.h>

namespace marovela::platform {

std::vector<std::string> preferred_ui_languages() {
    ULONG count = 0;
    ULONG chars = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &chars) || chars == 0) return {};
    std::wstring buffer(chars, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &chars)) return {};
    // A list of NUL-terminated names ending with an empty one.
    std::vector<std::string> names;
    const wchar_t* at = buffer.c_str();
    const wchar_t* end = buffer.c_str() + buffer.size();
    while (at < end && *at != L'\0') {
        const std::size_t length = wcsnlen(at, static_cast<std::size_t>(end - at));
        // A name that is not valid Unicode can't match a language and is skipped.
        if (std::optional<std::string> name = windows::to_utf8(std::wstring_view(at, length))) {
            names.push_back(std::move(*name));
        }
        at += length + 1;
    }
    return names;
}

}  // namespace marovela::platform
