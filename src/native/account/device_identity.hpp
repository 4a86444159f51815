// How this computer describes itself to the shop with every sign-in: a name the
// user recognises in the shop's list of devices, and a stable identifier derived
// from the system's machine identifier. Both are computed anew for each attempt
// and never stored. Any thread.
#pragma once

#include <optional>
#include <string>

namespace marovela {

// The "COMPUTERNAME" environment variable when it is a plain host name; else none.
std::optional<std::string> computer_name();

// SHA-256 over the trimmed machine identifier followed by a fixed constant, as 64
// lower-case hexadecimal digits; none when the identifier is missing or blank.
std::optional<std::string> device_id_from_machine_id(const std::optional<std::string>& machine_id);

// This computer's identifier for the shop, or none when the system's machine
// identifier can't be read.
std::optional<std::string> compute_device_id();

}  // namespace marovela
