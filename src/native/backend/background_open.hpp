// Opening a web address or folder with Explorer from a short-lived thread of its
// own, so that the caller (the window's pass, the tray menu) never waits for the
// start; when the first target can't be started, the fallback target is.
#pragma once

#include "native/backend/open_reveal.hpp"

#include <string>

namespace marovela {

// Copies both texts and the starter, starts an unnamed detached thread and
// returns at once. The thread starts Explorer with `primary`; when that start
// fails it logs "couldn't open {}; falling back to {}" at warn level and starts
// Explorer with `fallback`, whose outcome nobody looks at. When the system
// refuses the thread, a warning says so and nothing opens. Any thread.
void open_in_background(std::string primary, std::string fallback, ChildStarter starter);

// The same with this system's Explorer.
void open_in_background(std::string primary, std::string fallback);

}  // namespace marovela
