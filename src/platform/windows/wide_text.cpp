// Strict conversions between UTF-8 and the UTF-16 of Windows calls.
#include "platform/windows/wide_text.hpp"

#include <windows.h>

namespace marovela::platform::windows {
namespace {

// The flags decide strictness: WC_ERR_INVALID_CHARS makes the measuring call fail on an unpaired
// surrogate, while 0 lets the system substitute it.
std::optional<std::string> convert_to_utf8(std::wstring_view wide, DWORD flags) {
    // The system call rejects a length of zero, so without this an empty text would come back as
    // none.
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    // Measures only; the explicit length keeps a terminator out of the count, so L"é" gives 2.
    const int needed = WideCharToMultiByte(CP_UTF8, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, flags, wide.data(), size, out.data(), needed, nullptr, nullptr);
    return out;
}

}  // namespace

std::optional<std::wstring> to_wide(std::string_view utf8) {
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    // Without MB_ERR_INVALID_CHARS malformed bytes would be replaced and the call would succeed.
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (needed <= 0)
        return std::nullopt;
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, out.data(), needed);
    return out;
}

std::optional<std::string> to_utf8(std::wstring_view wide) {
    return convert_to_utf8(wide, WC_ERR_INVALID_CHARS);
}

std::string to_utf8_lossy(std::wstring_view wide) {
    // Any failure that remains yields an empty string.
    return convert_to_utf8(wide, 0).value_or(std::string());
}

}  // namespace marovela::platform::windows
