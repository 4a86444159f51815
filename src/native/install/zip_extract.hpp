// Unpacks a portable app's ZIP archive into an empty work folder of the caller's,
// under rules that keep a hostile or broken archive from writing outside that
// folder, planting links, overwriting its own files through a second entry, or
// filling the disk. Runs on the caller's thread; reports no progress.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

inline constexpr std::string_view kZipTooManyFiles = "The portable ZIP contains too many files.";
inline constexpr std::string_view kZipDuplicatePaths = "The portable ZIP contains duplicate paths.";
inline constexpr std::string_view kZipTooLarge = "The portable ZIP is too large.";
inline constexpr std::string_view kZipUnexpectedSize = "The portable ZIP has an unexpected unpacked size.";

// The files written, relative to the destination, in central-directory order.
// Folders are created but not listed.
using ExtractedFiles = std::vector<std::filesystem::path>;

// Unpacks `archive` into `destination` (both absolute; the destination exists).
// The first failure ends the extraction with its sentence; what was written before
// stays for the caller to remove. The archive is only read.
std::expected<ExtractedFiles, std::string> extract_portable_zip(const std::filesystem::path& archive,
                                                                const std::filesystem::path& destination);

// The same for an archive already in memory.
std::expected<ExtractedFiles, std::string> extract_portable_zip_bytes(std::string_view archive,
                                                                      const std::filesystem::path& destination);

// A relative path as the launcher lists it: components joined by "\".
std::string relative_path_text(const std::filesystem::path& relative);

}  // namespace marovela
