// The one place where the network and backend code write log lines, so that the
// lines can be sent to the program's logging facility (and observed by tests).
#pragma once

#include <functional>
#include <string_view>

namespace marovela {

enum class LogLevel { Error, Warn, Info, Debug };

inline constexpr std::string_view kHttpLogTarget = "marovela_launcher_native::http";
inline constexpr std::string_view kProxyLogTarget = "marovela_launcher_native::proxy";
inline constexpr std::string_view kBackendLogTarget = "marovela_launcher_native::backend";

// Writes one line; callable from any thread.
void log_line(LogLevel level, std::string_view target, std::string_view message);

// Replaces where the lines go (tests); an empty function restores the default.
using LogObserver = std::function<void(LogLevel, std::string_view target, std::string_view message)>;
void set_log_observer(LogObserver observer);

}  // namespace marovela
