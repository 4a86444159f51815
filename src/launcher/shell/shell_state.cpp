// The wake slot and the tray's command channel.
#include "launcher/shell/shell_state.hpp"

#include "platform/log.hpp"

#include <utility>

namespace marovela {

void set_ui_context(UiSlot& slot, std::function<void()> repaint) {
    // Declared outside the locked block so that the old handle is destroyed after the mutex is
    // released; whatever its captures do on destruction can't then deadlock on the slot.
    std::function<void()> previous;
    {
        const std::scoped_lock lock(slot.mutex);
        previous = std::exchange(slot.repaint, std::move(repaint));
    }
}

void wake_ui(UiSlot& slot) {
    const std::scoped_lock lock(slot.mutex);
    // Called under the lock, so no old handle is still running once set_ui_context has returned.
    // The handle must not call back into either function: the mutex isn't recursive.
    if (slot.repaint)
        slot.repaint();
}

UiWaker make_ui_waker(std::shared_ptr<UiSlot> slot) {
    return [slot = std::move(slot)] { wake_ui(*slot); };
}

void keep_settings_text(UiSlot& slot, std::string text) {
    const std::scoped_lock lock(slot.settings_mutex);
    slot.settings_text = std::move(text);
}

void save_kept_settings(UiSlot& slot) {
    const std::scoped_lock lock(slot.settings_mutex);
    // An empty text means nothing has been kept yet, and the store is left as it is.
    if (slot.save_settings && !slot.settings_text.empty())
        slot.save_settings(slot.settings_text);
}

void wind_down_backend(BackendHandle& backend) {
    if (!backend.wind_down(kWindDownLimit))
        platform::log(platform::LogLevel::Warn, "marovela_launcher",
                      "quit while an install was still placing its files");
}

void finish_quit(UiSlot& slot) {
    const std::scoped_lock lock(slot.quit_mutex);
    if (slot.wound_down)
        return;
    // Set before the call, so a wind-down that throws isn't run again by a later quit.
    slot.wound_down = true;
    if (slot.wind_down)
        slot.wind_down();
}

void TrayCommandChannel::post(TrayCommand command) {
    const std::scoped_lock lock(m_mutex);
    m_queue.push_back(std::move(command));
}

std::vector<TrayCommand> TrayCommandChannel::take_all() {
    const std::scoped_lock lock(m_mutex);
    std::vector<TrayCommand> out(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
    m_queue.clear();
    return out;
}

}  // namespace marovela
