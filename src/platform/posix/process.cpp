// Child processes on Linux: posix_spawn with close-on-exec pipes, so that a child
// gets exactly the three standard streams its spawn file actions give it.
#include "platform/process.hpp"

#include "platform/environment.hpp"
#include "platform/internal_error.hpp"
#include "platform/os_error.hpp"
#include "platform/process_capture.hpp"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts child processes in two ways: run and wait, with both output streams captured under a
// deadline, or detached, with all three streams on the null device. Both set the stream choices
// and go through one spawn function, which prepares file actions, arguments and environment. For a
// captured run the read ends of the pipes move to capture sources, and the result is put together
// once the child has exited and both captures have finished. A started child has to be waited for,
// or it stays a zombie. Two helpers split a search path and detect Flatpak.
extern char** environ;

namespace marovela::platform {
namespace {

// A file descriptor closed on every way out unless released.
struct Fd {
    // -1 means nothing is owned.
    int fd = -1;
    Fd() = default;
    explicit Fd(int value) : fd(value) {}
    Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    // The old descriptor moves into the other object and is closed when that one is destroyed.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

struct Pipe {
    Fd read;
    Fd write;
};

std::expected<Pipe, std::string> make_pipe() {
    int ends[2];
    // Setting close-on-exec as the pipe is made leaves no moment in which a child started by
    // another thread could inherit the ends.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::unexpected(last_os_error_text());
    return Pipe{Fd(ends[0]), Fd(ends[1])};
}

// The environment of the child: ours with the command's changes applied.
std::vector<std::string> child_environment(const ChildCommand& command) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    for (const auto& [name, value] : command.environment_changes) {
        std::erase_if(entries, [&](const std::string& entry) {
            // The '=' check keeps longer names apart: a change to PATH drops "PATH=/bin" but not
            // "PATHS=x".
            return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
        });
        // A change without a value just removes the variable.
        if (value)
            entries.push_back(name + "=" + *value);
    }
    return entries;
}

struct SpawnedChild {
    pid_t pid = -1;
    Fd output;  // read ends, when the stream is a pipe
    Fd error;
};

// Spawns the command; its standard streams as the command says.
std::expected<SpawnedChild, std::string> spawn(const ChildCommand& command) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return std::unexpected(os_error_text(ENOMEM));
    // Frees the file actions on every return below, the early ones included.
    struct ActionsGuard {
        posix_spawn_file_actions_t* actions;
        ~ActionsGuard() { posix_spawn_file_actions_destroy(actions); }
    } guard{&actions};

    SpawnedChild child;
    std::vector<Fd> child_ends;  // closed in the parent once the child has them
    const ChildStream streams[3] = {command.standard_input, command.standard_output, command.standard_error};
    // File actions run in the child in the order they are added, so the streams must be set up
    // before the descriptors from 3 upwards are closed: the pipe ends are among those.
    for (int target = 0; target < 3; ++target) {
        int status = 0;
        switch (streams[target]) {
        case ChildStream::Inherit: break;
        case ChildStream::NullDevice:
            status = posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
            break;
        case ChildStream::Pipe: {
            auto pipe = make_pipe();
            if (!pipe)
                return std::unexpected(pipe.error());
            // dup2 onto 0-2 clears close-on-exec on the copy only.
            Fd& child_end = target == 0 ? pipe->read : pipe->write;
            status = posix_spawn_file_actions_adddup2(&actions, child_end.fd, target);
            // Held until spawn returns and then closed. While the parent keeps a write end open,
            // the matching read end never reports the end of the stream.
            child_ends.push_back(std::move(child_end));
            if (target == 1)
                child.output = std::move(pipe->read);
            else if (target == 2)
                child.error = std::move(pipe->read);
            break;
        }
        }
        // These functions return the error number instead of setting errno, as do the spawn calls
        // below.
        if (status != 0)
            return std::unexpected(os_error_text(static_cast<std::uint32_t>(status)));
    }
    // Descriptors that some library opened without close-on-exec stay ours.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (command.working_folder) {
        // The folder change happens in the child before the program is executed, so a relative
        // program path with a slash is looked up from the new folder.
        const int status = posix_spawn_file_actions_addchdir_np(&actions, command.working_folder->c_str());
        if (status != 0)
            return std::unexpected(os_error_text(static_cast<std::uint32_t>(status)));
    }

    const std::string program = command.program.native();
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
    arguments.insert(arguments.end(), command.verbatim_arguments.begin(), command.verbatim_arguments.end());
    // The pointers lead into the strings of the arguments list, which must not grow or go away
    // until the spawn call is done. The same holds for the environment below.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    // Both arrays have to end with a null pointer, since no length is passed.
    argv.push_back(nullptr);
    std::vector<std::string> environment = child_environment(command);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // A bare name is looked up on PATH; anything with a slash is taken as it is.
    const bool bare = program.find('/') == std::string::npos;
    const int status = bare ? posix_spawnp(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data())
                            : posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    if (status != 0)
        return std::unexpected(os_error_text(static_cast<std::uint32_t>(status)));
    return child;
}

