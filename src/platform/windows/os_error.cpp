// The system's wording of Win32 error codes.
#include "platform/os_error.hpp"

#include "platform/windows/wide_text.hpp"

#include <windows.h>

namespace marovela::platform {

std::string os_error_text(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    // The system allocates the text and stores its address in buffer, hence the cast and the
    // LocalFree. Placeholders such as %1 stay as they are, since no arguments are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) {
        text = windows::to_utf8_lossy(std::wstring_view(buffer, length));
        LocalFree(buffer);
    }
    // System messages end in a line break, which would split the text from the code added below.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        text = "unknown error";
    return text + " (os error " + std::to_string(code) + ")";
}

// Call this straight after the failure, as another system call can replace the thread's last
// error.
std::string last_os_error_text() {
    return os_error_text(GetLastError());
}

std::string error_code_text(const std::error_code& error) {
    if (error.category() == std::system_category())
        return os_error_text(static_cast<std::uint32_t>(error.value()));
    return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

}  // namespace marovela::platform
