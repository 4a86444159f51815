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

// Whether the toolbar takes its compact form: a non-empty list of the range's
// own apps only, shown as cards.
bool compact_toolbar(const UiApp& app);

// The first row; sets `narrow_toolbar`. Runs inside a left-to-right row.
void toolbar(UiApp& app, std::size_t update_count, Rgba caption, Rgba sort_caption, bool& narrow_toolbar);

// The second row, drawn only while the toolbar is narrow.
void toolbar_second_row(UiApp& app, Rgba sort_caption, std::size_t update_count);

// The single-line search field bound to the text, `width` points wide (200,
// unless the row has less room).
void search_field(std::string& text, float width = kSearchFieldWidth);

}  // namespace marovela::ui
