// The logging interface that every module calls: a record is a level, a target
// (the module's path, such as "marovela_launcher_native::backend") and a message.
// The launcher installs the one process-wide logger at start-up; until then, and in
// programs that install none, records go nowhere. Any thread may log.
#pragma once

#include <cstdint>
#include <string_view>

namespace marovela::platform {

// Most severe first; a filter level lets through its own level and those above it.
enum class LogLevel : std::uint8_t { Error, Warn, Info, Debug, Trace };

// What the installed logger does with records. Implementations are thread-safe.
class Logger {
public:
    virtual ~Logger() = default;
    virtual bool enabled(LogLevel level, std::string_view target) const = 0;
    // Called only for records that enabled() let through.
    virtual void write(LogLevel level, std::string_view target, std::string_view message) = 0;
};

// Installs the process-wide logger, which must live until the process ends.
// Answers false, and changes nothing, when one is installed already.
bool install_logger(Logger& logger);

// The installed logger, or none.
Logger* installed_logger();

// Whether a record of this level and target would be logged.
bool log_enabled(LogLevel level, std::string_view target);

// Logs one record through the installed logger. Never fails and never throws.
void log(LogLevel level, std::string_view target, std::string_view message);

}  // namespace marovela::platform
