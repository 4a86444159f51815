// Where the system programs that the launcher starts live. Each is started by its
// absolute path in the system's own folders, never by a bare name that the search
// for programs could resolve to a planted copy. Code that starts one takes a
// SystemTools value, so tests hand it stand-ins instead.
#pragma once

#include <filesystem>
#include <optional>

namespace marovela::platform {

struct SystemTools {
    std::optional<std::filesystem::path> tasklist;  // the process list (System32\tasklist.exe)
    std::optional<std::filesystem::path> explorer;  // the file manager (Windows folder\explorer.exe)
    std::optional<std::filesystem::path> msiexec;   // the Windows Installer (System32\msiexec.exe)
};

// This system's tools: on Windows from GetSystemDirectoryW and GetWindowsDirectoryW
// (a tool whose folder can't be read is none); on Linux none of them exist. Any
// thread may call it.
SystemTools system_tools();

}  // namespace marovela::platform
