// Preferred UI languages from GetUserPreferredUILanguages.
#include "platform/languages.hpp"

#include <windows.h>

namespace marovela::platform {
namespace {

std::string narrow(const wchar_t* wide, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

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
        const int length = static_cast<int>(wcsnlen(at, static_cast<std::size_t>(end - at)));
        names.push_back(narrow(at, length));
        at += length + 1;
    }
    return names;
}

}  // namespace marovela::platform
