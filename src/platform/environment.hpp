// Reading the process environment as UTF-8 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marovela::platform {

// The variable's value; none when it is unset or isn't valid Unicode.
std::optional<std::string> environment_variable(std::string_view name);

}  // namespace marovela::platform
