// The minimise, maximise, restore and close buttons of the launcher's own title
// bar. The title bar turns a click into a window request.
#pragma once

#include "ui/kit/widget_core.hpp"

namespace marovela::ui {

enum class CaptionKind : std::uint8_t { Minimize = 0, Maximize = 1, Restore = 2, Close = 3 };

// Allocates `width` (46 but in a bar too narrow for it) x bar height and senses
// the cell without its top 5 points (and, for Close, its right 5 points), so
// that the window edge stays grabbable.
Response caption_button(CaptionKind kind, float bar_height, float width = 46);

}  // namespace marovela::ui
