// One tile of the card grid: the app's version and a link to the maker's site in a
// header strip, its icon, two-tone title and tagline, a status chip, the version
// line, headline and release date, and the action button at the bottom. Hovering
// runs an accent bar along the top edge; a click on the card outside its controls
// opens the app's details. UI thread.
#pragma once

#include "ui/app/ui_app.hpp"
#include "native/model/app_status.hpp"
#include "ui/kit/palette.hpp"

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>

namespace marovela::ui {

inline constexpr float kCardPadding = 20.0f;
// A card narrower than its action row within kCardPadding (a small window
// zoomed far in) narrows its side padding, down to this.
inline constexpr float kLeastCardPadding = 8.0f;
inline constexpr float kCardHeaderHeight = 40.0f;
inline constexpr float kCardIconSide = 56.0f;

// Draws the card of the app with that id into the rectangle; nothing when the list
// holds no such app. The grid has reserved the rectangle.
void app_card(UiApp& app, std::string_view app_id, ImVec2 min, ImVec2 max);

// The header's version text: "1.2.0 → 1.3.0" while an update waits, else "v" and
// the installed version, else "v" and the latest release; none without either.
std::optional<std::string> card_version_text(const AppEntry& entry, AppStatus status);

// The card's accent: the app's own colour when installed, else the muted colour
// blended towards it by the hover value t.
Rgba card_accent(const Palette& palette, const AppEntry& entry, bool installed, float t);

}  // namespace marovela::ui
