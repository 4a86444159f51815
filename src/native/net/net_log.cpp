// Log lines of the network and backend code: standard error until the program's
// logging facility takes them.
#include "native/net/net_log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace marovela {
namespace {

std::mutex g_mutex;
LogObserver g_observer;

const char* level_name(LogLevel level) {
    switch (level) {
    case LogLevel::Error: return "ERROR";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Info: return "INFO";
    case LogLevel::Debug: return "DEBUG";
    }
    return "";
}

}  // namespace

void log_line(LogLevel level, std::string_view target, std::string_view message) {
    LogObserver observer;
    {
        std::lock_guard lock(g_mutex);
        observer = g_observer;
    }
    if (observer) {
        observer(level, target, message);
        return;
    }
    const std::string line = std::string(level_name(level)) + " " + std::string(target) + ": " + std::string(message) + "\n";
    std::fputs(line.c_str(), stderr);
}

void set_log_observer(LogObserver observer) {
    std::lock_guard lock(g_mutex);
    g_observer = std::move(observer);
}

}  // namespace marovela
