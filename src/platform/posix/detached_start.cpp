// Starting a detached program with posix_spawn; a thread reaps it.
#include "platform/detached_start.hpp"

#include "platform/os_error.hpp"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts a program that outlives the call and isn't waited for by the caller. The arguments and a
// filtered copy of the environment go to posix_spawn, then a background thread collects the exit
// status so that no zombie stays behind. Success means only that the program was started.
extern char** environ;

namespace marovela::platform {
namespace {

// The '=' test demands the whole name: removing "PATH" drops "PATH=/bin" but keeps "PATHEXT=x".
// Equal prefixes ensure that the index lies within the entry.
bool is_removed(const char* entry, const std::vector<std::string>& removed) {
    for (const auto& name : removed)
        if (std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=')
            return true;
    return false;
}

}  // namespace

std::expected<void, std::string> start_detached(const DetachedCommand& command) {
    // Owns the strings that `argv` points into, so it must not change once the pointers are taken.
    std::vector<std::string> argv_text{command.program.string()};
    argv_text.insert(argv_text.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argv_text)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** entry = environ; entry && *entry; ++entry)
        if (!is_removed(*entry, command.removed_variables))
            envp.push_back(*entry);
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // A group of its own, so that a terminal's signals to the launcher miss it.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    // Takes the path as given, without a PATH search, and returns the error code directly instead
    // of through errno.
    int error = ::posix_spawn(&pid, argv_text[0].c_str(), nullptr, &attributes, argv.data(), envp.data());
    ::posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return std::unexpected(os_error_text(static_cast<std::uint32_t>(error)));
    // Creating a thread can throw, but the child already runs by then, so the start still counts
    // as a success.
    try {
        // The pid is captured by value, since this function may return before the thread runs.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // The child runs on; it is reaped when the launcher ends.
    }
    return {};
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

std::expected<std::filesystem::path, std::string> windows_powershell_program() {
    return std::unexpected("Windows PowerShell isn't available on this system");
}

}  // namespace marovela::platform
