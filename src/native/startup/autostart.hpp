// The switch that lets the launcher start by itself, hidden in the tray, when the
// user logs in. The UI thread calls these synchronously, in the frame in which
// the user clicked.
#pragma once

#include <expected>
#include <string>

namespace marovela {

// True when the system's log-in list holds the launcher's entry; never fails.
bool autostart_enabled();

// On: writes the entry for this program (replacing an earlier one). Off: removes
// it; a missing entry counts as success. Fails with "couldn't change the startup
// list ({})" or "couldn't find this program ({})".
std::expected<void, std::string> set_autostart(bool on);

}  // namespace marovela
