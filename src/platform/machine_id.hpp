// The identifier that the operating system keeps for this installation: the
// machine GUID of Windows, the machine id of Linux. Any thread may call it.
#pragma once

#include <optional>
#include <string>

namespace marovela::platform {

// The identifier's text as the system stores it (not trimmed), or none when it
// can't be read.
std::optional<std::string> machine_id();

}  // namespace marovela::platform
