// Sheet size, scrim, neighbours and lightbox geometry.
#include "ui/list/details_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace marovela::ui {

SheetSize sheet_size(float window_width, float window_height) {
    SheetSize size;
    // The clamp picks the preferred size and the outer min caps it to the window, as the lower
    // bound can exceed a small one: at 400 points wide the clamp gives 480 and the cap 384.
    size.width = std::min(std::clamp(window_width - 64, 480.0f, 1280.0f), std::max(window_width - 16, 1.0f));
    size.height = std::min(std::clamp(window_height - 40, 320.0f, 1000.0f), std::max(window_height - 8, 1.0f));
    size.wide = size.width >= kWideDrawer;
    return size;
}

std::uint8_t scrim_alpha(float t, bool dark) {
    // std::clamp would pass NaN on to the integer cast, so it is caught first. At t = 0.5 the
    // light theme's 52.5 rounds to 53.
    const float share = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    const float alpha = std::round((dark ? 170.0f : 105.0f) * share);  // half away from zero
    return static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
}

DrawerNeighbours drawer_neighbours(std::span<const std::string_view> candidates, std::string_view shown) {
    const auto it = std::find(candidates.begin(), candidates.end(), shown);
    const std::size_t n = candidates.size();
    if (it == candidates.end() || n == 1) return {};
    const std::size_t i = static_cast<std::size_t>(it - candidates.begin());
    // Adding n before subtracting keeps the unsigned index from going below zero: i = 0 with n = 3
    // gives 2. Of two candidates, each is both neighbours of the other.
    return {std::string(candidates[(i + n - 1) % n]), std::string(candidates[(i + 1) % n])};
}

LightboxRect lightbox_rect(float window_width, float window_height) {
    // Both margins are taken off, 2 × 96 here and 2 × 112 below. A 1280 by 800 window allows 972.8
    // by height and 1056 by width, so the picture is 972.8 by 608.
    const float by_height = (window_height - 192) / 0.625f;
    float w = std::isnan(by_height) ? window_width - 224 : std::min(window_width - 224, by_height);
    if (std::isnan(w)) w = 1;
    w = std::min(std::max(w, 1.0f), 1400.0f);
    const float h = 0.625f * w;
    return {(window_width - w) * 0.5f, (window_height - h) * 0.5f, w, h};
}

std::string lightbox_caption(std::string_view caption, std::size_t index, std::size_t count) {
    if (count < 2) return std::string(caption);
    std::string text(caption);
    if (!text.empty()) text += " \u00B7 ";
    // The index counts from zero, so index 0 of 3 reads "1/3", with the dot before it only after a
    // non-empty caption.
    return text + std::to_string(index + 1) + "/" + std::to_string(count);
}

}  // namespace marovela::ui
