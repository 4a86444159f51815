// One column of the range view: a rounded panel with the member's instrument drawn
// in its colour, its name and, for an app of the list, its status, version line,
// action button and "Learn more"; for a member the list doesn't hold, "Coming
// soon". UI thread.
#pragma once

#include "ui/app/ui_app.hpp"
#include "ui/kit/palette.hpp"
#include "ui/list/list_layout.hpp"

#include <imgui.h>

namespace marovela::ui {

inline constexpr float kRangeCellMinContentHeight = 432.0f;
inline constexpr float kRangeIllustrationHeight = 142.0f;

// Draws the cell at the layout cursor, as wide as the available width, and moves
// the cursor below it.
void range_cell(UiApp& app, const RangeEntry& entry);

// The narrowest a cell may be drawn: an app's action row within its margins,
// with `spacing` between the row's widgets.
float narrowest_range_cell(float spacing);

// The member's colour in the palette: Drums amber, Saxo teal, Guitar red, Violin
// purple, the piano and any other app the accent purple.
Rgba range_member_colour(const Palette& palette, RangeMember member);

// The member's drawing around the centre of its illustration `width` wide.
void paint_range_member(ImDrawList* draw, RangeMember member, ImVec2 centre, float width, const Palette& palette);

}  // namespace marovela::ui
