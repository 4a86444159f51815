// The launcher's own version for the self-update decisions: the built-in one, or
// the one that MAROVELA_LAUNCHER_PRETEND_VERSION pretends (for trying an update).
// The single-instance handshake always uses the built-in version.
#pragma once

#include "native/model/version.hpp"

#include <string_view>

namespace marovela {

inline constexpr std::string_view kPretendVersionVariable = "MAROVELA_LAUNCHER_PRETEND_VERSION";

// The version this program was built as ("0.7.5").
std::string_view built_in_launcher_version_text();

// The pretended version when the variable is set, is valid Unicode and reads as a
// version; otherwise the built-in one. Reads the environment on every call; any
// thread.
Version running_launcher_version();

}  // namespace marovela
