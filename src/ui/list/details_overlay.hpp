// The details overlay: over the window, a darkening scrim, the details sheet in
// its middle (details_panel) and, above both, the picture lightbox. It owns the
// opening and closing of the sheet: which app it shows, the eased animation, the
// keys that act on it (Escape, left and right arrows, only while no modal dialog
// shows), the sheet's size and the previous and next app. The frame drawing calls
// it once per frame after the central area and before the dialog host. UI thread.
#pragma once

#include "native/model/catalogue.hpp"
#include "ui/app/ui_app.hpp"

#include <string_view>

namespace marovela::ui {

void details_overlay(UiApp& app);

// Where the overlay finds an app's details texts; the built-in catalogue's unless
// a caller (the screenshot gallery) hands its own.
using DetailsLookup = const AppDetails* (*)(std::string_view app_id);
void details_overlay(UiApp& app, DetailsLookup details_for);

// Moves the current picture by the arrow keys pressed in this frame, wrapping;
// does nothing for fewer than two pictures or while a widget holds the keyboard.
void picture_keys(UiApp& app, std::size_t count, bool left, bool right);

}  // namespace marovela::ui
