// The rules a portable ZIP's entry names must pass before anything is written for
// them: the safe relative path of a name, the test for names that could reach
// another place (drives, streams, links, device names), and the key under which
// two names count as the same file. Pure functions; any thread may call them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

inline constexpr std::uint64_t kMaxZipEntries = 200000;
inline constexpr std::uint64_t kMaxZipUnpackedTotal = 4294967296;  // 4 GiB, inclusive

inline constexpr std::string_view kZipUnsafePath = "The portable ZIP contains an unsafe path.";
inline constexpr std::string_view kZipUnsafePathOrLink = "The portable ZIP contains an unsafe path or link.";

// An entry's path below the destination, one name per component.
using EntryPath = std::vector<std::string>;

// The name split at "/" and "\" and walked in order: a normal component is
// appended, "." is skipped, ".." takes the last component back (and gives none
// when there is nothing to take back), and a leading drive or root is skipped.
// None also for a name that holds a NUL character. The result may be empty.
std::optional<EntryPath> entry_relative_path(std::string_view name);

// The Unix mode recorded in an entry's external attributes (their upper 16 bits),
// or none when those bits are all zero.
std::optional<std::uint32_t> unix_mode_of(std::uint32_t external_attributes);

// True when the entry may be written: every component of its path is an ordinary
// name (no drive, no Windows device name such as CON or lpt1.txt, no trailing dot
// or blank), the stored name holds no ':' or '\', and its mode is not a link.
bool is_safe_entry(const EntryPath& path, std::string_view name, std::optional<std::uint32_t> unix_mode);

// The path with "\" between its components, for keys, listings and messages.
std::string entry_path_text(const EntryPath& path);

// The key under which two entries count as the same file: the path text in
// Unicode lower case.
std::string entry_key(const EntryPath& path);

// The path as a relative file-system path, one component per name.
std::filesystem::path to_relative_path(const EntryPath& path);

}  // namespace marovela
