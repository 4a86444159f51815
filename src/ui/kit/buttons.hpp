// The kit's buttons and links: push buttons in three styles, the small square
// pause and cancel buttons, the two kinds of previous/next arrow buttons and the
// text link. Each allocates its space, paints itself with the palette of the
// effective theme (or the one given), reports itself for accessibility and returns
// the response; only the text link acts on its own click.
#pragma once

#include "ui/kit/widget_core.hpp"

#include <cfloat>

namespace marovela::ui {

// 0 Primary, 1 Secondary, 2 Danger; any code above 2 draws as Danger.
enum class ButtonStyle : std::uint8_t { Primary = 0, Secondary = 1, Danger = 2 };

// max(label width + 32, minimum width) x 34; a minimum width that is not a
// number counts as absent. The button is known by its label in the current ID
// scope, or by `identity` when one is given: a button whose label counts
// something ("Update 3 apps") or tells a passing state stays one control while
// its words change. Wider than `max_width` (a row narrower than the button, in
// a small window zoomed far in), it narrows to it, down to 34, and its label
// goes on over further lines, broken at its blanks, the button growing a line
// taller for each; a word longer than a line is cut with "…", and the whole
// label is then its tooltip. The label stays its name.
Response styled_button(std::string_view label, ButtonStyle style, float min_width, std::string_view identity = {},
                       float max_width = FLT_MAX);
// The width styled_button takes for that label and minimum width.
float text_width(std::string_view label, float min_width);

// 34 x 34 with a pause glyph, or a cross when `cancel`; the tooltip is its name.
Response small_button(bool cancel, std::string_view tooltip);
// 34 x 34 with a chevron pointing left (`previous`) or right.
Response app_nav_button(bool previous, std::string_view tooltip, const Palette& palette);
// A chevron button over a given rectangle, identified by the salt.
Response picture_nav_button(ImVec2 min, ImVec2 max, std::string_view salt, bool previous, std::string_view tooltip,
                            const Palette& palette);
// The text followed by " ↗" in the Mono role; a click opens the tooltip text (its address).
Response text_link(std::string_view text, std::string_view url);
// The width text_link takes for that text.
float text_link_width(std::string_view text);

}  // namespace marovela::ui
