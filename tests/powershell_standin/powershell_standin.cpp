// Stands in for powershell.exe in the hand-over test (wine has no PowerShell):
// writes its command line and whether it saw MAROVELA_LAUNCHER_PRETEND_VERSION to
// the file that MAROVELA_STANDIN_RECORD names, in UTF-8, then ends.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<std::size_t>(size - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

int main() {
    wchar_t record[MAX_PATH];
    if (::GetEnvironmentVariableW(L"MAROVELA_STANDIN_RECORD", record, MAX_PATH) == 0)
        return 2;
    wchar_t pretend[256];
    bool has_pretend = ::GetEnvironmentVariableW(L"MAROVELA_LAUNCHER_PRETEND_VERSION", pretend, 256) != 0;
    std::string text = utf8(::GetCommandLineW()) + "\npretend=" + (has_pretend ? utf8(pretend) : "<none>") + "\n";
    // Written under a temporary name and renamed, so the test never reads half a file.
    std::wstring partial = std::wstring(record) + L".part";
    FILE* file = ::_wfopen(partial.c_str(), L"wb");
    if (!file)
        return 3;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return ::MoveFileExW(partial.c_str(), record, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
