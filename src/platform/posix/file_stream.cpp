// Streaming file access on POSIX systems.
#include "platform/file_stream.hpp"

#include "platform/os_error.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace marovela::platform {
namespace {

// Streams files through POSIX descriptors owned by InputFile and OutputFile, where -1 stands for
// no file. Each open function hands its descriptor to a new object; a move leaves -1 behind, so
// the destructor of the emptied object closes nothing. A read returns what one system call gives,
// while a write loops until the whole span is out, and both repeat calls that a signal
// interrupted. Written bytes may stay in the system's cache until flush_to_disk is called.
void close_handle(std::intptr_t& handle) {
    if (handle >= 0)
        ::close(static_cast<int>(std::exchange(handle, -1)));
}

}  // namespace

std::expected<InputFile, std::string> InputFile::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    return InputFile(fd);
}

InputFile::InputFile(InputFile&& other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}
InputFile& InputFile::operator=(InputFile&& other) noexcept {
    close_handle(m_handle);
    m_handle = std::exchange(other.m_handle, -1);
    return *this;
}
InputFile::~InputFile() { close_handle(m_handle); }

// May return fewer bytes than the buffer holds. With a buffer that isn't empty, 0 means the end of
// the file.
std::expected<std::size_t, std::string> InputFile::read(std::span<std::byte> buffer) {
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(m_handle), buffer.data(), buffer.size());
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return std::unexpected(last_os_error_text());
    }
}

std::expected<OutputFile, std::string> OutputFile::open(const std::filesystem::path& path, Mode mode) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    switch (mode) {
    case Mode::Append: flags |= O_APPEND; break;
    case Mode::Truncate: flags |= O_TRUNC; break;
    // O_EXCL makes the open fail when the name exists in whatever form, even as a link that leads
    // nowhere.
    case Mode::CreateNew: flags |= O_EXCL | O_NOFOLLOW; break;
    }
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    return OutputFile(fd);
}

OutputFile::OutputFile(OutputFile&& other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}
OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    close_handle(m_handle);
    m_handle = std::exchange(other.m_handle, -1);
    return *this;
}
OutputFile::~OutputFile() { close_handle(m_handle); }

std::expected<void, std::string> OutputFile::write(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(m_handle), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return std::unexpected(last_os_error_text());
        // Drops only what was accepted, so a short write goes on with the rest.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<void, std::string> OutputFile::flush_to_disk() {
    if (::fsync(static_cast<int>(m_handle)) != 0)
        return std::unexpected(last_os_error_text());
    return {};
}

std::expected<std::FILE*, std::string> open_c_stream(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    std::FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        // The text is taken before close, which may overwrite errno.
        std::string error = last_os_error_text();
        ::close(fd);
        return std::unexpected(std::move(error));
    }
    // The stream now owns the descriptor; the caller's fclose closes both.
    return stream;
}

}  // namespace marovela::platform
