// The process-wide logger pointer behind the logging interface.
#include "platform/log.hpp"

#include <atomic>

namespace marovela::platform {
namespace {

std::atomic<Logger*> g_logger{nullptr};

}  // namespace

bool install_logger(Logger& logger) {
    Logger* expected = nullptr;
    return g_logger.compare_exchange_strong(expected, &logger);
}

Logger* installed_logger() {
    return g_logger.load(std::memory_order_acquire);
}

bool log_enabled(LogLevel level, std::string_view target) {
    Logger* logger = installed_logger();
    return logger != nullptr && logger->enabled(level, target);
}

void log(LogLevel level, std::string_view target, std::string_view message) {
    Logger* logger = installed_logger();
    if (logger == nullptr)
        return;
    try {
        if (logger->enabled(level, target))
            logger->write(level, target, message);
    } catch (...) {
        // A record that cannot be logged is lost; logging never fails its caller.
    }
}

}  // namespace marovela::platform
