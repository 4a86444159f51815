// The two colour palettes every view draws with. Colours are 8-bit RGBA with
// premultiplied alpha; translucent roles are the palette's text colour at a fixed
// opacity.
#pragma once

#include <cstdint>

namespace marovela::ui {

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    friend constexpr bool operator==(Rgba, Rgba) = default;
};

constexpr Rgba opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }

// A straight colour at an opacity, stored premultiplied (each channel rounded).
constexpr Rgba translucent(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const auto mul = [a](std::uint8_t c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
    return {mul(r), mul(g), mul(b), a};
}

struct Palette {
    Rgba window_fill;
    Rgba surface;
    Rgba text;
    Rgba text_strong;
    Rgba text_muted;
    Rgba text_faint;
    Rgba hairline;
    Rgba border;
    Rgba accent;
    Rgba accent_text;
    Rgba inverse_fill;
    Rgba inverse_text;
    Rgba positive;
    Rgba attention;
    Rgba danger;
    Rgba on_accent;
    Rgba ink;
    bool dark = false;
};

extern const Palette kLightPalette;
extern const Palette kDarkPalette;

// All four premultiplied channels times the factor, rounded and clamped to 0..255.
Rgba fade(Rgba colour, float factor);

// The colour in the toolkit's packed straight-alpha form.
std::uint32_t to_packed(Rgba colour);

}  // namespace marovela::ui
