// The process environment through the wide Win32 calls.
#include "platform/environment.hpp"

#include "platform/windows/wide_text.hpp"

#include <windows.h>

namespace marovela::platform {

std::optional<std::string> environment_variable(std::string_view name) {
    const std::optional<std::wstring> key = windows::to_wide(name);
    if (!key)
        return std::nullopt;
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(key->c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return windows::to_utf8(value);
        }
        value.resize(length);
    }
}

void set_environment_variable(std::string_view name, const std::optional<std::string>& value) {
    const std::optional<std::wstring> key = windows::to_wide(name);
    if (!key)
        return;
    if (!value) {
        SetEnvironmentVariableW(key->c_str(), nullptr);
        return;
    }
    const std::optional<std::wstring> wide = windows::to_wide(*value);
    if (wide)
        SetEnvironmentVariableW(key->c_str(), wide->c_str());
}

}  // namespace marovela::platform
