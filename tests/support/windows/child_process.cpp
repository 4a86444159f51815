// The Windows half of the test's child processes.
#include "support/child_process.hpp"

#include "platform/detached_start.hpp"
#include "platform/folders.hpp"
#include "platform/path_text.hpp"
#include "platform/windows/wide_text.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace marovela::testing {

// Starts a program without a console window and owns its process handle until the object ends.
// wait_for_exit stores the exit code once the process has ended, and the destructor takes a
// missing code as a sign that the child may still run and terminates it.
ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    std::wstring command =
        platform::windows::to_wide(platform::windows_command_line(platform::path_display(program), arguments))
            .value_or(std::wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    BOOL started = ::CreateProcessW(program.wstring().c_str(), command.data(), nullptr, nullptr, FALSE,
                                    CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    // EXPECT_TRUE, since the ASSERT macros contain a return that a constructor doesn't allow.
    EXPECT_TRUE(started) << "couldn't start " << program.string();
    if (!started)
        return;
    ::CloseHandle(info.hThread);
    // The open handle keeps the exit code readable after the process has ended.
    m_handle = reinterpret_cast<std::intptr_t>(info.hProcess);
}

ChildProcess::~ChildProcess() {
    if (m_handle == 0)
        return;
    if (!m_exit_code)
        ::TerminateProcess(reinterpret_cast<HANDLE>(m_handle), 1);
    ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
    // A known code is returned again without waiting; with no process the result is empty.
    if (m_exit_code || m_handle == 0)
        return m_exit_code;
    HANDLE process = reinterpret_cast<HANDLE>(m_handle);
    if (::WaitForSingleObject(process, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
    m_exit_code = static_cast<int>(code);
    return m_exit_code;
}

std::filesystem::path helper_program(const std::string& name) {
    return platform::program_path().value_or(std::filesystem::path()).parent_path() / (name + ".exe");
}

}  // namespace marovela::testing
