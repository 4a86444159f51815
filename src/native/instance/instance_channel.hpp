// The request channel between the single-instance listener and the window loop,
// and the set-once repaint slot through which the listener wakes the window.
#pragma once

#include "native/instance/instance_message.hpp"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace marovela {

namespace instance_detail {
struct ChannelState {
    std::mutex mutex;
    std::deque<InstanceRequest> queue;
    bool sender_open = false;
    bool receiver_open = true;
};
}  // namespace instance_detail

// The receiving end, kept by main for the tray step. Dropping it tells the
// listener to end.
class InstanceReceiver {
public:
    // A receiver whose sending end is already closed: it never yields a byte.
    static InstanceReceiver closed();
    explicit InstanceReceiver(std::shared_ptr<instance_detail::ChannelState> state) : m_state(std::move(state)) {}
    ~InstanceReceiver();
    InstanceReceiver(InstanceReceiver&&) noexcept = default;
    InstanceReceiver& operator=(InstanceReceiver&& other) noexcept;
    InstanceReceiver(const InstanceReceiver&) = delete;
    InstanceReceiver& operator=(const InstanceReceiver&) = delete;

    // Every request waiting, oldest first. Never blocks.
    std::vector<InstanceRequest> take_all();
    // Whether a sender may still post.
    bool is_live() const;

private:
    std::shared_ptr<instance_detail::ChannelState> m_state;
};

// The sending end, owned by the listener thread.
class InstanceSender {
public:
    explicit InstanceSender(std::shared_ptr<instance_detail::ChannelState> state);
    ~InstanceSender();
    InstanceSender(InstanceSender&&) noexcept = default;
    InstanceSender(const InstanceSender&) = delete;
    InstanceSender& operator=(const InstanceSender&) = delete;
    InstanceSender& operator=(InstanceSender&&) = delete;

    // Queues the request; false when the receiving end is gone. Never blocks long.
    bool post(InstanceRequest request);

private:
    std::shared_ptr<instance_detail::ChannelState> m_state;
};

// A new channel: its sending and receiving ends.
std::pair<InstanceSender, InstanceReceiver> make_instance_channel();

// Holds the callable that asks the window to repaint. Main fills it once; the
// listener thread reads it at any time. The value is published with a release
// store, so a reader that sees it filled also sees the callable whole.
class RepaintSlot {
public:
    // Fills the slot; a second call changes nothing and answers false.
    bool fill(std::function<void()> repaint);
    // Calls the callable when the slot is filled.
    void call_if_filled() const;

private:
    std::mutex m_fill_mutex;
    std::function<void()> m_repaint;
    std::atomic<bool> m_filled{false};
};

}  // namespace marovela
