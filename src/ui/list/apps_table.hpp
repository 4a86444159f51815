// The apps table: the list's second form, one header row whose titles sort the
// list and one row per visible app with its icon and name, status chip, version,
// release date and action button. A click on a row's app cell opens the details
// drawer. Called by the list view once per pass while the view is the table; UI
// thread, between NewFrame and Render.
#pragma once

#include "ui/app/ui_app.hpp"

#include <imgui.h>

#include <cstddef>
#include <span>

namespace marovela::ui {

// Draws the table for `visible` (indices into app.apps, in display order). A
// header click takes effect at the end of the call: the current key flips its
// direction, another key becomes current in its natural direction. A click on an
// app cell sets app.selected_app; nothing else of `app` changes here (the action
// buttons and their menus act on their own). The table is `height` points tall,
// its body scrolling below the header; 0 fills the rest of the area.
void apps_table(UiApp& app, std::span<const std::size_t> visible, ImU32 text_muted, float height = 0);

}  // namespace marovela::ui
