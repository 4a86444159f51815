// Starting a test's helper program as a real process and waiting for it; one half
// per OS.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marovela::testing {

class ChildProcess {
public:
    // Starts the program with the arguments, or fails the test.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    // Ends the process when it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit code once the process ended within `limit`; none when it still runs.
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit);

private:
    std::intptr_t m_handle = 0;
    std::optional<int> m_exit_code;
};

// A helper program built beside the running test executable.
std::filesystem::path helper_program(const std::string& name);

}  // namespace marovela::testing
