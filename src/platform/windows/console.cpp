// Attaching a GUI program to its parent's console for command-line output.
#include "platform/console.hpp"

#include <windows.h>

#include <cstdio>

namespace marovela::platform {
namespace {

// Whether a standard handle leads somewhere: a file, a pipe or a console that was
// passed on. A GUI program started from a console gets none, or handles of a
// console it is not attached to, which the system no longer knows.
bool leads_somewhere(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    // An unknown type is also the answer of a failure, told apart by the error.
    SetLastError(NO_ERROR);
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

}  // namespace

void use_parent_console() {
    const bool output = leads_somewhere(STD_OUTPUT_HANDLE);
    const bool error = leads_somewhere(STD_ERROR_HANDLE);
    if (output && error) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // The C library set its streams up from the handles the program started with;
    // those that led nowhere are opened again on the console now attached.
    if (!output) std::freopen("CONOUT$", "w", stdout);
    if (!error) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace marovela::platform
