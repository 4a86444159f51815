// The tray's menu and icon handlers, the quit watchdog and the per-pass tray step.
#include "launcher/shell/tray_step.hpp"

#include "build_config.hpp"
#include "platform/log.hpp"
#include "ui/app/app_actions.hpp"
#include "ui/i18n/languages.hpp"
#include "ui/i18n/lookup.hpp"

#include <algorithm>
#include <thread>

namespace marovela {
namespace {

// Turns tray events into queued commands, and those into window requests for the shell. The event
// handlers only post to the TrayCommandChannel, save settings on a quit and wake the UI; tray_sync
// later takes the queue during a UI pass and acts on it. A quit is tied together by quit_pending
// in the UiSlot: the menu handler sets it, tray_sync clears it on taking the Quit command, and
// quit_watchdog ends the process itself if the flag is still set after its delay.
constexpr std::string_view kTrayLogTarget = "marovela_launcher";

std::string translated(std::string_view english) {
    return std::string(i18n::t(english));
}

// The launcher's own job counts as well as one on an app entry; tray_sync asks this before it lets
// another program start close this one.
bool any_job_runs(const ui::UiApp& app) {
    if (app.launcher_job)
        return true;
    for (const ui::AppEntry& entry : app.apps)
        if (entry.job)
            return true;
    return false;
}

}  // namespace

std::expected<Tray, std::string> create_tray(std::shared_ptr<UiSlot> slot, const TrayHooks& hooks,
                                             std::vector<std::uint8_t> icon_rgba, int icon_size) {
    // Shared between the event callback, which posts, and the returned Tray, from which tray_sync
    // takes, so the channel lives as long as either of them does.
    auto commands = std::make_shared<TrayCommandChannel>();
    platform::TrayIconOptions options;
    options.icon_rgba = std::move(icon_rgba);
    options.icon_size = icon_size;
    options.tooltip = std::string(kTooltip);
    for (const MenuEntry& entry : kMenuEntries) {
        // A separator before the website item and before Quit.
        if (entry.id == kWebsiteItem || entry.id == kQuitItem)
            options.menu.push_back({});
        options.menu.push_back({std::string(entry.id), translated(entry.english)});
    }
    // Everything is captured by value because the callback runs after this function has returned;
    // `hooks` in particular is a reference parameter that may be gone by then.
    options.on_event = [commands, slot, hooks](std::string_view id) {
        if (id == platform::kTrayIconClicked)
            on_tray_icon_event(*commands, *slot);
        else
            on_tray_menu_event(id, *commands, slot, hooks);
    };
    auto icon = hooks.create(std::move(options));
    if (!icon)
        return std::unexpected(icon.error());
    return Tray{std::move(*icon), std::move(commands)};
}

void on_tray_menu_event(std::string_view id, TrayCommandChannel& commands, const std::shared_ptr<UiSlot>& slot,
                        const TrayHooks& hooks) {
    if (id == kShowItem) {
        commands.post({TrayCommand::Kind::ShowWindow, {}});
    } else if (id == kCheckItem) {
        commands.post({TrayCommand::Kind::CheckForUpdates, {}});
    } else if (id == kQuitItem) {
        // Set before the Quit command is posted. The other way round, a pass could take the
        // command and clear the flag first, and setting it afterwards would leave the watchdog a
        // quit that looks unanswered.
        slot->quit_pending.exchange(true);
        // The settings reach the disk before anything may end the process.
        save_kept_settings(*slot);
        // The hook is empty by default, and calling an empty std::function throws; without it the
        // quit relies on the UI pass alone.
        if (hooks.arm_watchdog)
            hooks.arm_watchdog(slot);
        commands.post({TrayCommand::Kind::Quit, {}});
    } else if (id == kWebsiteItem) {
        commands.post({TrayCommand::Kind::OpenLink, std::string(build::kWebsiteRoot)});
    } else {
        // An unknown id posts nothing, so the UI isn't woken either.
        return;
    }
    // Comes after the post, so that the pass it causes finds the command already in the channel.
    wake_ui(*slot);
}

void on_tray_icon_event(TrayCommandChannel& commands, UiSlot& slot) {
    commands.post({TrayCommand::Kind::ToggleWindow, {}});
    wake_ui(slot);
}

// Blocks its thread for the whole delay, so it must not run on the UI thread. The exchange tests
// and clears the flag in one step: if tray_sync has already cleared it, the UI has taken the quit
// and nothing happens here.
void quit_watchdog(const std::shared_ptr<UiSlot>& slot, std::chrono::milliseconds delay,
                   const std::function<void(int)>& exit) {
    std::this_thread::sleep_for(delay);
    if (!slot->quit_pending.exchange(false))
        return;
    // The menu handler saved once already; this second save covers the time that passed during the
    // delay.
    save_kept_settings(*slot);
    platform::log(platform::LogLevel::Warn, kTrayLogTarget, kWatchdogWarning);
    finish_quit(*slot);
    exit(0);
}

std::vector<WindowRequest> tray_sync(ShellState& shell, ui::PassContext& pass, ui::HostServices& host) {
    // Runs first so that the job check and the update count below see the state this tick leaves
    // behind.
    ui::tick(shell.ui, pass, host);
    std::vector<WindowRequest> requests;

    const std::vector<InstanceRequest> bytes = shell.instance_requests.take_all();
    if (!bytes.empty()) {
        const bool newer_waits = std::ranges::any_of(bytes, [](InstanceRequest r) { return r != InstanceRequest::Show; });
        // However many starts were queued, they give one request. For example, one Show and one
        // other value give Quit when no job runs, but Show while a job runs, so that the job isn't
        // cut off.
        requests.push_back(newer_waits && !any_job_runs(shell.ui) ? WindowRequest::Quit : WindowRequest::Show);
    }

    if (shell.tray) {
        for (TrayCommand& command : shell.tray->commands->take_all()) {
            switch (command.kind) {
            case TrayCommand::Kind::ToggleWindow:
                requests.push_back(WindowRequest::Toggle);
                break;
            case TrayCommand::Kind::ShowWindow:
                requests.push_back(WindowRequest::Show);
                break;
            case TrayCommand::Kind::CheckForUpdates:
                // Acts on the UI state directly and adds no window request.
                ui::check_now(shell.ui);
                break;
            case TrayCommand::Kind::OpenLink:
                if (shell.open_target) {
                    // A failed opening is only logged; the pass goes on with the remaining
                    // commands.
                    if (auto opened = shell.open_target(command.address); !opened)
                        platform::log(platform::LogLevel::Warn, kTrayLogTarget,
                                      "couldn't open " + command.address + ": " + opened.error());
                }
                break;
            case TrayCommand::Kind::Quit:
                // Tells the watchdog that the UI has taken over the quit. If the flag stayed set,
                // the watchdog would end the process after its delay even though the window is
                // answering.
                if (shell.ui_slot)
                    shell.ui_slot->quit_pending.store(false);
                requests.push_back(WindowRequest::Quit);
                break;
            }
        }

        const std::string_view code = i18n::current_language().code;
        // The labels were translated when the menu was made, so a later language change must be
        // pushed to each item. Remembering the code keeps the other passes from touching the menu.
        if (code != shell.menu_language) {
            for (const MenuEntry& entry : kMenuEntries)
                shell.tray->icon->set_label(entry.id, translated(entry.english));
            shell.menu_language = std::string(code);
        }

        std::uint64_t updates = 0;
        for (const ui::AppEntry& entry : shell.ui.apps)
            if (ui::app_in_state(shell.ui, entry, Filter::Updates))
                ++updates;
        std::string tooltip = updates == 0 ? std::string(kTooltip)
                                           : i18n::tr_plural(i18n::current_language(), updates,
                                                                 "Marovela Launcher · {n} update available",
                                                                 "Marovela Launcher · {n} updates available");
        // Comparing the finished text catches both a changed count and a changed language, and
        // spares the system a call on passes where neither changed.
        if (tooltip != shell.tooltip_shown) {
            shell.tray->icon->set_tooltip(tooltip);
            shell.tooltip_shown = std::move(tooltip);
        }
    }

    // Outside the tray block, so it works without a tray icon too. The flag is reset so that one
    // host request gives one Quit, not one in each pass.
    if (shell.host.quit_requested) {
        shell.host.quit_requested = false;
        requests.push_back(WindowRequest::Quit);
    }
    return requests;
}

}  // namespace marovela
