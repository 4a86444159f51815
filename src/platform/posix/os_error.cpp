// The system's wording of errno values.
#include "platform/os_error.hpp"

#include <cerrno>
#include <cstring>

namespace marovela::platform {

// Turns error numbers into the system's wording with the number added, as in "No such file or
// directory (os error 2)".
std::string os_error_text(std::uint32_t code) {
    return std::generic_category().message(static_cast<int>(code)) + " (os error " + std::to_string(code) + ")";
}

std::string last_os_error_text() {
    return os_error_text(static_cast<std::uint32_t>(errno));
}

std::string error_code_text(const std::error_code& error) {
    // On POSIX both categories hold errno values; other categories number their errors
    // differently.
    if (error.category() == std::system_category() || error.category() == std::generic_category())
        return os_error_text(static_cast<std::uint32_t>(error.value()));
    return error.message();
}

}  // namespace marovela::platform
