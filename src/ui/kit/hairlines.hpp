// One-pixel lines that land on whole device pixels. The toolkit strokes a line
// along its centre and adds half a point of its own, so a 1-px stroke placed on a
// pixel edge smears into two half-strength rows. These fill exactly one row or
// column of device pixels instead, at the screen's pixel density (the fonts'), so an
// outline or a rule reads as one crisp line. UI thread only, inside a frame.
#pragma once

#include "ui/kit/palette.hpp"

#include <imgui.h>

namespace marovela::ui {

// A horizontal hairline from x0 to x1 whose top edge is `top`; the edges are
// moved to the nearest device pixel boundary.
void hairline_h(ImDrawList* draw, float x0, float x1, float top, Rgba colour);
// A vertical hairline from y0 to y1 whose left edge is `left`.
void hairline_v(ImDrawList* draw, float left, float y0, float y1, Rgba colour);
// The outline just inside the rectangle: its outermost row or column of pixels on
// each side, each pixel painted once (so translucent colours stay even).
void hairline_rect(ImDrawList* draw, ImVec2 min, ImVec2 max, Rgba colour);

}  // namespace marovela::ui
