// The launcher's own file operations: atomic writes, whole-file reads, renames and
// the log file's handle. Any thread may call these; they share no state.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace marovela::platform {

// A failed file operation: whether the file was missing, and the finished text.
struct FileError {
    bool not_found = false;
    std::string text;
};

// Writes `bytes` to `target` through a temporary file ".tmp" and six letters or
// digits in the same folder, flushed to the disk and then renamed over the target in
// one step, so that a reader (or a power cut) sees the old content or the new one,
// never a part. Creates missing folders. Fails with "no parent folder",
// "couldn't create {folder} ({error})", "couldn't create a temporary file in
// {folder} ({error})", "couldn't write {temporary file} ({error})" or "couldn't
// replace {target} ({error})"; the temporary file never outlives a failure.
std::expected<void, std::string> write_atomically(const std::filesystem::path& target, std::string_view bytes);

// The temporary name to try at attempt 0, 1, 2, ... (at most 65536 attempts).
using TemporaryNames = std::function<std::string(std::uint32_t attempt)>;

// write_atomically with the temporary names given; for tests of name collisions.
std::expected<void, std::string> write_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                  const TemporaryNames& names);

// The launcher's temporary names: ".tmp" and six characters drawn from A-Z, a-z and
// 0-9 by a per-thread generator that is reseeded from the system at attempt 3.
std::string next_temporary_name(std::uint32_t attempt);

// The whole file as bytes.
std::expected<std::string, FileError> read_file(const std::filesystem::path& path);

// Renames `from` to `to` in one step, replacing a file of that name.
std::expected<void, FileError> rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves a file that could not be read aside to its name with ".unreadable" added,
// replacing an older one, so that the next save does not destroy it. Answers the
// new path.
std::expected<std::filesystem::path, std::string> keep_unreadable_file(const std::filesystem::path& path);

// A file opened for writing, created or emptied, that other processes may read,
// write and delete meanwhile (the log file). Not thread-safe: the owner serialises.
class SharedOutputFile {
public:
    static std::expected<SharedOutputFile, std::string> create(const std::filesystem::path& path);

    SharedOutputFile(SharedOutputFile&&) noexcept;
    SharedOutputFile& operator=(SharedOutputFile&&) noexcept;
    ~SharedOutputFile();

    // Writes every byte, retrying interrupted writes. Any other failure, or a write
    // that takes no bytes, is an error.
    std::expected<void, std::string> write_all(std::string_view bytes);

private:
    struct Handle;
    explicit SharedOutputFile(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};

}  // namespace marovela::platform
