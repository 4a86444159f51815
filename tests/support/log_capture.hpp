// Captures the records that code logs through platform::log while a LogCapture
// lives. The first LogCapture installs a process-wide forwarding logger; tests that
// use it must not install another one.
#pragma once

#include "platform/log.hpp"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace marovela::testing {

struct CapturedRecord {
    platform::LogLevel level;
    std::string target;
    std::string message;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether the forwarding logger is the installed one.
    bool is_installed() const { return m_installed; }
    // Records of this target are not enabled while the capture lives.
    void refuse_target(std::string target);
    std::vector<CapturedRecord> records() const;
    // The messages only, in order.
    std::vector<std::string> messages() const;

    // For the forwarding logger.
    bool accepts(std::string_view target) const;
    void add(CapturedRecord record);

private:
    mutable std::mutex m_mutex;
    std::vector<CapturedRecord> m_records;
    std::set<std::string, std::less<>> m_refused;
    bool m_installed = false;
};

}  // namespace marovela::testing
