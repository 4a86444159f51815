// The tray on Linux. A StatusNotifierItem needs a tray host on the session bus;
// this build does not speak that protocol yet, so the launcher takes its path
// without a tray (a close ends the program, a hidden start shows the window).
#include "platform/tray_icon.hpp"

namespace marovela::platform {

std::expected<std::unique_ptr<TrayIcon>, std::string> create_tray_icon(TrayIconOptions) {
    return std::unexpected(std::string("this desktop has no tray host"));
}

}  // namespace marovela::platform
