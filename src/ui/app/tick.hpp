// The UI's per-pass logic, run once per pass of the window loop before the tray
// step and before anything is drawn, also while the window is hidden in the tray.
// It keeps the backend configured, starts feed checks and local refreshes on time,
// folds every queued backend event into UiApp, shows toasts, sends desktop
// notifications once per app and version, queues automatic updates, forwards a
// quit request, and asks for another pass within a minute.
#pragma once

#include "ui/app/host_services.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/kit/repaint.hpp"

#include <optional>

namespace marovela::ui {

// What the window loop tells a pass, and what the pass asks of the loop.
struct PassContext {
    double ui_time = 0;           // seconds of the UI clock
    std::optional<bool> focused;  // none when the windowing layer cannot tell
    // The next pass is wanted within this many seconds: 0 at once, none only on
    // input or a wake. The soonest request of the pass wins; the tick asks here,
    // the frame's drawing through the kit (repaint.hpp), whose answer the frame
    // function hands over at its end.
    std::optional<double> repaint_after;

    void request_repaint_after(double seconds) { repaint_after = sooner_repaint(repaint_after, seconds); }
    void request_repaint_after(std::optional<double> seconds) {
        if (seconds) request_repaint_after(*seconds);
    }
};

inline constexpr std::int64_t kRefocusRefreshSeconds = 30;
inline constexpr std::int64_t kRefreshSeconds = 300;
inline constexpr std::int64_t kAutoCheckSeconds = 300;
inline constexpr double kTickRepaintSeconds = 60;

void tick(UiApp& app, PassContext& pass, HostServices& host);

}  // namespace marovela::ui
