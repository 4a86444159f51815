// Window creation, window requests and the close-to-tray rule.
#include "launcher/shell/shell_app.hpp"

#include "native/model/link_checks.hpp"
#include "platform/log.hpp"

namespace marovela {
namespace {

// The UI's resize directions and the frame's edges name the same eight places.
using ui::ResizeDirection;
using platform::FrameEdge;
// apply_caption_requests casts one enum straight to the other, so a reordering of either must stop
// the build here instead of resizing from the wrong edge.
static_assert(static_cast<int>(ResizeDirection::North) == static_cast<int>(FrameEdge::North) &&
              static_cast<int>(ResizeDirection::South) == static_cast<int>(FrameEdge::South) &&
              static_cast<int>(ResizeDirection::West) == static_cast<int>(FrameEdge::West) &&
              static_cast<int>(ResizeDirection::East) == static_cast<int>(FrameEdge::East) &&
              static_cast<int>(ResizeDirection::NorthWest) == static_cast<int>(FrameEdge::NorthWest) &&
              static_cast<int>(ResizeDirection::NorthEast) == static_cast<int>(FrameEdge::NorthEast) &&
              static_cast<int>(ResizeDirection::SouthWest) == static_cast<int>(FrameEdge::SouthWest) &&
              static_cast<int>(ResizeDirection::SouthEast) == static_cast<int>(FrameEdge::SouthEast));

constexpr std::string_view kTarget = "marovela_launcher";

// A Show request runs this even when app.visible is already true, so restore and focus still reach
// a window that is shown but minimised or behind others.
void show(ShellApp& app, WindowCommands& window) {
    app.visible = true;
    window.set_visible(true);
    window.restore();
    window.focus();
}

void hide(ShellApp& app, WindowCommands& window) {
    app.visible = false;
    window.set_visible(false);
}

}  // namespace

ShellApp create_shell_app(ShellState& shell, std::shared_ptr<UiSlot> slot, bool hidden, WindowCreation creation,
                          WindowCommands& window) {
    set_ui_context(*slot, std::move(creation.repaint));
    if (BackendHandle* backend = shell.ui.backend.get()) {
        const std::scoped_lock lock(slot->quit_mutex);
        // The closure holds a bare pointer and does not own the backend, so it must not run once
        // shell.ui.backend is gone. The lock covers the write of wind_down.
        slot->wind_down = [backend] { wind_down_backend(*backend); };
    }

    if (creation.store != nullptr) {
        if (std::optional<Settings> restored = restore_settings(*creation.store)) {
            // Only All and Hidden carry over from the stored settings; any other saved filter
            // opens as All.
            if (restored->filter != Filter::All && restored->filter != Filter::Hidden)
                restored->filter = Filter::All;
            shell.ui.settings = std::move(*restored);
        }
    }
    shell.ui_slot = slot;

    auto tray = create_tray(slot, creation.tray_hooks, std::move(creation.tray_icon_rgba), creation.tray_icon_size);
    if (tray)
        shell.tray = std::move(*tray);
    else
        platform::log(platform::LogLevel::Warn, kTarget, "no tray icon: " + tray.error());
    shell.host.has_tray = shell.tray.has_value();

    shell.ui.toasts.clear();
    shell.ui.applied_theme = 255;
    shell.ui.applied_motion = 2;
    shell.ui.next_motion_check = 0;
    shell.ui.first_pass_done = false;

    ShellApp app{shell};
    if (hidden) {
        // Starting hidden needs a tray to bring the window back from. When create_tray failed,
        // has_tray is false and the window is shown despite `hidden`.
        app.visible = !shell.host.has_tray;
        window.set_visible(app.visible);
    }
    return app;
}

void apply_window_requests(ShellApp& app, std::span<const WindowRequest> requests, WindowCommands& window) {
    for (const WindowRequest request : requests) {
        switch (request) {
        case WindowRequest::Toggle:
            if (app.visible)
                hide(app, window);
            else
                show(app, window);
            break;
        case WindowRequest::Show:
            show(app, window);
            break;
        case WindowRequest::Quit:
            // Two flags, because window_closes asks two things: close_asked makes it go on without
            // a close from the frame, and quitting takes it past the close-to-tray rule. Neither
            // is cleared here, so a later Show in the same span does not call off the quit.
            app.quitting = true;
            app.close_asked = true;
            break;
        }
    }
}

bool window_closes(ShellApp& app, bool close_requested, WindowCommands& window) {
    if (!close_requested && !app.close_asked)
        return false;
    // Tests the tray itself as well as the setting: with close_to_tray on but no tray icon, the
    // close goes through, since a hidden window would have no icon to return from.
    if (!app.quitting && app.shell.tray && app.shell.ui.settings.close_to_tray) {
        hide(app, window);
        return false;
    }
    return true;
}

// Carries out each request on the window except the close, which is only handed back for the
// caller to decide on.
bool apply_caption_requests(const ui::WindowRequests& requests, WindowCommands& window) {
    if (requests.start_move)
        window.start_move();
    if (requests.begin_resize)
        window.begin_resize(static_cast<platform::FrameEdge>(*requests.begin_resize));
    // Tests whether a value is present, not whether it is true: a request holding false must still
    // reach the window to end the maximised state.
    if (requests.set_maximised)
        window.set_maximised(*requests.set_maximised);
    if (requests.minimise)
        window.minimise();
    return requests.close;
}

std::array<float, 4> shell_clear_colour(bool dark) {
    if (dark)
        return {25.0f / 255.0f, 24.0f / 255.0f, 30.0f / 255.0f, 1.0f};
    return {248.0f / 255.0f, 246.0f / 255.0f, 242.0f / 255.0f, 1.0f};
}

void open_ui_link(std::string_view url, const TargetOpener& open) {
    if (url.empty() || !open)
        return;
    // Checked before the opener sees the link. The refusal leaves the link's text out of the log,
    // while a failed open below does record it.
    if (!is_safe_https_link(url)) {
        platform::log(platform::LogLevel::Warn, kTarget, "refused to open an unsafe link");
        return;
    }
    if (auto opened = open(url); !opened)
        platform::log(platform::LogLevel::Warn, kTarget, "couldn't open " + std::string(url) + ": " + opened.error());
}

}  // namespace marovela
