// The UI's log lines: a level, a target and a finished text, handed to a sink
// that the program connects to its log file. Safe to call from any thread.
#pragma once

#include <functional>
#include <string_view>

namespace marovela::ui {

enum class LogLevel : unsigned char { Debug, Info, Warn, Error };

using LogSink = std::function<void(LogLevel, std::string_view target, std::string_view text)>;

// Replaces the sink; an empty sink drops every line (the state at start).
// Returns the previous sink so that a test can put it back.
LogSink set_log_sink(LogSink sink);

// Hands one line to the sink. The sink runs under a lock, so it must not log itself.
void log_line(LogLevel level, std::string_view target, std::string_view text);

}  // namespace marovela::ui
