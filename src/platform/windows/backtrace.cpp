// The stack through RtlCaptureStackBackTrace, each frame as its module and offset.
#include "platform/backtrace.hpp"

#include "platform/path_text.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <windows.h>

namespace marovela::platform {

std::string capture_backtrace() {
    void* frames[64];
    const USHORT count = RtlCaptureStackBackTrace(0, 64, frames, nullptr);
    std::string text;
    for (USHORT i = 0; i < count; ++i) {
        HMODULE module = nullptr;
        std::string name = "?";
        std::uintptr_t base = 0;
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR>(frames[i]), &module)) {
            wchar_t path[MAX_PATH] = {};
            if (GetModuleFileNameW(module, path, MAX_PATH) != 0)
                name = path_display(std::filesystem::path(path).filename());
            base = reinterpret_cast<std::uintptr_t>(module);
        }
        char offset[32];
        std::snprintf(offset, sizeof offset, "+0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(frames[i]) - base));
        if (i > 0)
            text += '\n';
        text += name + offset;
    }
    return text;
}

}  // namespace marovela::platform
