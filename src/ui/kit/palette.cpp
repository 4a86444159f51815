// The light and dark palettes and colour helpers.
#include "ui/kit/palette.hpp"

#include <algorithm>

namespace marovela::ui {

// Holds the light and dark palettes and converts their premultiplied colours for drawing. fade
// scales alpha along with the other channels, which keeps a colour premultiplied, and to_packed
// divides the alpha back out, so fading comes before packing.
const Palette kLightPalette = {
    .window_fill = opaque(248, 246, 242),
    .surface = opaque(238, 232, 246),
    .text = opaque(16, 16, 20),
    .text_strong = opaque(0, 0, 0),
    .text_muted = translucent(16, 16, 20, 158),
    .text_faint = translucent(16, 16, 20, 107),
    .hairline = translucent(16, 16, 20, 41),
    .border = translucent(16, 16, 20, 102),
    .accent = opaque(121, 84, 214),
    .accent_text = opaque(98, 64, 181),
    .inverse_fill = opaque(16, 16, 20),
    .inverse_text = opaque(242, 241, 238),
    .positive = opaque(10, 117, 99),
    .attention = opaque(138, 88, 0),
    .danger = opaque(179, 38, 30),
    .on_accent = opaque(255, 253, 248),
    .ink = opaque(41, 35, 53),
    .dark = false,
};

// The translucent roles repeat the numbers of .text, so a change there has to be made in each of
// them. text_muted is stored as 145, 145, 143 at alpha 153.
const Palette kDarkPalette = {
    .window_fill = opaque(25, 24, 30),
    .surface = opaque(37, 33, 50),
    .text = opaque(242, 241, 238),
    .text_strong = opaque(255, 255, 255),
    .text_muted = translucent(242, 241, 238, 153),
    .text_faint = translucent(242, 241, 238, 97),
    .hairline = translucent(242, 241, 238, 38),
    .border = translucent(242, 241, 238, 102),
    .accent = opaque(121, 84, 214),
    .accent_text = opaque(199, 181, 255),
    .inverse_fill = opaque(255, 255, 255),
    .inverse_text = opaque(11, 11, 12),
    .positive = opaque(63, 214, 184),
    .attention = opaque(255, 193, 77),
    .danger = opaque(255, 98, 89),
    .on_accent = opaque(255, 253, 248),
    .ink = opaque(41, 35, 53),
    .dark = true,
};

Rgba fade(Rgba colour, float factor) {
    const auto scale = [factor](std::uint8_t c) {
        // Adding 0.5 makes the cast below round: 153 at a factor of 0.5 becomes 77.
        const float value = static_cast<float>(c) * factor + 0.5f;
        if (!(value >= 0.0f)) return std::uint8_t{0};  // negative or not a number
        return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
    };
    return {scale(colour.r), scale(colour.g), scale(colour.b), scale(colour.a)};
}

std::uint32_t to_packed(Rgba colour) {
    // The toolkit blends straight alpha, so the channels are divided back out.
    const auto straight = [&](std::uint8_t c) -> std::uint32_t {
        if (colour.a == 0) return 0;
        // Half the alpha is added to round: 145 at alpha 153 gives back 242. The cap matters when
        // a channel exceeds its alpha: 200 at alpha 100 would give 510 and spill into the next
        // channel's byte.
        return static_cast<std::uint32_t>(std::min(255, (c * 255 + colour.a / 2) / colour.a));
    };
    return straight(colour.r) | (straight(colour.g) << 8) | (straight(colour.b) << 16) |
           (static_cast<std::uint32_t>(colour.a) << 24);
}

}  // namespace marovela::ui
