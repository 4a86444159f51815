// Captures the UI's log lines for the length of a test.
#pragma once

#include "ui/log.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace marovela::testing {

// Swaps the process's log sink for a lambda that appends each line under a mutex, and hands the
// previous sink back on destruction. The lambda holds this, so copying is deleted, and nested
// captures must end in reverse order.
class LogCapture {
public:
    LogCapture() {
        m_previous = ui::set_log_sink([this](ui::LogLevel level, std::string_view target, std::string_view text) {
            const std::scoped_lock lock(m_mutex);
            m_lines.push_back({level, std::string(target), std::string(text)});
        });
    }
    ~LogCapture() { ui::set_log_sink(std::move(m_previous)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        ui::LogLevel level;
        std::string target;
        std::string text;
    };
    std::vector<Line> lines() const {
        const std::scoped_lock lock(m_mutex);
        return m_lines;
    }
    // The texts only, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        // lines() locks and returns a copy; holding m_mutex here as well would lock it twice.
        for (const Line& line : lines()) out.push_back(line.text);
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    ui::LogSink m_previous;
};

}  // namespace marovela::testing
