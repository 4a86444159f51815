// Which entry names of an archive hold a NUL byte, read from the central directory
// itself: the ZIP reader hands such names out with a blank in place of the NUL, so
// the rule against them needs the stored bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

struct zip_source;

namespace marovela {

// One flag per central-directory entry, in directory order: true when the stored
// name holds a NUL byte. `source` is the archive's seekable source; it is opened
// and closed again around the scan. Fails with a short description when no
// central directory of `expected_entries` entries can be found.
std::expected<std::vector<bool>, std::string> scan_names_with_nul(zip_source* source,
                                                                   std::uint64_t expected_entries);

}  // namespace marovela
