// The request channel and the repaint slot.
#include "native/instance/instance_channel.hpp"

namespace marovela {

// Passes requests between two ends that share one state: posts append to the queue and the
// receiver empties it, under the state's mutex. Each end clears its own open flag there when
// destroyed, so the other can tell that it is gone. An end that was moved from holds no state, and
// its destructor changes nothing. A separate slot publishes a callable once, through an atomic
// flag.
InstanceReceiver InstanceReceiver::closed() {
    auto state = std::make_shared<instance_detail::ChannelState>();
    return InstanceReceiver(std::move(state));
}

InstanceReceiver::~InstanceReceiver() {
    if (!m_state)
        return;
    std::lock_guard lock(m_state->mutex);
    m_state->receiver_open = false;
}

InstanceReceiver& InstanceReceiver::operator=(InstanceReceiver&& other) noexcept {
    if (this != &other) {
        // The old state goes to a temporary whose destructor marks it closed; plain assignment
        // would drop it without telling its sender.
        InstanceReceiver dropped(std::move(m_state));
        m_state = std::move(other.m_state);
    }
    return *this;
}

std::vector<InstanceRequest> InstanceReceiver::take_all() {
    if (!m_state)
        return {};
    std::lock_guard lock(m_state->mutex);
    std::vector<InstanceRequest> taken(m_state->queue.begin(), m_state->queue.end());
    m_state->queue.clear();
    return taken;
}

bool InstanceReceiver::is_live() const {
    if (!m_state)
        return false;
    std::lock_guard lock(m_state->mutex);
    return m_state->sender_open;
}

InstanceSender::InstanceSender(std::shared_ptr<instance_detail::ChannelState> state) : m_state(std::move(state)) {
    std::lock_guard lock(m_state->mutex);
    m_state->sender_open = true;
}

InstanceSender::~InstanceSender() {
    if (!m_state)
        return;
    std::lock_guard lock(m_state->mutex);
    m_state->sender_open = false;
}

bool InstanceSender::post(InstanceRequest request) {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->receiver_open)
        return false;
    m_state->queue.push_back(request);
    return true;
}

std::pair<InstanceSender, InstanceReceiver> make_instance_channel() {
    auto state = std::make_shared<instance_detail::ChannelState>();
    InstanceSender sender(state);
    return {std::move(sender), InstanceReceiver(std::move(state))};
}

bool RepaintSlot::fill(std::function<void()> repaint) {
    std::lock_guard lock(m_fill_mutex);
    // Relaxed is enough here, as the mutex already orders the fills.
    if (m_filled.load(std::memory_order_relaxed))
        return false;
    m_repaint = std::move(repaint);
    m_filled.store(true, std::memory_order_release);
    return true;
}

void RepaintSlot::call_if_filled() const {
    // The acquire load comes first: only after it reads true may the callable be touched without
    // the mutex.
    if (m_filled.load(std::memory_order_acquire) && m_repaint)
        m_repaint();
}

}  // namespace marovela
