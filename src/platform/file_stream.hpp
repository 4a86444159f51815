// Streaming file access for large files: reading while others may write or
// delete the file, and appending with a flush to disk. Errors are the system's
// message followed by "(os error {code})".
// (Small files of the launcher are written through the atomic writer instead.)
#pragma once

#include <cstddef>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace marovela::platform {

class InputFile {
public:
    // Others may read, write and delete the file while it is open.
    static std::expected<InputFile, std::string> open(const std::filesystem::path& path);
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    ~InputFile();

    // Bytes read into the buffer; 0 at the end of the file. Interrupted reads are repeated.
    std::expected<std::size_t, std::string> read(std::span<std::byte> buffer);

private:
    explicit InputFile(std::intptr_t handle) : m_handle(handle) {}
    std::intptr_t m_handle;
};

class OutputFile {
public:
    // Append and Truncate create the file when it is missing; CreateNew fails when
    // anything (a file, a folder, a link) already has the name.
    enum class Mode { Append, Truncate, CreateNew };
    static std::expected<OutputFile, std::string> open(const std::filesystem::path& path, Mode mode);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();

    // Writes all of the bytes, or fails.
    std::expected<void, std::string> write(std::span<const std::byte> bytes);
    // Asks the system to put everything written so far on the disk.
    std::expected<void, std::string> flush_to_disk();

private:
    explicit OutputFile(std::intptr_t handle) : m_handle(handle) {}
    std::intptr_t m_handle;
};

// The file opened for reading as a C stream, for a library that reads through one
// (the ZIP reader). The caller owns the stream and closes it with std::fclose.
std::expected<std::FILE*, std::string> open_c_stream(const std::filesystem::path& path);

}  // namespace marovela::platform
