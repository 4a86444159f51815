// Starting a detached program with CreateProcessW.
#include "platform/detached_start.hpp"

#include "platform/os_error.hpp"
#include "platform/path_text.hpp"
#include "platform/windows/wide_text.hpp"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <thread>

namespace marovela::platform {
namespace {

// The names compare without regard to case, as Windows does.
bool is_removed(std::wstring_view entry, const std::vector<std::wstring>& removed) {
    auto equals = entry.find(L'=', 1);
    std::wstring_view name = entry.substr(0, equals);
    return std::any_of(removed.begin(), removed.end(), [name](const std::wstring& other) {
        return name.size() == other.size() &&
               std::equal(name.begin(), name.end(), other.begin(),
                          [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); });
    });
}

// This process's environment without the removed variables, as a block of
// zero-ended entries with a final zero.
std::wstring detached_environment_block(const std::vector<std::string>& removed_utf8) {
    std::vector<std::wstring> removed;
    for (const auto& name : removed_utf8)
        removed.push_back(windows::to_wide(name).value_or(std::wstring()));
    std::wstring block;
    wchar_t* strings = ::GetEnvironmentStringsW();
    if (strings) {
        for (const wchar_t* entry = strings; *entry; entry += std::wcslen(entry) + 1) {
            if (!is_removed(entry, removed))
                block.append(entry).push_back(L'\0');
        }
        ::FreeEnvironmentStringsW(strings);
    }
    if (block.empty())
        block.push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

}  // namespace

std::expected<void, std::string> start_detached(const DetachedCommand& command) {
    auto line = windows::to_wide(windows_command_line(path_display(command.program), command.arguments));
    if (!line)
        return std::unexpected(os_error_text(ERROR_INVALID_PARAMETER));
    std::wstring environment = detached_environment_block(command.removed_variables);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(command.program.wstring().c_str(), line->data(), nullptr, nullptr, FALSE,
                          CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                          &info))
        return std::unexpected(last_os_error_text());
    ::CloseHandle(info.hThread);
    HANDLE process = info.hProcess;
    try {
        std::thread([process] {
            ::WaitForSingleObject(process, INFINITE);
            ::CloseHandle(process);
        }).detach();
    } catch (...) {
        ::CloseHandle(process);  // the child runs on; only its handle goes
    }
    return {};
}

std::uint32_t current_process_id() { return ::GetCurrentProcessId(); }

std::expected<std::filesystem::path, std::string> windows_powershell_program() {
    wchar_t folder[MAX_PATH];
    UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::unexpected(last_os_error_text());
    return std::filesystem::path(std::wstring(folder, length)) / L"WindowsPowerShell" / L"v1.0" / L"powershell.exe";
}

}  // namespace marovela::platform
