// Desktop services for the UI.
#include "launcher/shell/shell_host.hpp"

#include "native/backend/discord_probe.hpp"
#include "native/startup/autostart.hpp"
#include "platform/desktop.hpp"
#include "platform/internal_error.hpp"
#include "platform/log.hpp"

#include <thread>

namespace marovela {

// An error the notifier returns ends here as a warning. An exception it throws passes on to the
// caller, which is why the thread in notify has its own catch.
void show_notification(const Notifier& notifier, const std::string& title, const std::string& body) {
    if (auto shown = notifier(title, body); !shown)
        platform::log(platform::LogLevel::Warn, "marovela_launcher", "notification: " + shown.error());
}

ShellHost::ShellHost(HostState& state)
    : ShellHost(state,
                [](std::string_view title, std::string_view body) {
                    return platform::show_desktop_notification(kAppName, title, body);
                },
                false) {}

ShellHost::ShellHost(HostState& state, Notifier notifier, bool same_thread)
    : m_state(state), m_notifier(std::move(notifier)), m_same_thread(same_thread) {}

void ShellHost::notify(std::string_view title, std::string_view body) {
    // On this path the notification has been shown or logged by the time notify returns.
    if (m_same_thread) {
        show_notification(m_notifier, std::string(title), std::string(body));
        return;
    }
    try {
        // The thread owns copies of the notifier and both texts and doesn't capture `this`: once
        // detached it may outlive the caller's string views and the host itself.
        std::thread([notifier = m_notifier, title = std::string(title), body = std::string(body)] {
            try {
                show_notification(notifier, title, body);
            } catch (...) {
                // An exception that left the thread's function would end the whole program, so it
                // is reported here instead.
                platform::report_caught_failure("notification");
            }
        }).detach();
    } catch (const std::system_error& error) {
        // Reached when the system can't start another thread: this notification is dropped and the
        // UI carries on.
        platform::log(platform::LogLevel::Warn, "marovela_launcher", std::string("notification: ") + error.what());
    }
}

std::optional<bool> ShellHost::login_item_enabled() { return autostart_enabled(); }

std::expected<void, std::string> ShellHost::set_login_item(bool on) { return set_autostart(on); }

bool ShellHost::reduced_motion() { return platform::desktop_reduced_motion(); }

ui::FolderPick ShellHost::pick_folder(std::optional<std::string_view> start) {
    return platform::pick_folder_dialog(start);
}

std::string_view ShellHost::discord_link() const {
    spawn_discord_probe();
    return {};
}

}  // namespace marovela
