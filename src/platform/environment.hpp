// The process environment as UTF-8 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marovela::platform {

// The variable's value, or none when it is not set or its value is not valid
// Unicode. Any thread may call it.
std::optional<std::string> environment_variable(std::string_view name);

// Sets the variable, or removes it when the value is none. For start-up and tests:
// the environment is process-wide, so no other thread may read it meanwhile.
void set_environment_variable(std::string_view name, const std::optional<std::string>& value);

// The text with each "%NAME%" whose variable is set replaced by its value, as
// Windows expands a REG_EXPAND_SZ value: a name that is not set stays as written.
// Any thread may call it.
std::string expand_environment_variables(std::string_view text);

}  // namespace marovela::platform
