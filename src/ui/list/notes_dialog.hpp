// The body of the modal dialog that shows one app's release notes: a tinted
// header with the app's name, version and release date, the notes in a scrolling
// area at the user's notes zoom, and a footer with a "What's new" link and
// "Close". A dialog too short for header, footer and a few lines of the notes
// between them (a small window zoomed far in) scrolls as a whole. The dialog
// host draws the modal around it (no inner margin) once per pass. UI thread,
// between NewFrame and Render.
#pragma once

#include "ui/app/ui_app.hpp"

#include <string_view>

namespace marovela::ui {

struct NotesDialogSize {
    float width = 0;
    float height = 0;
    friend bool operator==(const NotesDialogSize&, const NotesDialogSize&) = default;
};

// min(max(W − a, 1), 880) by min(max(H − b, 1), 760) for a window of W by H,
// where the margins a = clamp(W − 240, 16, 64) and b = clamp(H − 240, 16, 48)
// shrink in a small window (one zoomed far in) before the dialog does.
NotesDialogSize notes_dialog_size(float window_width, float window_height);

// Draws the body, or sets `close` and draws nothing when the app left the list or
// holds no release. "Close" sets `close`.
void notes_dialog(bool& close, UiApp& app, std::string_view app_id);

}  // namespace marovela::ui
