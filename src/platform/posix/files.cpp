// The launcher's file operations on Linux: O_EXCL temporary files, fsync, rename.
#include "platform/files.hpp"

#include "platform/files_internal.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marovela::platform {
namespace {

// Reads, replaces and renames files, and keeps output files open for writing. write_atomically
// puts the bytes into a temporary file, syncs it and renames it over the target, so a reader finds
// either the old content or the new, not a part of it. The temporary file is removed when writing
// or renaming fails. write_fd serves both this path and SharedOutputFile, and continues after
// short writes and signals.
std::expected<void, std::string> write_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return std::unexpected(last_os_error_text());
        // Without this, a write that accepts nothing would keep the loop running forever.
        if (written == 0)
            return std::unexpected(os_error_text(EIO));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Makes the rename itself durable; a failure here changes nothing for the caller.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::expected<void, std::string> write_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                  const TemporaryNames& names) {
    std::expected<std::filesystem::path, std::string> folder = internal::prepare_folder_of(target);
    if (!folder)
        return std::unexpected(folder.error());

    std::filesystem::path temporary;
    int fd = -1;
    std::string create_error = "too many temporary files exist";
    // Only a name already taken leads to another attempt; other errors end the loop with their own
    // text. If every name is taken, fd stays -1 and the initial message is reported.
    for (std::uint32_t attempt = 0; attempt < internal::kTemporaryNameAttempts; ++attempt) {
        temporary = *folder / names(attempt);
        // O_EXCL ensures that the file is new and not reached through a link. The rename keeps its
        // mode, so the target ends up readable and writable by its owner alone.
        fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            break;
        if (errno != EEXIST) {
            create_error = last_os_error_text() + " at path " + path_display(temporary);
            break;
        }
    }
    if (fd < 0)
        return std::unexpected("couldn't create a temporary file in " + path_display(*folder) + " (" + create_error +
                               ")");

    std::expected<void, std::string> written = write_fd(fd, bytes);
    // The content has to reach the disk before the rename; otherwise a crash could leave the
    // target's name on an incomplete file.
    if (written && ::fsync(fd) != 0)
        written = std::unexpected(last_os_error_text());
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        return std::unexpected("couldn't write " + path_display(temporary) + " (" + written.error() + ")");
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // Saved first, because unlink may overwrite errno.
        const std::string error = last_os_error_text();
        ::unlink(temporary.c_str());
        return std::unexpected("couldn't replace " + path_display(target) + " (" + error + ")");
    }
    sync_folder(*folder);
    return {};
}

std::expected<std::string, FileError> read_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The flag is set for ENOENT alone, so callers can tell a missing file from one that can't be
    // opened.
    if (fd < 0)
        return std::unexpected(FileError{errno == ENOENT, last_os_error_text()});
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            FileError error{false, last_os_error_text()};
            ::close(fd);
            return std::unexpected(std::move(error));
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

std::expected<void, FileError> rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return std::unexpected(FileError{errno == ENOENT, last_os_error_text()});
    return {};
}

// Closes the descriptor when the last owner goes. The members of SharedOutputFile that destroy or
// move it are defined below, where this type is complete, as unique_ptr needs.
struct SharedOutputFile::Handle {
    int fd = -1;
    ~Handle() {
        if (fd >= 0)
            ::close(fd);
    }
};

SharedOutputFile::SharedOutputFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
SharedOutputFile::SharedOutputFile(SharedOutputFile&&) noexcept = default;
SharedOutputFile& SharedOutputFile::operator=(SharedOutputFile&&) noexcept = default;
SharedOutputFile::~SharedOutputFile() = default;

std::expected<SharedOutputFile, std::string> SharedOutputFile::create(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    auto handle = std::make_unique<Handle>();
    handle->fd = fd;
    return SharedOutputFile(std::move(handle));
}

std::expected<void, std::string> SharedOutputFile::write_all(std::string_view bytes) {
    // A moved-from object has no handle left; it reports a bad descriptor instead of dereferencing
    // null.
    if (!m_handle || m_handle->fd < 0)
        return std::unexpected(os_error_text(EBADF));
    return write_fd(m_handle->fd, bytes);
}

}  // namespace marovela::platform
