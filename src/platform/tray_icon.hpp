// The launcher's icon in the notification area with its context menu. The menu
// items carry fixed text identifiers; the handler receives the identifier of a
// clicked item, or kTrayIconClicked for a left click on the icon (a released left
// button, not a double click). The handler may run on any thread and must not
// block. Windows: Shell_NotifyIcon, added again when the taskbar restarts. Linux:
// a StatusNotifierItem where the desktop has a tray host.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::platform {

inline constexpr std::string_view kTrayIconClicked = "icon-clicked";

struct TrayMenuItem {
    std::string id;     // text identifier handed to the handler
    std::string label;  // empty id and label: a separator
};

struct TrayIconOptions {
    std::vector<std::uint8_t> icon_rgba;  // square, 8-bit RGBA
    int icon_size = 0;
    std::string tooltip;
    std::vector<TrayMenuItem> menu;
    std::function<void(std::string_view)> on_event;
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void set_tooltip(std::string_view text) = 0;
    // Relabels the item with this identifier.
    virtual void set_label(std::string_view id, std::string_view label) = 0;
};

// The icon, or the reason there is none.
std::expected<std::unique_ptr<TrayIcon>, std::string> create_tray_icon(TrayIconOptions options);

}  // namespace marovela::platform
