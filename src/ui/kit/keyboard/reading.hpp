// How the keyboard reads and follows scrolled areas (the app list, a sheet's body,
// the release notes): Up and Down scroll by a line where no control lies that way
// within the view, PageUp, PageDown, Home and End scroll by a page and to the
// ends, the control taking the keyboard is scrolled into view together with its
// focus ring, and Space or Enter on a control scrolled wholly out of view does
// nothing. The toolkit's own handling of these keys would move the keyboard
// instead: onto a control far out of view, or only between a dialog's buttons.
//
// The kit's navigation watch calls these as each frame starts (see
// watch_keyboard_navigation); UI thread only.
#pragma once

struct ImGuiContext;

namespace marovela::ui {

// Before the toolkit handles the keys: an arrow move that the last frame scored
// and that found no control within the view of the area being read becomes a
// scroll of that area by a line, while the area can still scroll that way.
void read_before_keys(ImGuiContext& g);

// After the toolkit handled the keys: PageUp, PageDown, Home and End scroll the
// area being read; a control the keyboard just moved to is scrolled into view with
// its ring; an activation of a control that the last frame showed nothing of is
// dropped.
void read_after_keys(ImGuiContext& g);

}  // namespace marovela::ui
