// The 48-point strip across the top of the window: the brand logo, the range
// title, the settings button and, where the launcher draws its own frame, the
// caption buttons; on Windows and macOS also the window's title bar (drag to move,
// double click to maximise or restore). UI thread only.
#pragma once

#include "ui/app/host_services.hpp"
#include "ui/app/ui_app.hpp"

namespace marovela::ui {

inline constexpr float kLogoSlotWidth = 100;
inline constexpr float kMacTrafficLightGap = 72;
inline constexpr float kSettingsButtonSize = 48;
inline constexpr float kCaptionWidth = 46;
inline constexpr float kDragInset = 5;

// Draws into the current area, which is the top panel (48 tall, no margin).
void top_bar(UiApp& app, HostServices& host);

}  // namespace marovela::ui
