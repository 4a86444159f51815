// Directory entries on Windows. Deletes look at each entry's own attributes and
// remove a link or junction itself instead of entering it. Wine shows a Unix link
// to a folder as a reparse point but a link to a file as a plain file, and deleting
// that "file" deletes the link's target; so before a file is deleted here its final
// path must be the one its folder's final path promises.
#include "platform/file_entries.hpp"

#include "platform/os_error.hpp"
#include "platform/text/unicode.hpp"
#include "platform/windows/wide_text.hpp"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace marovela::platform {
namespace {

FileError file_error(DWORD code) {
    return FileError{code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND, os_error_text(code)};
}

FileError last_file_error() { return file_error(GetLastError()); }

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (valid())
            CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::expected<std::wstring, FileError> final_path_of(HANDLE handle) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return std::unexpected(last_file_error());
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length + 1);
    }
}

std::expected<std::wstring, FileError> final_path_of(const std::filesystem::path& path) {
    const FileHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid())
        return std::unexpected(last_file_error());
    return final_path_of(handle.get());
}

bool same_text_ignoring_case(std::wstring_view a, std::wstring_view b) {
    return text::to_lower(windows::to_utf8_lossy(a)) == text::to_lower(windows::to_utf8_lossy(b));
}

// Deletes a plain file whose final path is `expected`; a file that turns out to
// name another place (a link the system did not mark) is left alone.
std::expected<void, std::string> delete_checked_file(const std::filesystem::path& path, const std::wstring& expected) {
    const FileHandle handle(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return {};
        return std::unexpected(os_error_text(code));
    }
    const auto actual = final_path_of(handle.get());
    if (!actual)
        return std::unexpected(actual.error().text);
    if (!same_text_ignoring_case(*actual, expected))
        return std::unexpected(os_error_text(ERROR_CANT_ACCESS_FILE));
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
        // A read-only file refuses the disposition; clear the flag and try once more.
        if (GetLastError() != ERROR_ACCESS_DENIED)
            return std::unexpected(last_os_error_text());
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof disposition))
            return std::unexpected(last_os_error_text());
    }
    return {};
}

void keep_first(std::expected<void, std::string>& first, std::expected<void, std::string> next) {
    if (first && !next)
        first = std::move(next);
}

std::expected<void, std::string> remove_link(const std::filesystem::path& path, DWORD attributes) {
    const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(path.c_str())
                                                                      : DeleteFileW(path.c_str());
    if (!removed)
        return std::unexpected(last_os_error_text());
    return {};
}

// Empties a real folder (not a link), then removes it.
std::expected<void, std::string> remove_folder_tree(const std::filesystem::path& folder) {
    std::expected<void, std::string> first;
    const auto folder_final = final_path_of(folder);
    if (!folder_final)
        return std::unexpected(folder_final.error().text);
    std::vector<WIN32_FIND_DATAW> entries;
    WIN32_FIND_DATAW found{};
    const std::filesystem::path pattern = folder / L"*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return std::unexpected(last_os_error_text());
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back(found);
    } while (FindNextFileW(search, &found));
    FindClose(search);

    for (const WIN32_FIND_DATAW& entry : entries) {
        const std::filesystem::path child = folder / entry.cFileName;
        // Ask again for the entry's own attributes: the listing may be stale.
        const DWORD attributes = GetFileAttributesW(child.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            keep_first(first, remove_link(child, attributes));
        else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            keep_first(first, remove_folder_tree(child));
        else
            keep_first(first, delete_checked_file(child, *folder_final + L"\\" + entry.cFileName));
    }
    if (!RemoveDirectoryW(folder.c_str()) && first)
        first = std::unexpected(last_os_error_text());
    return first;
}

}  // namespace

bool is_absolute_path(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    const auto is_separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    // "\\server\share", "\\?\C:\..." and "\\.\device" carry their root in the prefix.
    if (text.size() > 2 && is_separator(text[0]) && is_separator(text[1]) && !is_separator(text[2]))
        return true;
    const bool drive = text.size() >= 3 && ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z')) &&
                       text[1] == L':';
    return drive && is_separator(text[2]);
}

std::expected<EntryAttributes, FileError> read_entry_attributes(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::unexpected(last_file_error());
    EntryAttributes result{attributes, 0};
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(path.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            result.reparse_tag = found.dwReserved0;
            FindClose(search);
        }
    }
    return result;
}

std::expected<EntryAttributes, FileError> read_target_attributes(const std::filesystem::path& path) {
    const FileHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid())
        return std::unexpected(last_file_error());
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle.get(), &information))
        return std::unexpected(last_file_error());
    return EntryAttributes{information.dwFileAttributes, 0};
}

std::expected<std::filesystem::path, FileError> resolve_final_path(const std::filesystem::path& path) {
    auto final_path = final_path_of(path);
    if (!final_path)
        return std::unexpected(final_path.error());
    return std::filesystem::path(*final_path);
}

std::expected<void, FileError> remove_file(const std::filesystem::path& path) {
    if (!DeleteFileW(path.c_str()))
        return std::unexpected(last_file_error());
    return {};
}

std::expected<void, FileError> remove_empty_folder(const std::filesystem::path& path) {
    if (!RemoveDirectoryW(path.c_str()))
        return std::unexpected(last_file_error());
    return {};
}

std::expected<void, std::string> remove_tree(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return {};
        return std::unexpected(os_error_text(code));
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return remove_link(path, attributes);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        if (!DeleteFileW(path.c_str()))
            return std::unexpected(last_os_error_text());
        return {};
    }
    return remove_folder_tree(path);
}

std::expected<void, std::string> copy_file(const std::filesystem::path& from, const std::filesystem::path& to,
                                           CopyMode mode) {
    if (mode == CopyMode::Replace) {
        // Never write through a link standing at the target.
        const DWORD attributes = GetFileAttributesW(to.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return std::unexpected(os_error_text(ERROR_CANT_ACCESS_FILE));
    }
    if (!CopyFileW(from.c_str(), to.c_str(), mode == CopyMode::CreateNew))
        return std::unexpected(last_os_error_text());
    return {};
}

}  // namespace marovela::platform
