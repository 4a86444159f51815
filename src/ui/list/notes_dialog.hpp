// The body of the modal dialog that shows one app's release notes: a tinted
// header with the app's name, version and release date, the notes in a scrolling
// area at the user's notes zoom, and a footer with a "What's new" link and
// "Close". The dialog host draws the modal around it (no inner margin) once per
// pass. UI thread, between NewFrame and Render.
#pragma once

#include "ui/app/ui_app.hpp"

#include <string_view>

namespace marovela::ui {

struct NotesDialogSize {
    float width = 0;
    float height = 0;
    friend bool operator==(const NotesDialogSize&, const NotesDialogSize&) = default;
};

// min(max(W − 64, 1), 880) by min(max(H − 48, 1), 760) for a window of W by H.
NotesDialogSize notes_dialog_size(float window_width, float window_height);

// Draws the body, or sets `close` and draws nothing when the app left the list or
// holds no release. "Close" sets `close`.
void notes_dialog(bool& close, UiApp& app, std::string_view app_id);

}  // namespace marovela::ui
