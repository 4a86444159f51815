// Helpers around the files of the downloads folder: hashing, naming and measuring
// a partial download, discarding a kept download and pruning stale files.
#pragma once

#include "native/core/job_control.hpp"
#include "native/core/job_outcome.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

// 64 lower-case hexadecimal digits, or "couldn't read {path} ({why})".
std::expected<std::string, std::string> sha256_file(const std::filesystem::path& path);

// The same, reading the job's control byte between pieces: a pause or cancel stops
// the hashing with "paused" or "cancelled" (callers tell it from a read failure by
// the byte itself, which never goes back to run).
std::expected<std::string, std::string> sha256_file(const std::filesystem::path& path, const JobControl& control);

// True when the file's digest equals `expected`, ignoring ASCII letter case; false on any error.
bool file_matches_sha256(const std::filesystem::path& path, std::string_view expected);
// The same, stopping with false as soon as the control byte asks for a pause or cancel.
bool file_matches_sha256(const std::filesystem::path& path, std::string_view expected, const JobControl& control);

// The destination's name followed by '.', the size in decimal and ".part", in its folder.
std::filesystem::path partial_download_path(const std::filesystem::path& destination, std::uint64_t size);

// The partial file's length when it exists and isn't empty.
std::optional<std::uint64_t> partial_download_len(const std::filesystem::path& destination, std::uint64_t size);

// Deletes the partial file and then the destination; every failure is ignored.
void discard_download(const std::filesystem::path& destination, std::uint64_t size);

// Deletes files of the folder that weren't changed for longer than their limit:
// partial files named by partial_download_path after `partial_age`, other
// ".part" files at once, every other file after `other_age`. Files changed in the
// last minute or in the future, folders and links are left alone.
void prune_downloads(const std::filesystem::path& folder, std::chrono::seconds partial_age,
                     std::chrono::seconds other_age);

}  // namespace marovela
