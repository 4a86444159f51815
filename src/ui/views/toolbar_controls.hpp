// Three controls of the toolbar: the switch between cards and the table, the
// sort menu of the card view and the button that updates every app with an
// update. UI thread only.
#pragma once

#include "native/settings/settings.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/kit/palette.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace marovela::ui {

struct ViewEntry {
    ViewMode mode;
    std::string hover_text;  // translated
};

struct ViewSwitchColours {
    Rgba selected_fill;
    Rgba selected_icon;
    Rgba hover_fill;
    Rgba hover_icon;
    Rgba idle_icon;
};

// Two touching 34-point squares; a click selects the entry's view. Each drawn
// button's rectangle is appended to `drawn`.
void view_switch(std::span<const ViewEntry> entries, ViewMode& view, const ViewSwitchColours& colours,
                 std::vector<ImRect>& drawn);

// The (key, descending) pair the card view sorts by, which the menu shows.
std::pair<SortKey, bool> card_sort(const Settings& settings);

// The menu button with the current card sort; its popup holds the four choices.
// Where a row has less room than its width (a small window zoomed far in), it
// narrows to `max_width`, down to two row heights, and cuts its label with "…"
// (the whole label then shows as a tooltip).
void sort_menu(UiApp& app, float max_width = FLT_MAX);
// The width the menu button takes in a row with room: at least 190 points.
float sort_menu_width(const Settings& settings);
// The least width that shows the button's label whole.
float sort_menu_least_width(const Settings& settings);
// The four choices inside the popup.
void sort_menu_items(Settings& settings);

// "Update 1 app" or "Update all ({count})"; a click submits Install for every
// app with an update that is not hidden and has no job. No wider than
// `max_width` (its label cut with "…" where it must narrow).
void update_all_button(UiApp& app, std::size_t count, float max_width = FLT_MAX);
std::string update_all_label(std::size_t count);
// The width the button takes for that count.
float update_all_width(std::size_t count);

}  // namespace marovela::ui
