// Desktop services on Windows: the shell's handler for addresses and folders, the
// common item dialog for folders, and the reduced-motion bit of the user's
// desktop preferences. Notifications live with the tray icon (tray_icon.cpp).
#include "platform/desktop.hpp"

#include "platform/os_error.hpp"
#include "platform/windows/wide_text.hpp"

#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <filesystem>
#include <vector>

namespace marovela::platform {

std::expected<void, std::string> open_with_system(std::string_view target) {
    const std::optional<std::wstring> wide = windows::to_wide(target);
    if (!wide)
        return std::unexpected(std::string("couldn't start it (the address is not valid text)"));
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32)
        return std::unexpected("couldn't start it (" + last_os_error_text() + ")");
    return {};
}

std::expected<std::optional<std::string>, std::string> pick_folder_dialog(std::optional<std::string_view> start) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::expected<std::optional<std::string>, std::string> chosen;
    IFileOpenDialog* dialog = nullptr;
    const HRESULT made = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
    if (FAILED(made)) {
        chosen = std::unexpected("the system's folder dialog is missing (" + os_error_text(static_cast<std::uint32_t>(made)) + ")");
    } else {
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
        if (start) {
            const std::optional<std::wstring> wide = windows::to_wide(*start);
            std::error_code error;
            if (wide && std::filesystem::is_directory(std::filesystem::path(*wide), error)) {
                IShellItem* folder = nullptr;
                if (SUCCEEDED(SHCreateItemFromParsingName(wide->c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
                    dialog->SetFolder(folder);
                    folder->Release();
                }
            }
        }
        IShellItem* result = nullptr;
        const HRESULT shown = dialog->Show(GetActiveWindow());
        if (SUCCEEDED(shown) && SUCCEEDED(dialog->GetResult(&result))) {
            PWSTR path = nullptr;
            if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                chosen = windows::to_utf8(path);
                CoTaskMemFree(path);
            }
            result->Release();
        } else if (FAILED(shown) && shown != HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
            chosen = std::unexpected("the system's folder dialog failed (" + os_error_text(static_cast<std::uint32_t>(shown)) + ")");
        }
        dialog->Release();
    }
    if (SUCCEEDED(init))
        CoUninitialize();
    return chosen;
}

bool desktop_reduced_motion() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    std::vector<std::uint8_t> value(16);
    DWORD type = 0;
    LSTATUS status = ERROR_MORE_DATA;
    while (status == ERROR_MORE_DATA) {
        DWORD size = static_cast<DWORD>(value.size());
        status = RegQueryValueExW(key, L"UserPreferencesMask", nullptr, &type, value.data(), &size);
        if (status == ERROR_MORE_DATA)
            value.resize(static_cast<std::size_t>(size) + 16);
        else
            value.resize(size);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type > REG_QWORD)
        return false;
    return reduced_motion_from_mask(value);
}

}  // namespace marovela::platform
