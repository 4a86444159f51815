// Names the calling thread for debuggers and system tools.
#pragma once

#include <string_view>

namespace marovela::platform {

// Gives the calling thread a name. Best effort: a system without thread names, or
// a name it refuses, leaves the thread unnamed. Any thread may call it.
void name_current_thread(std::string_view name);

}  // namespace marovela::platform
