// Streaming file access on Windows.
#include "platform/file_stream.hpp"

#include "platform/os_error.hpp"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <utility>

namespace marovela::platform {
namespace {

// Opens files as raw Win32 handles kept in an integer field and moves bytes through them with no
// buffering of its own. Each open function turns a failed CreateFileW into the system's error
// text. A good handle then has one owner, an InputFile or OutputFile, which closes it on
// destruction; a move hands it over and leaves kClosed behind. open_c_stream instead passes the
// handle on to a C runtime stream, which its caller closes with fclose.
HANDLE as_handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
// The same value as INVALID_HANDLE_VALUE, which the open functions reject, so an open file can't
// be mistaken for a closed one.
constexpr std::intptr_t kClosed = -1;

void close_handle(std::intptr_t& handle) {
    // The field is marked closed in the same step, so a second call on it does nothing.
    if (handle != kClosed)
        CloseHandle(as_handle(std::exchange(handle, kClosed)));
}

}  // namespace

std::expected<InputFile, std::string> InputFile::open(const std::filesystem::path& path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::unexpected(last_os_error_text());
    return InputFile(reinterpret_cast<std::intptr_t>(handle));
}

InputFile::InputFile(InputFile&& other) noexcept : m_handle(std::exchange(other.m_handle, kClosed)) {}
InputFile& InputFile::operator=(InputFile&& other) noexcept {
    close_handle(m_handle);
    m_handle = std::exchange(other.m_handle, kClosed);
    return *this;
}
InputFile::~InputFile() { close_handle(m_handle); }

std::expected<std::size_t, std::string> InputFile::read(std::span<std::byte> buffer) {
    DWORD got = 0;
    // ReadFile counts in a 32-bit DWORD. Without the limit of 1 GiB, a 4 GiB span would be cast to
    // 0 and look like the end of the file. A caller can thus get less than it asked for.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    if (!ReadFile(as_handle(m_handle), buffer.data(), want, &got, nullptr))
        return std::unexpected(last_os_error_text());
    return static_cast<std::size_t>(got);
}

std::expected<OutputFile, std::string> OutputFile::open(const std::filesystem::path& path, Mode mode) {
    // With FILE_APPEND_DATA alone, Windows puts each write at the file's current end, so no seek
    // is needed.
    const DWORD access = mode == Mode::Append ? FILE_APPEND_DATA : GENERIC_WRITE;
    DWORD disposition = CREATE_NEW;
    switch (mode) {
    case Mode::Append: disposition = OPEN_ALWAYS; break;
    case Mode::Truncate: disposition = CREATE_ALWAYS; break;
    case Mode::CreateNew: disposition = CREATE_NEW; break;
    }
    // FILE_SHARE_WRITE is left out, so a second open for writing fails while this one lasts.
    HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::unexpected(last_os_error_text());
    return OutputFile(reinterpret_cast<std::intptr_t>(handle));
}

OutputFile::OutputFile(OutputFile&& other) noexcept : m_handle(std::exchange(other.m_handle, kClosed)) {}
OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    close_handle(m_handle);
    m_handle = std::exchange(other.m_handle, kClosed);
    return *this;
}
OutputFile::~OutputFile() { close_handle(m_handle); }

std::expected<void, std::string> OutputFile::write(std::span<const std::byte> bytes) {
    // An empty span succeeds without a system call.
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(as_handle(m_handle), bytes.data(), want, &written, nullptr))
            return std::unexpected(last_os_error_text());
        bytes = bytes.subspan(written);
    }
    return {};
}

std::expected<void, std::string> OutputFile::flush_to_disk() {
    if (!FlushFileBuffers(as_handle(m_handle)))
        return std::unexpected(last_os_error_text());
    return {};
}

std::expected<std::FILE*, std::string> open_c_stream(const std::filesystem::path& path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::unexpected(last_os_error_text());
    // On success the descriptor owns the handle; on failure the handle is still ours to close.
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return std::unexpected(os_error_text(ERROR_TOO_MANY_OPEN_FILES));
    }
    std::FILE* stream = _fdopen(fd, "rb");
    if (stream == nullptr) {
        // This closes the handle too, so CloseHandle must not follow.
        _close(fd);
        // The C runtime reports through errno, not GetLastError, so a fixed Windows code supplies
        // the text.
        return std::unexpected(os_error_text(ERROR_TOO_MANY_OPEN_FILES));
    }
    return stream;
}

}  // namespace marovela::platform
