// The shell's long-lived state under the window, and the wake slot through which
// any thread reaches the window. ShellState lives from start-up until main
// returns and outlives every hiding of the window; it is touched on the UI thread
// only. UiSlot is shared with the backend's workers, the single-instance listener,
// the tray handlers and the quit watchdog.
#pragma once

#include "native/backend/backend_shared.hpp"
#include "native/core/source_text.hpp"
#include "native/instance/instance_channel.hpp"
#include "platform/tray_icon.hpp"
#include "ui/app/ui_app.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

// The repaint handle of the window, the quit flag of the tray, and the latest
// settings text kept for a quit that the window does not answer.
struct UiSlot {
    std::mutex mutex;
    std::function<void()> repaint;  // empty before the window exists and after it has gone
    std::atomic<bool> quit_pending{false};

    std::mutex settings_mutex;
    std::string settings_text;                                 // the text of the record in use
    std::function<void(const std::string&)> save_settings;     // writes a text to the store file

    // The backend's wind-down at quit; run once by whichever quit path comes first.
    std::mutex quit_mutex;
    std::function<void()> wind_down;
    bool wound_down = false;
};

// How long a quit waits for an install that is placing files to finish or roll back.
inline constexpr std::chrono::seconds kWindDownLimit{15};

// Lets the backend's jobs stop and its file moves end (at most kWindDownLimit)
// before the process ends; logs when a move was still running at the limit.
void wind_down_backend(BackendHandle& backend);

// Runs the slot's wind-down once per process; a second caller waits for the
// first one's to end and then returns. Any thread.
void finish_quit(UiSlot& slot);

// Replaces the slot's repaint handle; empty makes every later wake do nothing.
void set_ui_context(UiSlot& slot, std::function<void()> repaint);

// Asks the window for another pass soon; any thread; nothing without a window.
void wake_ui(UiSlot& slot);

UiWaker make_ui_waker(std::shared_ptr<UiSlot> slot);

// Keeps the latest settings text for the watchdog, and writes it to the store.
void keep_settings_text(UiSlot& slot, std::string text);
void save_kept_settings(UiSlot& slot);

enum class WindowRequest : std::uint8_t { Toggle = 0, Show = 1, Quit = 2 };

struct TrayCommand {
    enum class Kind : std::uint8_t { ToggleWindow = 0, ShowWindow = 1, CheckForUpdates = 2, OpenLink = 3, Quit = 4 };
    Kind kind = Kind::ToggleWindow;
    std::string address;  // OpenLink
    friend bool operator==(const TrayCommand&, const TrayCommand&) = default;
};

// Unbounded, many senders, one receiver; sending never blocks for long.
class TrayCommandChannel {
public:
    void post(TrayCommand command);
    std::vector<TrayCommand> take_all();

private:
    std::mutex m_mutex;
    std::deque<TrayCommand> m_queue;
};

inline constexpr std::string_view kShowItem = "show";
inline constexpr std::string_view kCheckItem = "check";
inline constexpr std::string_view kWebsiteItem = "website";
inline constexpr std::string_view kQuitItem = "quit";

struct MenuEntry {
    std::string_view id;
    std::string_view english;
};

inline constexpr std::array<MenuEntry, 4> kMenuEntries{{
    {kShowItem, source_text("Show Marovela Launcher")},
    {kCheckItem, source_text("Check for Updates")},
    {kWebsiteItem, source_text("Visit the Marovela website")},
    {kQuitItem, source_text("Quit Marovela Launcher")},
}};

inline constexpr std::string_view kTooltip = "Marovela Launcher";

struct Tray {
    std::unique_ptr<platform::TrayIcon> icon;
    std::shared_ptr<TrayCommandChannel> commands;
};

struct HostState {
    bool has_tray = false;
    bool quit_requested = false;
};

// How the tray step opens an address; the system's handler outside tests.
using TargetOpener = std::function<std::expected<void, std::string>(std::string_view)>;

struct ShellState {
    ui::UiApp ui;
    InstanceReceiver instance_requests = InstanceReceiver::closed();
    std::optional<Tray> tray;
    std::string tooltip_shown;
    std::string menu_language;
    std::shared_ptr<UiSlot> ui_slot;
    HostState host;
    TargetOpener open_target;
};

}  // namespace marovela
