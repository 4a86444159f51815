// Reading UTF-16LE bytes stored by Windows (registry values, version resources).
#pragma once

#include <string>
#include <string_view>

namespace marovela::text {

// The UTF-16LE code units in `bytes` as UTF-8; every unpaired surrogate becomes
// U+FFFD, NUL units are kept, and a last odd byte is ignored. Never fails.
std::string utf16le_to_utf8_lossy(std::string_view bytes);

}  // namespace marovela::text
