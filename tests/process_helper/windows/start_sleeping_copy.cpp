// A sleeping copy of the helper on Windows: started with the standard handles made
// inheritable and handed over, as a program that leaves a helper behind would do.
#include "process_helper/process_helper.hpp"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include <string>

namespace marovela::testing {

bool start_sleeping_copy(const char* self, int milliseconds) {
    STARTUPINFOA info{};
    info.cb = sizeof info;
    info.dwFlags = STARTF_USESTDHANDLES;
    info.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    info.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    info.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE handle : {info.hStdInput, info.hStdOutput, info.hStdError})
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    std::string line = "\"" + std::string(self) + "\" --sleep " + std::to_string(milliseconds);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(self, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &info, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void use_binary_streams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace marovela::testing
