// Where a popup menu opens: under the button that opened it, or above it when it
// does not fit below, shifted along so that the whole menu stays inside the
// window. The toolkit places a popup exactly where it is told and never moves it
// back into view, so every menu of the launcher is placed through here.
// UI thread only, inside a frame.
#pragma once

#include "ui/kit/widget_core.hpp"

#include <imgui.h>

#include <string_view>

namespace marovela::ui {

// The top-left corner for a popup of `size` opened from the button `anchor`,
// `gap` points away from it, inside a window of `display`: below the button with
// their left edges aligned; above it when it does not fit below but fits above;
// otherwise on the side with more room, pushed back inside. Then moved left as far
// as needed to end at the window's right edge, but never past its left edge; a
// popup taller than the window starts at its top.
ImVec2 popup_position(const Response& anchor, ImVec2 size, ImVec2 display, float gap);

// Sets the position of the popup that `ImGui::BeginPopup(str_id)` opens next in
// the current ID scope, by popup_position with the size it will have in this
// frame (the size it had when it is not shown yet; it is hidden while it first
// measures itself). Call it after any size constraint of the popup and right
// before BeginPopup.
void place_popup(const char* str_id, const Response& anchor, float gap);

// Places the tooltip with `text` that ImGui::SetTooltip shows next beside the
// control `anchor`, kTooltipGap points away: below it, or above it where it
// doesn't fit below, and wholly inside the window, by popup_position.
inline constexpr float kTooltipGap = 8;
void place_tooltip(const Response& anchor, std::string_view text);

}  // namespace marovela::ui
