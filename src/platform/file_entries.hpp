// What the install engines need to know about one directory entry before they
// write near it: its own attributes (without following a link), the final path the
// system reports for it, and deletes and copies that never walk through a link.
// The attributes use the Windows bit values on both systems; on Linux a symbolic
// link is reported as a reparse point whose tag is the symbolic-link tag.
// Any thread may call these; they share no state.
#pragma once

#include "platform/files.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace marovela::platform {

inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;
// Set in the tag of symbolic links, junctions and mount points.
inline constexpr std::uint32_t kReparseTagNameSurrogate = 0x20000000;

struct EntryAttributes {
    std::uint32_t attributes = 0;
    std::uint32_t reparse_tag = 0;  // meaningful only for a reparse point

    bool is_directory() const { return (attributes & kAttributeDirectory) != 0; }
    bool is_reparse_point() const { return (attributes & kAttributeReparsePoint) != 0; }
    // A link, junction or mount point: something that names another place.
    bool is_name_surrogate() const { return is_reparse_point() && (reparse_tag & kReparseTagNameSurrogate) != 0; }
};

// True for an absolute path by this system's rules: a leading '/' on Linux; on
// Windows a drive followed by a root separator ("C:\"), a network share
// ("\\server\share"), or a verbatim path ("\\?\..."), which the standard
// library does not take for absolute.
bool is_absolute_path(const std::filesystem::path& path);

// The entry's own attributes; a link is described, not followed. `not_found` is set
// when the entry or a folder on its path does not exist.
std::expected<EntryAttributes, FileError> read_entry_attributes(const std::filesystem::path& path);

// The attributes of what the path finally names, links followed.
std::expected<EntryAttributes, FileError> read_target_attributes(const std::filesystem::path& path);

// The path the system reports for the opened file or folder, with links, junctions
// and short names resolved (on Windows in the verbatim form "\\?\C:\...").
std::expected<std::filesystem::path, FileError> resolve_final_path(const std::filesystem::path& path);

// Deletes one file (a link itself, not its target).
std::expected<void, FileError> remove_file(const std::filesystem::path& path);

// Removes a folder only when it is empty.
std::expected<void, FileError> remove_empty_folder(const std::filesystem::path& path);

// Deletes a folder with everything in it. A link or junction inside is removed
// itself and never entered, so nothing outside the folder is touched; where the
// system cannot remove such a link it stays. Goes on past failures and answers the
// first one. A missing path is success.
std::expected<void, std::string> remove_tree(const std::filesystem::path& path);

enum class CopyMode : std::uint8_t { CreateNew, Replace };

// Copies a file's bytes to `to`. CreateNew fails when anything exists at `to`;
// Replace overwrites a file there but never writes through a link at `to`.
std::expected<void, std::string> copy_file(const std::filesystem::path& from, const std::filesystem::path& to,
                                           CopyMode mode);

// Copies a folder's files and folders into `to` (created, with missing parents).
// A link or junction inside the source stops the copy with "couldn't copy {path}:
// it is a link"; nothing is copied through one.
std::expected<void, std::string> copy_tree(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace marovela::platform
