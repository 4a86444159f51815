// Child processes on Windows: CreateProcessW with an explicit list of the handles
// the child inherits (its three standard streams and nothing else), no console
// window, and pipes read on threads of their own.
#include "platform/process.hpp"

#include "platform/internal_error.hpp"
#include "platform/os_error.hpp"
#include "platform/process_capture.hpp"
#include "platform/windows/wide_text.hpp"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <utility>
#include <memory>
#include <mutex>
#include <thread>

namespace marovela::platform {
namespace {

// Runs child programs in two ways: run_process waits for the exit code and both outputs within a
// time limit, while spawn_detached returns once the child runs. Both set the three streams and
// call start, which converts the command to UTF-16, builds the environment, prepares the child's
// stream ends and calls CreateProcessW under g_start_mutex. Handle owns kernel handles until
// release passes them to a pipe reader or a waiting thread. Our copies of the child's ends must
// close when start returns, or a pipe would never report its end.
struct Handle {
    HANDLE value = nullptr;
    Handle() = default;
    explicit Handle(HANDLE h) : value(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(Handle&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
    // Swapping closes nothing here: the old handle moves into other and is closed when other is
    // destroyed.
    Handle& operator=(Handle&& other) noexcept {
        std::swap(value, other.value);
        return *this;
    }
    ~Handle() {
        if (value != nullptr)
            CloseHandle(value);
    }
    HANDLE release() { return std::exchange(value, nullptr); }
};

// Handles become inheritable only for the moment of one CreateProcessW, and the
// explicit handle list keeps other starts from taking them; the lock keeps two
// starts of this process from overlapping in that moment on systems that honour
// the list loosely.
std::mutex g_start_mutex;

// The handle is created inheritable because it goes into the child's handle list, which accepts
// only inheritable handles.
std::expected<Handle, std::string> null_device(bool for_reading) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE device = CreateFileW(L"NUL", for_reading ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return std::unexpected(last_os_error_text());
    return Handle(device);
}

// Windows ignores case in variable names, so a change to PATH must match an existing Path.
bool names_equal(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return towupper(x) == towupper(y); });
}

// Our environment with the command's changes, as a block for CreateProcessW;
// empty when the child simply inherits ours.
std::expected<std::wstring, std::string> environment_block(const ChildCommand& command) {
    if (command.environment_changes.empty())
        return std::wstring();
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW(); block != nullptr) {
        for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1)
            entries.emplace_back(entry);
        FreeEnvironmentStringsW(block);
    }
    // Each change first drops the old entry and then adds the new one, so a repeated name keeps
    // its last value, and a change without a value just removes the variable.
    for (const auto& [name, value] : command.environment_changes) {
        const auto wide_name = windows::to_wide(name);
        if (!wide_name)
            return std::unexpected(os_error_text(ERROR_NO_UNICODE_TRANSLATION));
        // Entries that begin with '=' hold per-drive folders; their name starts after it.
        std::erase_if(entries, [&](const std::wstring& entry) {
            // Searching from index 1 keeps a leading '=' inside the name: =C:=C:\work splits at
            // index 3 into =C: and C:\work, while Path=C:\bin splits at index 4.
            const std::size_t equals = entry.find(L'=', 1);
            return equals != std::wstring::npos && names_equal(std::wstring_view(entry).substr(0, equals), *wide_name);
        });
        if (value) {
            const auto wide_value = windows::to_wide(*value);
            if (!wide_value)
                return std::unexpected(os_error_text(ERROR_NO_UNICODE_TRANSLATION));
            entries.push_back(*wide_name + L"=" + *wide_value);
        }
    }
    std::wstring block;
    for (const auto& entry : entries) {
        block += entry;
        block += L'\0';
    }
    // The extra null ends the block. It also keeps the result non-empty when no variable is left,
    // so that start doesn't take it for the case where the child inherits ours.
    block += L'\0';
    return block;
}

struct StartedChild {
    Handle process;
    Handle thread;
    Handle output;  // read ends, when the stream is a pipe
    Handle error;
};

