// The launcher's file operations on Windows: CREATE_NEW temporary files,
// FlushFileBuffers and MoveFileExW.
#include "platform/files.hpp"

#include "platform/files_internal.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <windows.h>

namespace marovela::platform {
namespace {

// Replaces, reads, renames and shares whole files through Win32 handles. write_atomically fills a
// new temporary file, flushes it and only then moves it over the target, so a reader finds the old
// content or the new; if a later step fails, it asks for the temporary file to be deleted.
// read_file and rename_replacing return a FileError that tells a missing path from other failures.
// SharedOutputFile keeps one handle open for repeated writes and shares the write loop with
// write_atomically.
std::expected<void, std::string> write_handle(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // Keeps the count within a DWORD: 2.5 GiB goes out as 1, 1 and 0.5 GiB if no write falls
        // short.
        const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return std::unexpected(last_os_error_text());
        // A write that succeeds with no progress would otherwise repeat forever.
        if (written == 0)
            return std::unexpected(os_error_text(ERROR_WRITE_FAULT));
        bytes.remove_prefix(written);
    }
    return {};
}

bool is_not_found(DWORD error) {
    // Windows gives the second code when a folder on the way to the file is missing.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::expected<void, std::string> write_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                  const TemporaryNames& names) {
    std::expected<std::filesystem::path, std::string> folder = internal::prepare_folder_of(target);
    if (!folder)
        return std::unexpected(folder.error());

    std::filesystem::path temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Stays as it is only if each attempt met a name already taken.
    std::string create_error = "too many temporary files exist";
    for (std::uint32_t attempt = 0; attempt < internal::kTemporaryNameAttempts; ++attempt) {
        temporary = *folder / names(attempt);
        // CREATE_NEW fails if the name exists, so another writer's temporary file is never opened
        // or emptied.
        file = CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            break;
        const DWORD error = GetLastError();
        // Only a taken name is worth another attempt. An error such as denied access would come
        // back for the next name too, so it ends the loop and is reported with its path.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            create_error = os_error_text(error) + " at path " + path_display(temporary);
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE)
        return std::unexpected("couldn't create a temporary file in " + path_display(*folder) + " (" + create_error +
                               ")");

    std::expected<void, std::string> written = write_handle(file, bytes);
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file with missing content.
    if (written && !FlushFileBuffers(file))
        written = std::unexpected(last_os_error_text());
    CloseHandle(file);
    if (!written) {
        DeleteFileW(temporary.c_str());
        return std::unexpected("couldn't write " + path_display(temporary) + " (" + written.error() + ")");
    }
    // The temporary attribute would travel with the file to its new name, so it is cleared first.
    // MOVEFILE_COPY_ALLOWED isn't given, so a move to another volume fails instead of turning into
    // a copy.
    if (!SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL) ||
        !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Taken before DeleteFileW, which can overwrite the thread's last error.
        const std::string error = last_os_error_text();
        DeleteFileW(temporary.c_str());
        return std::unexpected("couldn't replace " + path_display(target) + " (" + error + ")");
    }
    return {};
}

std::expected<std::string, FileError> read_file(const std::filesystem::path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Read once, so that the flag and the text describe the same error.
        const DWORD error = GetLastError();
        return std::unexpected(FileError{is_not_found(error), os_error_text(error)});
    }
    std::string bytes;
    char buffer[65536];
    // Reads until a call returns no bytes and never asks for the size, so a file that grows
    // meanwhile is still read to its end.
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            // The file was opened, so it isn't missing. The text is taken before CloseHandle can
            // change the last error.
            FileError error{false, last_os_error_text()};
            CloseHandle(file);
            return std::unexpected(std::move(error));
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return bytes;
}

std::expected<void, FileError> rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_WRITE_THROUGH, this may return before the move has reached the disk.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        return std::unexpected(FileError{is_not_found(error), os_error_text(error)});
    }
    return {};
}

// Owns the Win32 handle and closes it when the owning SharedOutputFile is destroyed or assigned
// over.
struct SharedOutputFile::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
};

SharedOutputFile::SharedOutputFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
// The defaulted members stand below Handle because unique_ptr needs the complete type to delete
// it.
SharedOutputFile::SharedOutputFile(SharedOutputFile&&) noexcept = default;
SharedOutputFile& SharedOutputFile::operator=(SharedOutputFile&&) noexcept = default;
SharedOutputFile::~SharedOutputFile() = default;

std::expected<SharedOutputFile, std::string> SharedOutputFile::create(const std::filesystem::path& path) {
    // CREATE_ALWAYS empties an existing file. Full sharing lets others read, write, rename or
    // delete it while it is open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::unexpected(last_os_error_text());
    auto handle = std::make_unique<Handle>();
    handle->file = file;
    return SharedOutputFile(std::move(handle));
}

std::expected<void, std::string> SharedOutputFile::write_all(std::string_view bytes) {
    // The pointer is null once the object has been moved from.
    if (!m_handle || m_handle->file == INVALID_HANDLE_VALUE)
        return std::unexpected(os_error_text(ERROR_INVALID_HANDLE));
    return write_handle(m_handle->file, bytes);
}

}  // namespace marovela::platform
