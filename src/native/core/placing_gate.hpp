// The gate that the app jobs pass before they place files on the disk (a
// portable or plug-in swap, a Windows Installer run, a removal), so that the
// program can quit without leaving an install half old, half new. A job holds a
// Pass from the moment its engine starts until its record is saved; at quit the
// gate closes, no job gets a new Pass, and the quit waits for the ones held.
//
// Any thread. The gate's lock is held only to count passes and is never taken
// inside another lock of the backend.
#pragma once

#include "native/core/job_control.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace marovela {

class PlacingGate {
public:
    // Held while a job places files; leaving the scope lets the quit go on. An
    // empty pass holds nothing.
    class Pass {
    public:
        Pass() = default;
        Pass(Pass&& other) noexcept
            : m_gate(std::exchange(other.m_gate, nullptr)), m_control(std::exchange(other.m_control, nullptr)) {}
        Pass& operator=(Pass&& other) noexcept {
            if (this != &other) {
                leave();
                m_gate = std::exchange(other.m_gate, nullptr);
                m_control = std::exchange(other.m_control, nullptr);
            }
            return *this;
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass() { leave(); }
        bool is_held() const { return m_gate != nullptr; }

    private:
        friend class PlacingGate;
        Pass(PlacingGate* gate, JobControl* control) : m_gate(gate), m_control(control) {}
        void leave() {
            if (m_gate != nullptr)
                m_gate->leave(m_control);
            m_gate = nullptr;
        }
        PlacingGate* m_gate = nullptr;
        JobControl* m_control = nullptr;
    };

    // A pass for the job whose control byte this is, or an empty one once the gate
    // has closed: the job must then stop before it touches the disk. The control
    // must outlive the pass.
    Pass enter(JobControl& control) {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return Pass();
        m_inside.push_back(&control);
        return Pass(this, &control);
    }

    // Closes the gate for good and asks each job inside to cancel: a step that has
    // begun moving files doesn't look at its control byte and finishes or rolls
    // back, while one still waiting for the Windows Installer gives up.
    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        for (JobControl* control : m_inside)
            request_cancel(*control);
    }

    // Waits at most `limit` until no pass is held; true when none is.
    bool wait_until_left(std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        return m_left.wait_for(lock, limit, [this] { return m_inside.empty(); });
    }

    // Without a lock, so that a section of another lock may ask.
    bool is_closed() const { return m_closed.load(); }

private:
    void leave(JobControl* control) {
        {
            std::lock_guard lock(m_mutex);
            const auto found = std::find(m_inside.begin(), m_inside.end(), control);
            if (found != m_inside.end())
                m_inside.erase(found);
        }
        m_left.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_left;
    std::atomic<bool> m_closed{false};
    std::vector<JobControl*> m_inside;
};

}  // namespace marovela
