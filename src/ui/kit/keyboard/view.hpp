// What the keyboard takes as "in view": where a control drawn in the last frame
// shows in the frame being started, once the scroll asked for before its windows
// are drawn again is applied (by the move an arrow or Tab just landed, a page
// key, the wheel). The toolkit scrolls to the control it moves the keyboard to
// only as the control's window is drawn, so by the last frame's records alone a
// control just moved to counts as scrolled away, and a control about to scroll
// away as shown: a held arrow then took the keyboard back to the first control
// in view, and Tab's move onto a field out of view lost the field's editing.
// The arrows, Tab, the page keys and Ctrl+Tab all decide by this.
//
// UI thread only, as a frame starts: after the last frame ended and before any
// window of the new one is drawn.
#pragma once

#include <imgui_internal.h>

namespace marovela::ui {

// The part of `rect` that shows once the scroll asked for is drawn: `rect` is a
// place drawn in `window` in the last frame, where the window showed `clip` of
// its content around it. Zero area (at the place's corner) when none of it does.
ImRect shown_after_scroll(const ImGuiWindow& window, const ImRect& rect, const ImRect& clip);

// Where `rect`, a place drawn in `window` in the last frame, lies on the screen
// once the scroll asked for is drawn, clipped or not.
ImRect placed_after_scroll(const ImGuiWindow& window, const ImRect& rect);

// Where the window's scroll will be as it is drawn next, with the scroll asked
// for applied.
float scroll_y_after_asked(const ImGuiWindow& window);

// What the window will show of its content once the scroll asked for of the
// windows around it is drawn: its own view, moved along with them and cut by
// theirs (its own scroll moves what it shows, not its view). `carried` is how
// far they move what it draws. Zero height when none of it will show.
ImRect view_after_scroll_around(const ImGuiWindow& window, ImVec2* carried = nullptr);

// Where the window's own view lies once the scroll asked for of the windows
// around it is drawn, moved along with them but not cut by them.
ImRect frame_after_scroll_around(const ImGuiWindow& window);

// What can show of the window's view, as last drawn: its own view where the
// windows around it show it (a sheet's body cut by the sheet that holds it).
ImRect view_that_shows(const ImGuiWindow& window);

}  // namespace marovela::ui
