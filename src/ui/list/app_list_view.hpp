// The body of the window's central area: the apps of the visible list as the range
// view (the Marovela range with placeholders for members the list doesn't hold),
// the card grid split into installed and other apps, the apps table, or the empty
// state. The central area calls it inside its scroll area once per pass. UI thread.
#pragma once

#include "ui/app/ui_app.hpp"

#include <imgui.h>

#include <cstddef>
#include <span>

namespace marovela::ui {

// Draws the layout for the visible apps, given as indices into app.apps in display
// order; `text_muted` colours the empty state's label. The only state it changes is
// the sort after a click on a table header, and what its cards, cells and menus do.
void app_list_view(UiApp& app, std::span<const std::size_t> visible, ImU32 text_muted);

// The plain grid of app cards for these app ids, as wide as the current area; an
// empty run draws nothing and takes no space.
void card_grid(UiApp& app, std::span<const std::string_view> ids);

}  // namespace marovela::ui