std::expected<StartedChild, std::string> start(const ChildCommand& command) {
    std::vector<std::wstring> arguments;
    for (const auto& argument : command.arguments) {
        auto wide = windows::to_wide(argument);
        if (!wide)
            return std::unexpected(os_error_text(ERROR_NO_UNICODE_TRANSLATION));
        arguments.push_back(std::move(*wide));
    }
    std::wstring line = windows_command_line(command.program.native(), arguments);
    for (const auto& verbatim : command.verbatim_arguments) {
        auto wide = windows::to_wide(verbatim);
        if (!wide)
            return std::unexpected(os_error_text(ERROR_NO_UNICODE_TRANSLATION));
        line += L' ';
        line += *wide;
    }
    auto environment = environment_block(command);
    if (!environment)
        return std::unexpected(environment.error());

    StartedChild child;
    std::lock_guard lock(g_start_mutex);  // held until the child's ends are closed below
    // This must stay below the lock: locals are destroyed in reverse order, which closes these
    // handles before the mutex is released.
    Handle child_ends[3];
    const ChildStream streams[3] = {command.standard_input, command.standard_output, command.standard_error};
    const DWORD standard_ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int index = 0; index < 3; ++index) {
        switch (streams[index]) {
        case ChildStream::Inherit: {
            HANDLE own = GetStdHandle(standard_ids[index]);
            HANDLE copy = nullptr;
            if (own != nullptr && own != INVALID_HANDLE_VALUE &&
                DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
                child_ends[index] = Handle(copy);
                break;
            }
            // A program without a console has no stream to pass on.
            [[fallthrough]];
        }
        case ChildStream::NullDevice: {
            auto device = null_device(index == 0);
            if (!device)
                return std::unexpected(device.error());
            child_ends[index] = std::move(*device);
            break;
        }
        case ChildStream::Pipe: {
            HANDLE read_end = nullptr;
            HANDLE write_end = nullptr;
            // Without security attributes both ends start out non-inheritable, and only the
            // child's end is switched below, so the child can't inherit ours.
            if (!CreatePipe(&read_end, &write_end, nullptr, 0))
                return std::unexpected(last_os_error_text());
            Handle ours(index == 0 ? write_end : read_end);
            child_ends[index] = Handle(index == 0 ? read_end : write_end);
            if (!SetHandleInformation(child_ends[index].value, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
                return std::unexpected(last_os_error_text());
            if (index == 1)
                child.output = std::move(ours);
            else if (index == 2)
                child.error = std::move(ours);
            break;
        }
        }
    }

    SIZE_T list_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    auto list_memory = std::make_unique<unsigned char[]>(list_size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.get());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size))
        return std::unexpected(last_os_error_text());
    // Declared after list_memory, so the list is deleted while its memory still exists.
    struct ListGuard {
        LPPROC_THREAD_ATTRIBUTE_LIST list;
        ~ListGuard() { DeleteProcThreadAttributeList(list); }
    } guard{list};
    // The attribute list stores a pointer to this array, not a copy, so the array must still exist
    // when CreateProcessW runs.
    HANDLE inherited[3] = {child_ends[0].value, child_ends[1].value, child_ends[2].value};
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                   nullptr))
        return std::unexpected(last_os_error_text());

    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = inherited[0];
    info.StartupInfo.hStdOutput = inherited[1];
    info.StartupInfo.hStdError = inherited[2];
    info.lpAttributeList = list;

    DWORD flags = command.creation_flags | EXTENDED_STARTUPINFO_PRESENT;
    // The block holds wide characters; without this flag CreateProcessW would read it as ANSI
    // text.
    if (!environment->empty())
        flags |= CREATE_UNICODE_ENVIRONMENT;
    // A bare name goes through the system's search; a path is taken as it is.
    const bool bare = !command.program.has_parent_path();
    const std::wstring folder = command.working_folder ? command.working_folder->native() : std::wstring();
    PROCESS_INFORMATION process{};
    // For a bare name such as git.exe, the null first argument makes Windows take the program from
    // the start of the command line. The line needs a mutable buffer because CreateProcessW may
    // write to it, and inheritance must be TRUE for the handle list to work.
    if (!CreateProcessW(bare ? nullptr : command.program.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                        environment->empty() ? nullptr : environment->data(),
                        command.working_folder ? folder.c_str() : nullptr, &info.StartupInfo, &process))
        return std::unexpected(last_os_error_text());
    child.process = Handle(process.hProcess);
    child.thread = Handle(process.hThread);
    return child;
}

// Hands the pipe over to two callables, one that reads and one that closes. They share the raw
// value because Handle can't be copied, so the closing one must run once, after the last read.
detail::PipeSource pipe_source(Handle pipe) {
    HANDLE raw = pipe.release();
    return {[raw](std::span<char> into) {
                DWORD got = 0;
                if (ReadFile(raw, into.data(), static_cast<DWORD>(into.size()), &got, nullptr)) {
                    // A successful read of no bytes comes from a zero-length write at the other
                    // end, not from the end of the stream.
                    if (got == 0)
                        return detail::PipeRead{detail::PipeRead::Kind::Interrupted, 0};
                    return detail::PipeRead{detail::PipeRead::Kind::Bytes, got};
                }
                return detail::PipeRead{GetLastError() == ERROR_BROKEN_PIPE ? detail::PipeRead::Kind::End
                                                                            : detail::PipeRead::Kind::Failed,
                                        0};
            },
            [raw] { CloseHandle(raw); }};
}