// Takes the descriptor out of its owner: both functions hold the bare number, and it is closed
// when the second one is called.
detail::PipeSource pipe_source(Fd fd) {
    const int raw = fd.release();
    return {[raw](std::span<char> into) {
                const ssize_t got = ::read(raw, into.data(), into.size());
                if (got > 0)
                    return detail::PipeRead{detail::PipeRead::Kind::Bytes, static_cast<std::size_t>(got)};
                if (got == 0)
                    return detail::PipeRead{detail::PipeRead::Kind::End, 0};
                // An interrupted read is told apart from a failed one because it can simply be
                // tried again.
                return detail::PipeRead{errno == EINTR ? detail::PipeRead::Kind::Interrupted
                                                       : detail::PipeRead::Kind::Failed,
                                        0};
            },
            [raw] { ::close(raw); }};
}

// A child ended by a signal gets 128 plus the signal number, as in a shell: SIGKILL, number 9,
// gives 137.
std::uint32_t exit_code_of(int status) {
    if (WIFEXITED(status))
        return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return 1;
}

// Blocks until the child has ended and drops its status, which frees its entry in the process
// table.
void reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

// The caller's stream settings are overwritten: input comes from the null device, and both outputs
// are captured. A non-zero exit code is still a result, not a failure.
std::expected<ProcessOutput, RunFailure> run_process(ChildCommand command, std::chrono::nanoseconds timeout) {
    command.standard_input = ChildStream::NullDevice;
    command.standard_output = ChildStream::Pipe;
    command.standard_error = ChildStream::Pipe;
    auto child = spawn(command);
    if (!child)
        return std::unexpected(RunFailure{RunFailure::Kind::NotStarted, child.error()});

    std::shared_ptr<detail::CaptureState> output;
    std::shared_ptr<detail::CaptureState> error;
    try {
        output = detail::start_capture(pipe_source(std::move(child->output)));
        error = detail::start_capture(pipe_source(std::move(child->error)));
    } catch (...) {
        report_caught_failure("process run");
        ::kill(child->pid, SIGKILL);
        reap(child->pid);
        return std::unexpected(RunFailure{RunFailure::Kind::NotStarted, os_error_text(EAGAIN)});
    }

    const auto start = std::chrono::steady_clock::now();
    std::uint32_t exit_code = 0;
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, which leaves room to check the deadline
        // between sleeps.
        const pid_t done = ::waitpid(child->pid, &status, WNOHANG);
        if (done == child->pid) {
            exit_code = exit_code_of(status);
            break;
        }
        if ((done < 0 && errno != EINTR) || detail::elapsed_since(start) >= timeout) {
            ::kill(child->pid, SIGKILL);
            // A killed child still needs a wait, or it would remain as a zombie.
            reap(child->pid);
            return std::unexpected(RunFailure{RunFailure::Kind::TimedOut, {}});
        }
        std::this_thread::sleep_for(detail::kPollInterval);
    }
    // A process the child started may still hold the pipes open: the deadline holds.
    while (!output->finished.load(std::memory_order_acquire) || !error->finished.load(std::memory_order_acquire)) {
        // The clock still counts from the start: with a 5 s timeout and a child that exits after 3
        // s, the pipes have 2 s left to end.
        if (detail::elapsed_since(start) >= timeout)
            return std::unexpected(RunFailure{RunFailure::Kind::TimedOut, {}});
        std::this_thread::sleep_for(detail::kPollInterval);
    }
    // The bytes may be moved out here because both finished flags have been seen set.
    return ProcessOutput{exit_code, std::move(output->bytes), std::move(error->bytes)};
}

// Success means that the child was started; how it ends isn't reported.
std::expected<void, std::string> spawn_detached(ChildCommand command) {
    command.standard_input = ChildStream::NullDevice;
    command.standard_output = ChildStream::NullDevice;
    command.standard_error = ChildStream::NullDevice;
    auto child = spawn(command);
    if (!child)
        return std::unexpected("couldn't start it (" + child.error() + ")");
    const pid_t pid = child->pid;
    try {
        // The thread outlives this function, so it gets its own copy of the process id.
        std::thread([pid] { reap(pid); }).detach();
    } catch (...) {
        // The child runs on; without a waiter it stays a zombie until we exit.
        report_caught_failure("detached child waiter");
    }
    return {};
}

// Empty parts are kept as empty paths: "a::b" gives three entries, and an empty list gives one.
std::vector<std::filesystem::path> split_search_path(std::string_view list) {
    std::vector<std::filesystem::path> folders;
    for (std::size_t start = 0;;) {
        const std::size_t end = list.find(':', start);
        folders.emplace_back(list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return folders;
        start = end + 1;
    }
}

bool in_flatpak() {
    if (std::getenv("FLATPAK_ID") != nullptr)
        return true;
    // Without the variable, the information file in the sandbox's root decides.
    struct stat info{};
    return ::stat("/.flatpak-info", &info) == 0;
}

}  // namespace marovela::platform
