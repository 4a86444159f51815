// The user's preferred UI languages as the system reports them.
#pragma once

#include <string>
#include <vector>

namespace marovela::platform {

// Language names (de-DE, en_US.UTF-8, ...) in the system's order of preference;
// empty when the system can't say. Callable from any thread.
std::vector<std::string> preferred_ui_languages();

}  // namespace marovela::platform
