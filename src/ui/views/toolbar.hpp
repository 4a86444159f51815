// The row of controls above the app list: the update-check square, the
// hidden-apps toggle, and either the compact form (a caption and the search field)
// or the full form (view switch, search field, sort menu, update-all button),
// whose sort menu and update-all button move to a second row when the row is
// narrow. UI thread only.
#pragma once

#include "ui/app/ui_app.hpp"
#include "ui/kit/palette.hpp"

#include <string>

namespace marovela::ui {

// Under this remaining width the full form moves its sort menu and update-all
// button to the second row.
inline constexpr float kNarrowToolbarWidth = 640;
inline constexpr float kSearchFieldWidth = 200;
// The search field is never narrower than this, room for about eight characters
// between its margins: where its row leaves it less, it takes a line of its own.
inline constexpr float kLeastSearchWidth = 80;

// Whether the toolbar takes its compact form: a non-empty list of the range's
// own apps only, shown as cards.
bool compact_toolbar(const UiApp& app);

// The first row; sets `narrow_toolbar`. Runs inside a left-to-right wrapping
// row: where the window is too narrow for the search field beside the other
// controls, the field (and the view switch, when even that has no room beside
// the update-check square) goes on lines of their own under it.
void toolbar(UiApp& app, std::size_t update_count, Rgba caption, Rgba sort_caption, bool& narrow_toolbar);

// The second row, drawn only while the toolbar is narrow, inside a wrapping
// row: its controls go on lines of their own where they don't fit side by side.
void toolbar_second_row(UiApp& app, Rgba sort_caption, std::size_t update_count);

// The single-line search field bound to the text, `width` points wide (200,
// unless the row has less room; the whole line on a line of its own).
void search_field(std::string& text, float width = kSearchFieldWidth);

}  // namespace marovela::ui
