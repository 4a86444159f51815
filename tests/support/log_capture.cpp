// The forwarding logger behind LogCapture.
#include "support/log_capture.hpp"

namespace marovela::testing {
namespace {

// Routes records from the process-wide logger to the LogCapture constructed last. The forwarding
// logger is installed once and stays, while g_active points at the capture that receives records
// and is null when there is none. Both logger calls hold g_active_mutex while they use the
// capture, so its destructor can't finish under them. The lock order is g_active_mutex first, then
// the capture's own m_mutex.
std::mutex g_active_mutex;
LogCapture* g_active = nullptr;

class ForwardingLogger final : public platform::Logger {
public:
    bool enabled(platform::LogLevel, std::string_view target) const override {
        std::lock_guard lock(g_active_mutex);
        return g_active != nullptr && g_active->accepts(target);
    }
    void write(platform::LogLevel level, std::string_view target, std::string_view message) override {
        std::lock_guard lock(g_active_mutex);
        if (g_active != nullptr)
            g_active->add({level, std::string(target), std::string(message)});
    }
};

bool install_forwarding_logger() {
    static ForwardingLogger logger;
    // Runs once even when threads race here, and later captures reuse the result. The second test
    // accepts this logger when it is already the installed one.
    static const bool installed = platform::install_logger(logger) || platform::installed_logger() == &logger;
    return installed;
}

}  // namespace

LogCapture::LogCapture() : m_installed(install_forwarding_logger()) {
    std::lock_guard lock(g_active_mutex);
    g_active = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_active_mutex);
    // A newer capture may have taken over, and its pointer must stay.
    if (g_active == this)
        g_active = nullptr;
}

void LogCapture::refuse_target(std::string target) {
    std::lock_guard lock(m_mutex);
    m_refused.insert(std::move(target));
}

std::vector<CapturedRecord> LogCapture::records() const {
    std::lock_guard lock(m_mutex);
    return m_records;
}

std::vector<std::string> LogCapture::messages() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const CapturedRecord& record : m_records) out.push_back(record.message);
    return out;
}

bool LogCapture::accepts(std::string_view target) const {
    std::lock_guard lock(m_mutex);
    return !m_refused.contains(target);
}

void LogCapture::add(CapturedRecord record) {
    std::lock_guard lock(m_mutex);
    m_records.push_back(std::move(record));
}

}  // namespace marovela::testing
