// The Windows known folders, the program's path and the temporary folder.
#include "platform/folders.hpp"

#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace marovela::platform {
namespace {

// Finds the user's data folders, the running program's path and the temporary folder, and creates
// a folder after checking what stands at its path. The two data folder functions differ only in
// the id they pass to known_folder. Failures come back as text, except in temporary_folder, which
// falls back to a fixed path.
std::expected<std::filesystem::path, std::string> known_folder(const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &path);
    if (FAILED(result)) {
        // The shell requires this call after a failure as well; a null pointer is allowed.
        CoTaskMemFree(path);
        return std::unexpected(os_error_text(static_cast<std::uint32_t>(result)));
    }
    std::filesystem::path folder(path);
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::expected<std::filesystem::path, std::string> local_app_data_folder() {
    return known_folder(FOLDERID_LocalAppData);
}

std::expected<std::filesystem::path, std::string> roaming_app_data_folder() {
    return known_folder(FOLDERID_RoamingAppData);
}

std::expected<std::filesystem::path, std::string> program_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::unexpected(last_os_error_text());
        // A result that fills the buffer means the path was cut off, so only a shorter one is
        // complete.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        // Doubling from MAX_PATH (260) gives 520, 1040 and so on to 16640 and 33280; if that last
        // size is still too small, the search ends.
        if (buffer.size() >= 32768)
            return std::unexpected(os_error_text(ERROR_INSUFFICIENT_BUFFER));
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path temporary_folder() {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // A length above the buffer's size is the size needed, and the buffer then holds no path.
    if (length == 0 || length > MAX_PATH + 1)
        return std::filesystem::path(L"C:\\Windows\\Temp");
    return std::filesystem::path(std::wstring(buffer, length));
}

std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder) {
    // A folder that already exists is accepted, but a file of that name gives the same error,
    // hence the check of the attributes.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return std::unexpected("couldn't create " + path_display(folder) + " (" + last_os_error_text() + ")");
    // For a link or junction these are its own attributes, not its target's, so one that leads to
    // a folder is refused too.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return std::unexpected(path_display(folder) + " isn't a folder private to this user");
    return {};
}

}  // namespace marovela::platform
