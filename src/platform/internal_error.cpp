// Reporting internal failures through the log, or standard error without one.
#include "platform/internal_error.hpp"

#include "platform/backtrace.hpp"
#include "platform/environment.hpp"
#include "platform/log.hpp"

#include <cstdio>

namespace marovela::platform {
namespace {

// Turns a caught exception into text and reports it to the logger, or to standard error when no
// logger accepts errors. report_caught_failure describes the current exception and passes it to
// internal_error_hook, which reads the backtrace setting anew for each report.
bool backtrace_wanted() {
    const std::optional<std::string> setting = environment_variable(kBacktraceVariable);
    return setting && !setting->empty() && *setting != "0";
}

}  // namespace

std::string describe_failure(std::string_view where, const std::exception_ptr& failure) {
    // Stays as it is for a null pointer or an exception not derived from std::exception.
    std::string message = "unknown failure";
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
    }
    return std::string(where) + ": " + message;
}

void internal_error_hook(std::string_view description) noexcept {
    try {
        std::string text = "internal error: " + std::string(description);
        if (backtrace_wanted()) {
            if (const std::string trace = capture_backtrace(); !trace.empty())
                text += "\n" + trace;
        }
        if (log_enabled(LogLevel::Error, kInternalErrorTarget)) {
            log(LogLevel::Error, kInternalErrorTarget, text);
            return;
        }
        std::fprintf(stderr, "marovela-launcher: %s\n", text.c_str());
        std::fflush(stderr);
    } catch (...) {
        // Fixed text that needs no allocation, for when building the report itself threw.
        std::fputs("marovela-launcher: internal error\n", stderr);
    }
}

void report_caught_failure(std::string_view where) noexcept {
    try {
        // std::current_exception() is null outside a handler, so call this from within the catch
        // block.
        internal_error_hook(describe_failure(where, std::current_exception()));
    } catch (...) {
        // Describing the failure threw, so at least the place is reported.
        internal_error_hook(where);
    }
}

}  // namespace marovela::platform
