// What every modal dialog is drawn in: the frame's colours and margins, the
// dialogs' widths and the header row of the app dialogs. UI thread only.
#pragma once

#include "ui/kit/palette.hpp"

#include <imgui.h>

struct ImGuiWindow;

#include <span>
#include <string_view>

namespace marovela::ui {

inline constexpr float kDialogMargin = 24;
inline constexpr float kUninstallDialogWidth = 420;

// The narrowest a dialog's content gets, however small the window.
inline constexpr float kNarrowestDialog = 1;

// `widest` (440 unless said), or the window's width minus 80 when that is
// less, but at least kNarrowestDialog: no dialog is wider than the window,
// whatever the zoom leaves it.
float dialog_width(float widest = 440);

// A row of buttons at the right end of a dialog `width` wide, drawn as they
// read: where buttons of these widths don't fit side by side (a small window
// zoomed far in), a row that wraps them onto lines of their own instead, so
// that none reaches past the dialog's left edge. Ended by end_row.
void begin_dialog_buttons(std::span<const float> widths, float width);

// Makes the next items of the current window at least `width` wide, so that an
// auto-sized dialog takes exactly the width its body asks for, and makes rows and
// wrapped texts that fill the area end at that width, whatever the window's size
// in this frame. Called first in a body, at the window's start.
void claim_dialog_width(float width);

// Paints the dialog frame (shadow and 1-point stroke) around the current window,
// whose own background is the fill; the bodies draw over it.
void paint_dialog_frame(const Palette& palette);

// Called in every frame the modal dialog `modal` is drawn, once its body is
// drawn: while the dialog opens (until its size has settled, `settled`, or the
// user pressed a key, turned the wheel or clicked), the control the keyboard
// starts on, where its ring shows, is scrolled into view with its ring. The toolkit scrolls to it only in the frame the dialog
// appears, measured before the dialog took the window's height: in a small
// window zoomed far in the control would open out of view.
void show_keyboard_start(ImGuiWindow& modal, bool settled);

// A header row: the picture at 40 x 40 (when given), 4 points, then the title in
// the Display role at 22 in text_strong and, when not empty, the subtitle as a
// mono label in text_faint; 14 points of space below. In a window too short
// for the header to stand within a third of its height the title steps down
// to 18 or 14, and a picture that would stand above it is left out; a title
// that at 14 still stands more than that keeps to the lines that stand within
// it, the last ending in "…" (whole in its tooltip).
void dialog_header_body(ImTextureID picture, std::string_view title, std::string_view subtitle);

// A label that wraps to the area's width, in the colour given.
void wrapped_label(std::string_view text, Rgba colour);

}  // namespace marovela::ui
