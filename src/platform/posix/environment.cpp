// The environment on POSIX systems: bytes, accepted when they are valid UTF-8.
#include "platform/environment.hpp"

#include "platform/text/unicode.hpp"

#include <cstdlib>

namespace marovela::platform {

std::optional<std::string> environment_variable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr || !text::is_valid_utf8(value))
        return std::nullopt;
    return std::string(value);
}

}  // namespace marovela::platform
