// The portable half of child processes: the pipe readers, the launcher's sentences
// around a run, and the Windows command-line quoting.
#include "platform/process.hpp"

#include "platform/internal_error.hpp"
#include "platform/path_text.hpp"
#include "platform/process_capture.hpp"
#include "platform/text/lossy_utf8.hpp"
#include "platform/text/unicode.hpp"

#include <array>
#include <cstdio>
#include <thread>

namespace marovela::platform {
namespace detail {

// Reads a child's output on background threads, turns the result of a run into text or a sentence,
// and builds the single command line that Windows hands to a program. Control goes from
// hidden_command through run_with_timeout to run_process. Each reader started by start_capture
// collects into a buffer of its own, moves it into the shared CaptureState and raises `finished`
// last, so the bytes may be read only once that flag is seen.
std::shared_ptr<CaptureState> start_capture(PipeSource source) {
    auto state = std::make_shared<CaptureState>();
    try {
        std::thread([state, source = std::move(source)] {
            try {
                std::string kept;
                // Past the limit the bytes land in a small scratch buffer and are
                // dropped, so the child never blocks on a full pipe.
                std::array<char, 8 * 1024> drain{};
                std::array<char, 64 * 1024> chunk{};
                for (;;) {
                    // Decided afresh before each read, with the request cut to the room left, so
                    // `kept` never passes the limit: with 1,000 bytes of room the read gets a span
                    // of 1,000, not 64 KiB.
                    const bool capturing = kept.size() < kOutputCaptureLimit;
                    std::span<char> into = capturing ? std::span<char>(chunk).first(
                                                           std::min(chunk.size(), kOutputCaptureLimit - kept.size()))
                                                     : std::span<char>(drain);
                    const PipeRead got = source.read(into);
                    if (got.kind == PipeRead::Kind::Interrupted)
                        continue;
                    // A failed read ends the loop just as the end of the pipe does, so the bytes
                    // that came before it are still handed over.
                    if (got.kind != PipeRead::Kind::Bytes || got.count == 0)
                        break;
                    if (capturing)
                        kept.append(into.data(), got.count);
                }
                source.close();
                state->bytes = std::move(kept);
            } catch (...) {
                source.close();
                report_caught_failure("pipe reader");
            }
            // Set after a caught failure too, with `bytes` left empty, so nobody waits for a
            // reader that is gone. The release order makes `bytes` visible to a thread that loads
            // the flag with acquire.
            state->finished.store(true, std::memory_order_release);
        }).detach();
    } catch (...) {
        source.close();
        throw;
    }
    return state;
}

std::chrono::nanoseconds elapsed_since(std::chrono::steady_clock::time_point start) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return elapsed < std::chrono::nanoseconds::zero() ? std::chrono::nanoseconds::zero() : elapsed;
}

}  // namespace detail

namespace {

std::string exit_status_text(std::uint32_t code) {
    // The top bit picks the form: 3 gives "exit code: 3", 0xC0000005 gives "exit code:
    // 0xc0000005".
    if ((code & 0x80000000u) == 0)
        return "exit code: " + std::to_string(code);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(code));
    return std::string("exit code: ") + hex;
}

}  // namespace

std::expected<std::string, std::string> run_with_timeout(ChildCommand command, std::string_view display_name,
                                                         std::chrono::nanoseconds timeout) {
    auto ran = run_process(std::move(command), timeout);
    const std::string name(display_name);
    if (!ran) {
        switch (ran.error().kind) {
        case RunFailure::Kind::NotStarted: return std::unexpected("couldn't start " + name + " (" + ran.error().detail + ")");
        case RunFailure::Kind::TimedOut: {
            // The cast drops the fraction, so 2,500 ms is reported as 2 seconds.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
            return std::unexpected(name + " didn't finish within " + std::to_string(seconds) + " seconds");
        }
        }
        return std::unexpected("couldn't start " + name);
    }
    if (ran->exit_code == 0)
        return text::replace_invalid_utf8(ran->standard_output);
    const std::string error = text::replace_invalid_utf8(ran->standard_error);
    // A view into `error`, which is why it is copied into a string before returning.
    const std::string_view trimmed = text::trim_white_space(error);
    if (!trimmed.empty())
        return std::unexpected(std::string(trimmed));
    return std::unexpected(name + " failed (" + exit_status_text(ran->exit_code) + ")");
}

std::optional<std::string> hidden_command(const std::filesystem::path& program, std::vector<std::string> arguments,
                                          std::chrono::nanoseconds timeout) {
    ChildCommand command;
    command.program = program;
    command.arguments = std::move(arguments);
    command.creation_flags = kCreateNoWindow;
    // The failure sentence is dropped below; a caller that needs the reason has to use
    // run_with_timeout itself.
    auto ran = run_with_timeout(std::move(command), path_display(program), timeout);
    if (!ran)
        return std::nullopt;
    return std::move(*ran);
}

namespace {

void append_quoted(std::wstring& line, std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        // Held back until the next character shows whether they must be doubled.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes three: two stand for the backslash itself, the
        // third escapes the quote.
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // Backslashes before the closing quote are doubled so it stays a quote.
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace

std::wstring windows_command_line(std::wstring_view program, const std::vector<std::wstring>& arguments) {
    std::wstring line;
    // The program name is parsed by other rules: no escapes, only quotes, and a path
    // never holds a double quote.
    line += L'"';
    line += program;
    line += L'"';
    for (const auto& argument : arguments) {
        line += L' ';
        append_quoted(line, argument);
    }
    return line;
}

}  // namespace marovela::platform
