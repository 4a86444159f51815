// Linux has none of the Windows system tools.
#include "platform/system_tools.hpp"

namespace marovela::platform {

SystemTools system_tools() { return {}; }

}  // namespace marovela::platform
