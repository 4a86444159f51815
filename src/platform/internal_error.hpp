// Reporting internal failures: every thread entry point catches everything and
// hands what it caught to internal_error_hook instead of letting it end the process.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace marovela::platform {

// The target under which internal failures are logged.
inline constexpr std::string_view kInternalErrorTarget = "marovela_launcher::logging";

// Reports carry a backtrace of the failing thread only while this variable holds
// a value other than "0"; by default they carry none.
inline constexpr std::string_view kBacktraceVariable = "MAROVELA_LAUNCHER_BACKTRACE";

// The description of a caught failure: "{where}: {message}".
std::string describe_failure(std::string_view where, const std::exception_ptr& failure);

// Reports one internal failure as "internal error: {description}", followed by a
// line break and the backtrace when one is asked for: as an error
// record under "marovela_launcher::logging" when the installed logger lets one
// through, otherwise as "marovela-launcher: internal error: ..." on standard error.
// Runs on the failing thread; never throws.
void internal_error_hook(std::string_view description) noexcept;

// Shorthand for a catch (...) block: reports std::current_exception() for `where`.
void report_caught_failure(std::string_view where) noexcept;

}  // namespace marovela::platform
