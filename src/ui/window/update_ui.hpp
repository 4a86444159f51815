// One whole frame of the launcher's window: settles the minimise shortcut, the
// language and its fonts, the zoom, the theme, reduced motion, the community link
// and the repaint deadline, then draws the top bar, the status line, the central
// panel, the details overlay, the one modal dialog, the toasts and, where the
// launcher draws its own frame, the window's border and resize edges. At its end
// it hands the frame's repaint answer (ui/kit/repaint.hpp) to the pass. The shell
// calls it once per frame after the tick and the tray step. UI thread only.
#pragma once

#include "ui/app/host_services.hpp"
#include "ui/app/tick.hpp"
#include "ui/app/ui_app.hpp"

namespace marovela::ui {

inline constexpr float kTopBarHeight = 48;
inline constexpr float kStatusBarHeight = 34;
inline constexpr float kMinUiZoom = 0.2f;
inline constexpr float kMaxUiZoom = 5.0f;
inline constexpr float kMinNotesZoom = 0.5f;
inline constexpr float kMaxNotesZoom = 3.0f;

void update_ui(UiApp& app, PassContext& pass, HostServices& host);

// Installs the face a Chinese or Japanese choice needs when another is installed.
// Call between frames, since the toolkit's font atlas is locked inside one; true
// when the atlas was rebuilt (the kit uploads it again itself). UI thread.
bool install_language_fonts(UiApp& app);

// The notes zoom after one frame's keys and zoom multiplier.
float next_notes_zoom(float zoom, float multiplier, bool reset, bool zoom_in, bool zoom_out);

}  // namespace marovela::ui
