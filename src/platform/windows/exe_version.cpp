// Program versions on Windows, through the version API.
#include "platform/exe_version.hpp"

#include "platform/windows/wide_text.hpp"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace marovela::platform {

std::optional<std::string> exe_product_version_text(const std::filesystem::path& program) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<unsigned char> info(size);
    if (!GetFileVersionInfoW(program.c_str(), 0, size, info.data()))
        return std::nullopt;

    std::vector<std::wstring> tables;
    void* translation = nullptr;
    UINT translation_size = 0;
    if (VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &translation, &translation_size) &&
        translation != nullptr && translation_size >= 4) {
        const auto* pair = static_cast<const WORD*>(translation);
        wchar_t key[9];
        std::swprintf(key, 9, L"%04X%04X", static_cast<unsigned>(pair[0]), static_cast<unsigned>(pair[1]));
        tables.emplace_back(key);
    }
    for (const wchar_t* fallback : {L"040904B0", L"040904E4", L"04090000"})
        tables.emplace_back(fallback);

    for (const std::wstring& table : tables) {
        const std::wstring query = L"\\StringFileInfo\\" + table + L"\\ProductVersion";
        void* text = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(info.data(), query.c_str(), &text, &length) || text == nullptr)
            continue;
        std::wstring_view value(static_cast<const wchar_t*>(text), length);
        if (const auto nul = value.find(L'\0'); nul != std::wstring_view::npos)
            value = value.substr(0, nul);
        return windows::to_utf8_lossy(value);
    }
    return std::nullopt;
}

}  // namespace marovela::platform
