// A POSIX program keeps the terminal it was started from: nothing to attach.
#include "platform/console.hpp"

namespace marovela::platform {

void use_parent_console() {}

}  // namespace marovela::platform
