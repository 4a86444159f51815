// Thread names through SetThreadDescription, looked up at run time because
// Windows versions before 10 (1607) lack it.
#include "platform/thread_name.hpp"

#include "platform/windows/wide_text.hpp"

#include <windows.h>

namespace marovela::platform {

void name_current_thread(std::string_view name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return;
    const auto set_description =
        reinterpret_cast<SetDescription>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    if (set_description == nullptr) return;
    const std::optional<std::wstring> wide = windows::to_wide(name);
    if (wide) set_description(GetCurrentThread(), wide->c_str());
}

}  // namespace marovela::platform
