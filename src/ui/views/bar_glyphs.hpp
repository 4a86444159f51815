// The two symbols of the window's bars that the text faces may lack, drawn as
// shapes at the size of a 17-point glyph: the settings gear and the circular
// arrow of the update check, and the spinner shown while a check runs.
#pragma once

#include "ui/kit/palette.hpp"

#include <imgui.h>

namespace marovela::ui {

void paint_gear(ImDrawList* draw, ImVec2 centre, float size, Rgba colour);
void paint_refresh_arrow(ImDrawList* draw, ImVec2 centre, float size, Rgba colour);
// A three-quarter ring turning once a second; it asks for the next frame at once.
void paint_spinner(ImDrawList* draw, ImVec2 centre, float size, Rgba colour, double time);

}  // namespace marovela::ui
