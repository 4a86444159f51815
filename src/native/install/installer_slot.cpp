// The process-wide slot that lets one Windows Installer operation run at a time.
#include "native/install/msi_engine.hpp"

#include <chrono>

namespace marovela {

InstallerSlot::Holder::Holder(Holder&& other) noexcept : m_slot(std::exchange(other.m_slot, nullptr)) {}

InstallerSlot::Holder::~Holder() {
    if (m_slot != nullptr)
        m_slot->release();
}

InstallerSlot& InstallerSlot::process_wide() {
    // Never destroyed: a worker may still hold it while the process ends.
    static InstallerSlot* const slot = new InstallerSlot();
    return *slot;
}

std::expected<InstallerSlot::Holder, JobOutcome> InstallerSlot::acquire(const JobControl& control,
                                                                         const ProgressSink& sink,
                                                                         JobProgress phase_after_wait) {
    {
        // A job cancelled before it got here must not start msiexec just because
        // the slot happens to be free.
        if (read_job_signal(control) == JobSignal::Cancel)
            return std::unexpected(JobOutcome::cancelled());
        std::lock_guard lock(m_mutex);
        if (!m_busy) {
            m_busy = true;
            return Holder(this);
        }
    }
    if (sink)
        sink(JobProgress::of(JobProgress::Phase::WaitingForOtherApp));
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (read_job_signal(control) == JobSignal::Cancel)
                return std::unexpected(JobOutcome::cancelled());
            if (!m_busy) {
                m_busy = true;
                break;
            }
            m_freed.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
    Holder holder(this);
    if (sink)
        sink(phase_after_wait);
    return holder;
}

bool InstallerSlot::is_busy() const {
    std::lock_guard lock(m_mutex);
    return m_busy;
}

void InstallerSlot::release() {
    {
        std::lock_guard lock(m_mutex);
        m_busy = false;
    }
    m_freed.notify_all();
}

}  // namespace marovela
