// The UI's log sink, guarded by one lock.
#include "ui/log.hpp"

#include <mutex>
#include <utility>

namespace marovela::ui {
namespace {

std::mutex g_sink_mutex;
LogSink g_sink;

}  // namespace

LogSink set_log_sink(LogSink sink) {
    const std::scoped_lock lock(g_sink_mutex);
    return std::exchange(g_sink, std::move(sink));
}

void log_line(LogLevel level, std::string_view target, std::string_view text) {
    const std::scoped_lock lock(g_sink_mutex);
    if (g_sink) g_sink(level, target, text);
}

}  // namespace marovela::ui
