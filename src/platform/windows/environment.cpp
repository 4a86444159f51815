// The environment on Windows: UTF-16 text, accepted when it converts to UTF-8.
#include "platform/environment.hpp"

#include <windows.h>

#include <vector>

namespace marovela::platform {

std::optional<std::string> environment_variable(std::string_view name) {
    const int name_length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(),
                                                static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide_name(static_cast<std::size_t>(name_length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide_name.data(), name_length);
    const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::vector<wchar_t> value(size);
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    if (length >= size)
        return std::nullopt;
    if (length == 0)
        return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value.data(), static_cast<int>(length),
                                          nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::nullopt;  // an unpaired surrogate
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(length), text.data(), bytes, nullptr, nullptr);
    return text;
}

}  // namespace marovela::platform
