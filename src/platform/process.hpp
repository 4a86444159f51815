// Child processes: running a program to its end with its output captured and a
// time limit, and starting one that runs on by itself.
//
// A child inherits only the three standard streams it is given (on Windows through
// an explicit handle list, on Linux through close-on-exec pipes and spawn file
// actions), so a program started on its own never keeps another run's pipe open.
// A run reads standard output and standard error on two reader threads that own
// their pipe and buffer; at a time-out they are abandoned and end by themselves when
// the pipe closes. A detached start leaves a waiter thread that collects the child.
// Every function here may be called from any thread; none takes a lock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marovela::platform {

// The Windows creation flag that keeps a console window from opening; every
// command of the launcher carries it (other systems ignore it).
inline constexpr std::uint32_t kCreateNoWindow = 0x08000000;

// Most bytes kept of each captured stream; the rest is read and dropped.
inline constexpr std::size_t kOutputCaptureLimit = 8 * 1024 * 1024;

enum class ChildStream { Inherit, NullDevice, Pipe };

// A prepared child process.
struct ChildCommand {
    // A path, or a bare name that the system's search for programs resolves.
    std::filesystem::path program;
    // Each reaches the child as one argument (on Windows through the standard
    // quoting rules of the command line).
    std::vector<std::string> arguments;
    // Placed after `arguments` exactly as written, for the rare program whose own
    // parser needs a form the standard quoting can't give: on Windows appended to
    // the command line without quoting or escaping (the caller answers for its
    // form); elsewhere each is one more argument.
    std::vector<std::string> verbatim_arguments;
    // None: the launcher's current folder.
    std::optional<std::filesystem::path> working_folder;
    // Set (a value) or removed (none) on top of the launcher's environment.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment_changes;
    std::uint32_t creation_flags = kCreateNoWindow;
    // run_process and spawn_detached set all three themselves.
    ChildStream standard_input = ChildStream::Inherit;
    ChildStream standard_output = ChildStream::Inherit;
    ChildStream standard_error = ChildStream::Inherit;
};

// What a child that ended in time left behind: its exit code (on Linux a child
// ended by a signal gives 128 + the signal) and the bytes it wrote, at most
// kOutputCaptureLimit of each stream.
struct ProcessOutput {
    std::uint32_t exit_code = 0;
    std::string standard_output;
    std::string standard_error;
};

struct RunFailure {
    enum class Kind {
        NotStarted,  // `detail` holds the system's error text
        TimedOut,    // the child (terminated if it still ran) or a process it started kept running
    };
    Kind kind = Kind::NotStarted;
    std::string detail;
};

// Runs the command with standard input from the null device and both output
// streams captured, and waits until the child has ended and both pipes are read to
// their end. When the time-out passes first, a child that still runs is terminated
// and the run fails with TimedOut; so does a run whose child ended but left a
// process holding its pipes open. Blocks for at most about the time-out plus 15 ms
// (besides the wait for a terminated child to go).
std::expected<ProcessOutput, RunFailure> run_process(ChildCommand command, std::chrono::nanoseconds timeout);

// run_process with the launcher's sentences, `display_name` naming the program:
// success carries standard output (invalid UTF-8 replaced by U+FFFD, not trimmed).
// Fails with "couldn't start {name} ({error})", "{name} didn't finish within {n}
// seconds" (whole seconds), the trimmed standard error of a failed child when it
// is not blank, or "{name} failed (exit code: {code})" (codes with the top bit set
// in 8 lower-case hexadecimal digits after "0x").
std::expected<std::string, std::string> run_with_timeout(ChildCommand command, std::string_view display_name,
                                                         std::chrono::nanoseconds timeout);

// The standard output of a successful run of a program without a console window;
// none on any failure.
std::optional<std::string> hidden_command(const std::filesystem::path& program, std::vector<std::string> arguments,
                                          std::chrono::nanoseconds timeout);

// Starts the command with all three standard streams on the null device and
// returns at once; a waiter thread collects the child when it ends. Fails with
// "couldn't start it ({error})".
std::expected<void, std::string> spawn_detached(ChildCommand command);

// True inside a Flatpak sandbox ("FLATPAK_ID" set, or "/.flatpak-info" present);
// looked at afresh at every call. Always false on Windows.
bool in_flatpak();

// The folders of a search-path list such as the value of "PATH", split by this
// system's rules (':' on Linux; ';' on Windows, where double quotes group and are
// dropped), in order, empty entries included.
std::vector<std::filesystem::path> split_search_path(std::string_view list);

// The Windows command line for a program and its arguments: each one quoted when
// it is empty or holds a blank, tab, line feed or double quote, with backslashes
// doubled only where they precede a double quote, so the child's parser gets the
// same texts back.
std::wstring windows_command_line(std::wstring_view program, const std::vector<std::wstring>& arguments);

}  // namespace marovela::platform
