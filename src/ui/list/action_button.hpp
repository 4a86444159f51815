// The action button of an app and its "…" menu, drawn through the widget kit from
// the decisions of action_row.hpp and app_menu_entries.hpp. Called by the app card,
// the range cell, the apps table and the details drawer inside a left-to-right row
// of their own. UI thread, between NewFrame and Render; a click acts in the same
// pass.
#pragma once

#include "native/model/app_status.hpp"
#include "ui/app/ui_app.hpp"

namespace marovela::ui {

// Draws the row for the entry in `status` into the current row, `avail` points
// wide; the entry is one of app.apps or a copy of one.
void action_button(UiApp& app, const AppEntry& entry, AppStatus status, float avail, bool with_website_item);

// The "…" button and, while it is open, the app's menu (at least 200 points wide).
void app_menu_button(UiApp& app, const AppEntry& entry, AppStatus status, bool with_website_item);

// The entries of the app's menu, drawn into the open popup; a chosen entry acts at
// once and closes the popup.
void app_context_menu(UiApp& app, const AppEntry& entry, AppStatus status, bool with_website_item);

}  // namespace marovela::ui
