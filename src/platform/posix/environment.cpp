// The process environment through getenv.
#include "platform/environment.hpp"

#include "platform/text/unicode.hpp"

#include <cstdlib>

namespace marovela::platform {

// Reads, sets and removes variables of this process: an unset variable and a value that isn't
// valid UTF-8 both read as nullopt, and setting nullopt removes the variable.
std::optional<std::string> environment_variable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr || !text::is_valid_utf8(value))
        return std::nullopt;
    return std::string(value);
}

void set_environment_variable(std::string_view name, const std::optional<std::string>& value) {
    // A string_view need not end in a zero byte, which setenv and unsetenv rely on.
    const std::string key(name);
    if (value)
        ::setenv(key.c_str(), value->c_str(), 1);
    else
        ::unsetenv(key.c_str());
}

}  // namespace marovela::platform
