// The tray: making it, its two event handlers, the watchdog of a tray quit, and
// the step that the shell runs first in every pass (also while the window is
// hidden): the UI's tick, then later program starts and tray commands turned into
// window requests, then the menu labels and the tooltip kept current.
#pragma once

#include "launcher/shell/shell_state.hpp"
#include "ui/app/host_services.hpp"
#include "ui/app/tick.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace marovela {

inline constexpr std::string_view kWatchdogWarning = "the window did not answer a quit from the tray: exiting";

// How the tray's pieces reach the system; the real ones outside tests.
struct TrayHooks {
    std::function<std::expected<std::unique_ptr<platform::TrayIcon>, std::string>(platform::TrayIconOptions)> create =
        platform::create_tray_icon;
    // Starts the quit watchdog for the slot (a detached thread outside tests).
    std::function<void(std::shared_ptr<UiSlot>)> arm_watchdog;
};

// Makes the icon with its menu in the current UI language; the error is the
// tray facility's own text.
std::expected<Tray, std::string> create_tray(std::shared_ptr<UiSlot> slot, const TrayHooks& hooks,
                                             std::vector<std::uint8_t> icon_rgba, int icon_size);

// The handlers the tray facility calls; any thread, never blocking.
void on_tray_menu_event(std::string_view id, TrayCommandChannel& commands, const std::shared_ptr<UiSlot>& slot,
                        const TrayHooks& hooks);
void on_tray_icon_event(TrayCommandChannel& commands, UiSlot& slot);

// Waits `delay`; when the tray's quit is still pending then, saves the kept
// settings, logs the warning, lets the backend wind down and ends the process
// with `exit` (code 0).
void quit_watchdog(const std::shared_ptr<UiSlot>& slot, std::chrono::milliseconds delay,
                   const std::function<void(int)>& exit);

// The tray step; its requests in the order they arose.
std::vector<WindowRequest> tray_sync(ShellState& shell, ui::PassContext& pass, ui::HostServices& host);

}  // namespace marovela
