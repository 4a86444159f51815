// Directory entries on POSIX systems: lstat for an entry's own kind, realpath for
// the final path, and deletes that unlink links instead of entering them.
#include "platform/file_entries.hpp"

#include "platform/os_error.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace marovela::platform {
namespace {

// The tag Windows gives symbolic links; it carries the name-surrogate bit.
constexpr std::uint32_t kSymbolicLinkTag = 0xA000000C;
constexpr std::uint32_t kAttributeNormal = 0x80;

// ENOTDIR means a file stands where a folder on the path should be: for the
// callers that is the same as a missing folder, as Windows reports it.
FileError last_file_error() {
    const int code = errno;
    return FileError{code == ENOENT || code == ENOTDIR, os_error_text(static_cast<std::uint32_t>(code))};
}

// Links get the reparse flag alone, even when they lead to a folder, so callers don't enter them
// as folders. Sockets, devices and pipes count as normal files.
EntryAttributes attributes_of(const struct stat& status) {
    if (S_ISLNK(status.st_mode))
        return {kAttributeReparsePoint, kSymbolicLinkTag};
    if (S_ISDIR(status.st_mode))
        return {kAttributeDirectory, 0};
    return {kAttributeNormal, 0};
}

// Owns one descriptor and closes it at the end of the scope. A negative value stands for a failed
// open and is left alone. Copying is ruled out because two owners would close the same number
// twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Copies from the current position of `from` until its end. A failure midway leaves the part
// already written in `to`.
std::expected<void, std::string> copy_bytes(int from, int to) {
    std::array<char, 128 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::unexpected(last_os_error_text());
        if (got == 0)
            return {};
        // A write may take less than it was given: of 131072 bytes read, a first write of 100000
        // leaves 31072 for the next round.
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return std::unexpected(last_os_error_text());
            done += written;
        }
    }
}

// Removes what lies inside the open folder `fd`, never following a link.
std::expected<void, std::string> remove_inside(int fd) {
    // Holds a value as long as nothing has failed. Later errors don't replace the first one, and
    // the loop goes on so that as much as possible is removed.
    std::expected<void, std::string> first_failure;
    // closedir closes the descriptor given to fdopendir, so the listing gets a duplicate and `fd`
    // stays usable for the calls relative to it.
    const int listing_fd = ::dup(fd);
    if (listing_fd < 0)
        return std::unexpected(last_os_error_text());
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(listing_fd), ::closedir);
    if (!listing) {
        ::close(listing_fd);
        return std::unexpected(last_os_error_text());
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status {};
        // Looks at the entry itself, so a link to a folder is unlinked below and not entered.
        // ENOENT means that someone else removed the entry first, which counts as done.
        if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT && first_failure)
                first_failure = std::unexpected(last_os_error_text());
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            // The entry may have become a link since fstatat looked at it; O_NOFOLLOW then makes
            // this open fail instead of leading out of the tree.
            const Descriptor child(::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.get() < 0) {
                if (first_failure)
                    first_failure = std::unexpected(last_os_error_text());
                continue;
            }
            auto inner = remove_inside(child.get());
            if (!inner && first_failure)
                first_failure = inner;
        }
        // unlinkat removes a folder only with AT_REMOVEDIR, and only once it is empty, hence after
        // the recursion. If something inside couldn't be removed, this call fails too, but the
        // first cause is the one kept.
        const int flags = S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0;
        if (::unlinkat(fd, entry->d_name, flags) != 0 && errno != ENOENT && first_failure)
            first_failure = std::unexpected(last_os_error_text());
    }
    return first_failure;
}

}  // namespace

bool is_absolute_path(const std::filesystem::path& path) {
    return !path.native().empty() && path.native().front() == '/';
}

std::expected<EntryAttributes, FileError> read_entry_attributes(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return std::unexpected(last_file_error());
    return attributes_of(status);
}

// Follows links, unlike read_entry_attributes: for a link whose target is gone, that one reports a
// link and this one a missing file.
std::expected<EntryAttributes, FileError> read_target_attributes(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::unexpected(last_file_error());
    return attributes_of(status);
}

std::expected<std::filesystem::path, FileError> resolve_final_path(const std::filesystem::path& path) {
    // Given a null buffer, realpath allocates the result with malloc, so it has to go back through
    // free.
    std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), std::free);
    if (!resolved)
        return std::unexpected(last_file_error());
    return std::filesystem::path(resolved.get());
}

std::expected<void, FileError> remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0)
        return std::unexpected(last_file_error());
    return {};
}

std::expected<void, FileError> remove_empty_folder(const std::filesystem::path& path) {
    if (::rmdir(path.c_str()) != 0)
        return std::unexpected(last_file_error());
    return {};
}

// A missing path counts as success, and a link is removed without touching what it points to.
std::expected<void, std::string> remove_tree(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? std::expected<void, std::string>{} : std::unexpected(last_os_error_text());
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return std::unexpected(last_os_error_text());
        return {};
    }
    const Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        return std::unexpected(last_os_error_text());
    auto inside = remove_inside(folder.get());
    // Fails as well when something inside was left over; the error from inside is then returned,
    // since it names the cause.
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT && inside)
        return std::unexpected(last_os_error_text());
    return inside;
}

std::expected<void, std::string> copy_file(const std::filesystem::path& from, const std::filesystem::path& to,
                                           CopyMode mode) {
    const Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        return std::unexpected(last_os_error_text());
    struct stat status {};
    // Asks the open descriptor and not the path, so the mode belongs to the very file being read.
    if (::fstat(source.get(), &status) != 0)
        return std::unexpected(last_os_error_text());
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (mode == CopyMode::CreateNew ? O_EXCL : O_TRUNC);
    // The mode counts only when the file is created, and the umask still applies: 0664 becomes
    // 0644 under umask 022. An overwritten file keeps its own permissions.
    const Descriptor target(::open(to.c_str(), flags, status.st_mode & 0777));
    if (target.get() < 0)
        return std::unexpected(last_os_error_text());
    return copy_bytes(source.get(), target.get());
}

}  // namespace marovela::platform
