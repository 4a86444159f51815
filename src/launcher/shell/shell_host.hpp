// The desktop services the shell hands the UI, over the shell's HostState. Each
// notification is shown by a thread of its own, so the UI never waits for the
// desktop; a failure is only logged.
#pragma once

#include "launcher/shell/shell_state.hpp"
#include "ui/app/host_services.hpp"

#include <functional>

namespace marovela {

inline constexpr std::string_view kAppName = "Marovela Launcher";

// Whether the desktop draws the window's frame and caption: on Linux it does; on
// Windows the UI draws its own caption with the system's buttons.
#ifdef _WIN32
inline constexpr bool kSystemFrame = false;
inline constexpr ui::DesktopKind kDesktopKind = ui::DesktopKind::Windows;
#else
inline constexpr bool kSystemFrame = true;
inline constexpr ui::DesktopKind kDesktopKind = ui::DesktopKind::Other;
#endif

using Notifier = std::function<std::expected<void, std::string>(std::string_view title, std::string_view body)>;

// Shows one notification through the desktop and logs "notification: {}" on failure.
void show_notification(const Notifier& notifier, const std::string& title, const std::string& body);

class ShellHost final : public ui::HostServices {
public:
    explicit ShellHost(HostState& state);
    // For tests: the notifier, run on the calling thread instead of a new one.
    ShellHost(HostState& state, Notifier notifier, bool same_thread);

    ui::DesktopKind desktop_kind() const override { return kDesktopKind; }
    void notify(std::string_view title, std::string_view body) override;
    bool reduced_motion() override;
    ui::FolderPick pick_folder(std::optional<std::string_view> start) override;
    // Starts the chat client's probe (once a process); this host offers no
    // community address, so the answer is always empty.
    std::string_view discord_link() const override;
    void request_quit() override { m_state.quit_requested = true; }
    bool has_tray() const override { return m_state.has_tray; }
    // No desktop here lets a program move its window to another virtual desktop.
    bool can_show_on_current_desktop() const override { return false; }
    // The system's log-in list, read at each call; never none.
    std::optional<bool> login_item_enabled() override;
    std::expected<void, std::string> set_login_item(bool on) override;

private:
    HostState& m_state;
    Notifier m_notifier;
    bool m_same_thread = false;
};

}  // namespace marovela
