// The note "self-update.txt" in the data folder: the tag of the last launcher
// release whose update got past the gate, and when. It keeps the same release
// from being offered again for a day after an attempt. Any thread.
#pragma once

#include "native/model/data_dirs.hpp"
#include "native/model/release.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace marovela {

inline constexpr std::int64_t kSelfUpdateRetrySeconds = 86400;

std::filesystem::path self_update_note_path(const DataDirs& dirs);

// True when the note's first line is the release's tag byte for byte and its
// second line, a decimal integer, lies 0 to 86399 seconds before `now`. Lines may
// end in "\r\n". False for anything else, a missing or unreadable note included.
bool self_update_recently_tried(const DataDirs& dirs, const Release& release, std::int64_t now);

// The note's text: the tag, "\n", the time (0 before 1970), "\n".
std::string self_update_note_text(std::string_view tag, std::int64_t now);

// Writes the note atomically; the error is write_atomically's sentence.
std::expected<void, std::string> record_self_update(const DataDirs& dirs, std::string_view tag, std::int64_t now);

}  // namespace marovela
