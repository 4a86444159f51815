// The system's own wording of an OS error code, for the parentheses of error sentences.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace marovela::platform {

// The system's description of an error code (errno on Linux, a Win32 error code on
// Windows) followed by "(os error N)", e.g. "Access is denied. (os error 5)".
std::string os_error_text(std::uint32_t code);

// The same for the calling thread's last error (errno, GetLastError()).
std::string last_os_error_text();

// The text of an error code from the standard library: system errors through
// os_error_text, others by their category's message.
std::string error_code_text(const std::error_code& error);

}  // namespace marovela::platform
