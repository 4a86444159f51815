// The Windows font folders.
#include "platform/fonts.hpp"

#include <windows.h>

#include <optional>

namespace marovela::platform {
namespace {

// Builds the paths where a font file may lie, from environment variables and a fixed fallback for
// the Windows folder. Nothing here checks that a file exists, so the caller has to try the paths.
std::optional<std::filesystem::path> environment_path(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD written = GetEnvironmentVariableW(name, value.data(), size);
    // The first call counts the terminating null and the second doesn't: C:\Windows gives 11, then
    // 10. A result of 11 or more means the variable grew in between.
    if (written == 0 || written >= size) return std::nullopt;
    value.resize(written);
    return std::filesystem::path(value);
}

std::filesystem::path utf8_path(std::string_view text) {
    // A path made from char8_t is read as UTF-8; plain char would be read in the system's code
    // page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

std::vector<std::filesystem::path> text_font_paths(std::string_view file_name) {
    const std::filesystem::path name = utf8_path(file_name);
    std::vector<std::filesystem::path> paths;
    paths.push_back(environment_path(L"WINDIR").value_or(L"C:\\Windows") / "Fonts" / name);
    // Fonts installed for one user only lie here, and they come after the system's.
    if (auto local = environment_path(L"LOCALAPPDATA")) paths.push_back(*local / "Microsoft" / "Windows" / "Fonts" / name);
    return paths;
}

std::vector<CollectionFile> cjk_font_files(std::string_view file_name, std::string_view family) {
    const std::filesystem::path folder = environment_path(L"SystemRoot").value_or(L"C:\\Windows") / "Fonts";
    return {CollectionFile{folder / utf8_path(file_name), std::string(family)}};
}

}  // namespace marovela::platform
