// What the window's accessibility clients are told of the frame just drawn,
// made from the UI's records of that frame (ui::access_records) on the UI
// thread; the frame keeps it for the clients' own threads.
#pragma once

#include "platform/access_tree.hpp"
#include "ui/kit/widget_core.hpp"

#include <span>

namespace marovela {

// The records as the window's areas and controls: first the top bar, the main
// area and the status bar, then whatever was open over them (the dialog, the
// details sheet, a menu) in the order it was drawn; the controls follow in the
// same order of areas, each area's in drawing order. `scale` turns the
// toolkit's units into the drawing area's physical pixels, for a control's
// whole rectangle, the part of it that is seen and an area's bounds alike. A
// control keeps its record's identity; an area's identity lies above every
// control's. A text drawn as a control's own label is no element of its own:
// the control already carries its words as its name.
platform::AccessSnapshot access_snapshot(std::span<const ui::AccessRecord> records, float scale);

}  // namespace marovela
