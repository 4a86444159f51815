// What the desktop offers the launcher besides its window: opening an address or
// a folder with the system's handler, desktop notifications, the folder picker
// and the reduced-motion preference.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marovela::platform {

// Hands `target` (a web address or a folder) to the system's handler as one
// argument, never through a command interpreter, and returns without waiting.
// Fails only when the handler cannot be started: "couldn't start it ({})".
std::expected<void, std::string> open_with_system(std::string_view target);

// Shows one desktop notification and returns once the desktop has taken it (or
// refused). Linux: the freedesktop notification service on the session bus.
// Windows: the balloon of the launcher's tray icon, which Windows 10 and later
// show as a toast; without a tray icon there is nothing to show it on.
std::expected<void, std::string> show_desktop_notification(std::string_view app_name, std::string_view title,
                                                           std::string_view body);

// Blocks while the system's folder picker is open; none when cancelled or when the
// chosen path is not valid Unicode. A start folder that does not name an existing
// folder is not used. Fails when the picker can't be shown: Linux's picker is the
// program zenity, found on the search path ("couldn't start zenity ({error})",
// "zenity failed (exit code: {code})"); Windows's the common item dialog
// ("the system's folder dialog is missing ({error})", "the system's folder dialog
// failed ({error})").
std::expected<std::optional<std::string>, std::string> pick_folder_dialog(std::optional<std::string_view> start);

// True when the user asked the desktop to reduce animation.
bool desktop_reduced_motion();

// The Windows rule for the "UserPreferencesMask" value: at least 5 bytes, and bit
// 0x02 of the fifth byte clear.
bool reduced_motion_from_mask(std::span<const std::uint8_t> mask);

}  // namespace marovela::platform
