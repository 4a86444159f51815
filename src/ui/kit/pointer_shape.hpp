// The pointer's shape for a frame. Widgets ask the toolkit for its own shapes
// (ImGui::SetMouseCursor); a shape the toolkit has no name for (the zoom-in glass
// over a picture) is asked for here and wins over the toolkit's for that frame.
// The shell reads the frame's shape once, after the frame is built, and the
// window frame shows it. UI thread only, with a toolkit context current.
#pragma once

#include "platform/window_frame.hpp"

namespace marovela::ui {

// Asks for `shape` while this frame is shown; the last request of a frame wins.
void request_pointer_shape(platform::PointerShape shape);

// The shape this frame asks for: the kit's request if any, else the toolkit's
// own. Clears the kit's request for the next frame. Call after the frame's
// widgets have run (after ImGui::Render is fine).
platform::PointerShape take_frame_pointer_shape();

}  // namespace marovela::ui
