// The pure decisions of the details overlay: the sheet's size for a window, the
// scrim's opacity during the opening animation, the neighbours of the shown app
// in the list as shown, and the lightbox's picture rectangle. Any thread.
#pragma once

#include "ui/list/details_panel.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace marovela::ui {

struct SheetSize {
    float width = 0;
    float height = 0;
    bool wide = false;
    friend bool operator==(const SheetSize&, const SheetSize&) = default;
};

// min(clamp(W − 64, 480, 1280), max(W − 16, 1)) by min(clamp(H − 40, 320, 1000),
// max(H − 8, 1)); wide from 900 points.
SheetSize sheet_size(float window_width, float window_height);

// The scrim's alpha at openness t: round(170 t) on the dark theme, round(105 t) on
// the light one, t clamped to 0..1 (0 when it is not a number).
std::uint8_t scrim_alpha(float t, bool dark);

// The previous and next app of `shown` in `candidates`, wrapping at both ends;
// none when it isn't there or is alone.
DrawerNeighbours drawer_neighbours(std::span<const std::string_view> candidates, std::string_view shown);

struct LightboxRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const LightboxRect&, const LightboxRect&) = default;
};

// The 16:10 picture of the lightbox, centred, with at least 112 points left and
// right and 96 above and below, never wider than 1400 or narrower than 1.
LightboxRect lightbox_rect(float window_width, float window_height);

// The lightbox's caption for the picture at `index` of `count`.
std::string lightbox_caption(std::string_view caption, std::size_t index, std::size_t count);

}  // namespace marovela::ui
