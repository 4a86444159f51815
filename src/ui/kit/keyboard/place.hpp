// The keyboard keeps its place when the control that holds it goes: Pause becomes
// Resume, Install becomes the download's row and then Open, a banner is dismissed
// by its ✕, an app is hidden. The toolkit would keep the keyboard on a control
// that is no longer drawn: no ring shows, Space and Enter do nothing, and the next
// arrow moves from where the control was. Here the keyboard moves, as the frame
// ends, to the control now in the same place, else to the nearest one in the same
// card, banner, row or toolbar (the controls drawn in the same ID scope), else to
// the control that came next in the area (or the one before, at its end). A
// control whose action can't be undone (cancelling a download, uninstalling)
// never takes the keyboard this way. The control that stood in keeps the
// keyboard: one that appears later in the place left (Open, once the checksum's
// bar that had no control is done) never takes it with no key pressed.
//
// It decides by the keyboard stops (stops.hpp); the frame function calls
// keep_keyboard_place once the frame is drawn. UI thread only, between NewFrame
// and Render; the state is kept per toolkit context.
#pragma once

#include "ui/kit/keyboard/stops.hpp"

namespace marovela::ui {

// Moves the keyboard off a control that was not drawn in this frame, as above,
// and asks for the next frame at once so that the ring shows where it went.
void keep_keyboard_place();

}  // namespace marovela::ui
