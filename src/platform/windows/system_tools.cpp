// The Windows system tools, by absolute path from the folders Windows reports.
#include "platform/system_tools.hpp"

#include <windows.h>

#include <string>

namespace marovela::platform {
namespace {

// A folder from one of the two calls; none when it fails or gives a relative path.
template <typename Query>
std::optional<std::filesystem::path> folder_from(Query query) {
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = query(folder.data(), static_cast<UINT>(folder.size()));
    if (length >= folder.size()) {
        folder.resize(length);
        length = query(folder.data(), static_cast<UINT>(folder.size()));
    }
    if (length == 0 || length >= folder.size())
        return std::nullopt;
    folder.resize(length);
    std::filesystem::path path(folder);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

}  // namespace

SystemTools system_tools() {
    SystemTools tools;
    if (auto system = folder_from([](wchar_t* buffer, UINT size) { return GetSystemDirectoryW(buffer, size); })) {
        tools.tasklist = *system / L"tasklist.exe";
        tools.msiexec = *system / L"msiexec.exe";
    }
    if (auto windows = folder_from([](wchar_t* buffer, UINT size) { return GetWindowsDirectoryW(buffer, size); }))
        tools.explorer = *windows / L"explorer.exe";
    return tools;
}

}  // namespace marovela::platform
