// The POSIX half of the test's child processes.
#include "support/child_process.hpp"

#include "platform/folders.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts a program with posix_spawn and tracks it by its pid. wait_for_exit polls for the end and
// stores the exit code, which also records that the process has been reaped; the destructor kills
// and reaps one that hasn't been.
extern char** environ;

namespace marovela::testing {

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of all, so all must not grow from here on.
    for (auto& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, all[0].c_str(), nullptr, nullptr, argv.data(), environ);
    EXPECT_EQ(error, 0) << "couldn't start " << program;
    m_handle = error == 0 ? pid : 0;
}

ChildProcess::~ChildProcess() {
    // A reaped pid may belong to another process by now, so it must not be signalled.
    if (m_handle == 0 || m_exit_code)
        return;
    ::kill(static_cast<pid_t>(m_handle), SIGKILL);
    int status = 0;
    ::waitpid(static_cast<pid_t>(m_handle), &status, 0);
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
    if (m_exit_code || m_handle == 0)
        return m_exit_code;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(static_cast<pid_t>(m_handle), &status, WNOHANG);
        if (done == static_cast<pid_t>(m_handle)) {
            // A process ended by a signal reports 128 plus the signal's number, so SIGKILL (9)
            // gives 137.
            m_exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_exit_code;
        }
        // Tested after waitpid, so a zero limit still checks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::filesystem::path helper_program(const std::string& name) {
    return platform::program_path().value_or(std::filesystem::path()).parent_path() / name;
}

}  // namespace marovela::testing
