// The calling thread's stack as text, for reports of internal failures.
#pragma once

#include <string>

namespace marovela::platform {

// One frame a line, innermost first, without a final line break; empty when the
// system gives no frames. Any thread may call it.
std::string capture_backtrace();

}  // namespace marovela::platform