// TerminateProcess only starts the end of the process; the wait returns once it has really gone.
void terminate_and_wait(HANDLE process) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
}

}  // namespace

// The streams named in the command are overwritten. The time limit starts after the launch and
// covers both the exit and the end of the two outputs.
std::expected<ProcessOutput, RunFailure> run_process(ChildCommand command, std::chrono::nanoseconds timeout) {
    command.standard_input = ChildStream::NullDevice;
    command.standard_output = ChildStream::Pipe;
    command.standard_error = ChildStream::Pipe;
    auto child = start(command);
    if (!child)
        return std::unexpected(RunFailure{RunFailure::Kind::NotStarted, child.error()});

    std::shared_ptr<detail::CaptureState> output;
    std::shared_ptr<detail::CaptureState> error;
    // Both outputs are read from the start, since a child that fills one pipe blocks until
    // somebody reads it and would never exit. If a reader can't start, the child is killed rather
    // than left to block.
    try {
        output = detail::start_capture(pipe_source(std::move(child->output)));
        error = detail::start_capture(pipe_source(std::move(child->error)));
    } catch (...) {
        report_caught_failure("process run");
        terminate_and_wait(child->process.value);
        return std::unexpected(RunFailure{RunFailure::Kind::NotStarted, os_error_text(ERROR_NOT_ENOUGH_MEMORY)});
    }

    const auto start_time = std::chrono::steady_clock::now();
    DWORD exit_code = 0;
    // The exit is checked before the deadline, so a child that has already ended is accepted even
    // with a timeout of zero.
    for (;;) {
        const DWORD state = WaitForSingleObject(child->process.value, 0);
        if (state == WAIT_OBJECT_0 && GetExitCodeProcess(child->process.value, &exit_code))
            break;
        if (state != WAIT_TIMEOUT || detail::elapsed_since(start_time) >= timeout) {
            terminate_and_wait(child->process.value);
            return std::unexpected(RunFailure{RunFailure::Kind::TimedOut, {}});
        }
        std::this_thread::sleep_for(detail::kPollInterval);
    }
    // A process the child started may still hold the pipes open: the deadline holds.
    while (!output->finished.load(std::memory_order_acquire) || !error->finished.load(std::memory_order_acquire)) {
        if (detail::elapsed_since(start_time) >= timeout)
            return std::unexpected(RunFailure{RunFailure::Kind::TimedOut, {}});
        std::this_thread::sleep_for(detail::kPollInterval);
    }
    // The bytes may be taken only now: until finished is set, a reader can still be adding to
    // them.
    return ProcessOutput{exit_code, std::move(output->bytes), std::move(error->bytes)};
}

std::expected<void, std::string> spawn_detached(ChildCommand command) {
    command.standard_input = ChildStream::NullDevice;
    command.standard_output = ChildStream::NullDevice;
    command.standard_error = ChildStream::NullDevice;
    auto child = start(command);
    if (!child)
        return std::unexpected("couldn't start it (" + child.error() + ")");
    HANDLE process = child->process.release();
    HANDLE thread = child->thread.release();
    // The released handles now belong to the waiter. When the thread can't be created its body
    // never runs, so the catch block closes both exactly once, and the result is still success
    // because the child is running.
    try {
        std::thread([process, thread] {
            WaitForSingleObject(process, INFINITE);
            CloseHandle(thread);
            CloseHandle(process);
        }).detach();
    } catch (...) {
        report_caught_failure("detached child waiter");
        CloseHandle(thread);
        CloseHandle(process);
    }
    return {};
}

// Splits at semicolons outside double quotes and drops the quotes: a;"b;c"; gives a, b;c and an
// empty path. An empty list gives one empty path. Comparing single bytes works for UTF-8, where
// ASCII values never occur inside a longer character.
std::vector<std::filesystem::path> split_search_path(std::string_view list) {
    std::vector<std::filesystem::path> folders;
    std::string folder;
    bool quoted = false;
    const auto finish = [&] {
        folders.emplace_back(windows::to_wide(folder).value_or(std::wstring()));
        folder.clear();
    };
    for (const char c : list) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            finish();
        else
            folder.push_back(c);
    }
    finish();
    return folders;
}

bool in_flatpak() { return false; }

}  // namespace marovela::platform
