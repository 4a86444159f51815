// The kit's symbols as anti-aliased shapes: dots and strokes measured in
// fractions of the font size, painted by coverage into the atlas.
#include "ui/kit/symbol_glyphs.hpp"

#include <algorithm>
#include <cmath>

namespace marovela::ui {
namespace {

// Draws symbols as round-ended strokes in two steps around the building of the font atlas.
// Reserving books a cell as wide as the symbol's advance and returns a record of it; after the
// atlas has packed its cells, painting finds each cell through its record and shades every pixel
// by its distance to the strokes. The record carries the font, symbol and size, so both steps
// measure the same glyph.
struct Stroke {
    float x0, y0, x1, y1;  // a dot when both ends meet
    float radius;
};

// Rounded to whole pixels, as the cell's width is taken from it. At size 20 the results are 16 for
// …, 6 for ·, 17 for → and 14 for ↗.
float advance_of(char32_t symbol, float size) {
    switch (symbol) {
    case U'…': return std::round(0.8f * size);
    case U'·': return std::round(0.32f * size);
    case U'→': return std::round(0.84f * size);
    default: return std::round(0.72f * size);  // ↗
    }
}

// The shapes of a symbol; y grows downwards from the line's top, `base` is the baseline.
std::vector<Stroke> shapes_of(char32_t symbol, float size, float base) {
    // These are radii, with floors that keep small sizes visible: at size 10 the stroke rises from
    // 0.4 to 0.55 and the dot from 0.65 to 0.7.
    const float stroke = std::max(0.55f, 0.04f * size);
    const float dot = std::max(0.7f, 0.065f * size);
    const float axis = base - 0.3f * size;
    const float s = size;
    switch (symbol) {
    case U'…': {
        const float w = advance_of(symbol, size);
        // Each dot is centred in a third of the advance, so the spacing stays even across repeated
        // glyphs, and raised by its radius to rest on the baseline.
        return {{w / 6, base - dot, w / 6, base - dot, dot},
                {w / 2, base - dot, w / 2, base - dot, dot},
                {5 * w / 6, base - dot, 5 * w / 6, base - dot, dot}};
    }
    case U'·': {
        const float w = advance_of(symbol, size);
        return {{w / 2, axis, w / 2, axis, dot}};
    }
    case U'→':
        return {{0.1f * s, axis, 0.74f * s, axis, stroke},
                {0.74f * s, axis, 0.54f * s, axis - 0.2f * s, stroke},
                {0.74f * s, axis, 0.54f * s, axis + 0.2f * s, stroke}};
    default:  // ↗
        return {{0.14f * s, base - 0.06f * s, 0.58f * s, base - 0.5f * s, stroke},
                {0.58f * s, base - 0.5f * s, 0.3f * s, base - 0.5f * s, stroke},
                {0.58f * s, base - 0.5f * s, 0.58f * s, base - 0.22f * s, stroke}};
    }
}

float distance_to(const Stroke& stroke, float px, float py) {
    const float dx = stroke.x1 - stroke.x0;
    const float dy = stroke.y1 - stroke.y0;
    const float length2 = dx * dx + dy * dy;
    float t = 0;
    // Clamping to the ends is what rounds them. A dot has length 0 and skips the division, leaving
    // t at its one point.
    if (length2 > 0) t = std::clamp(((px - stroke.x0) * dx + (py - stroke.y0) * dy) / length2, 0.0f, 1.0f);
    const float cx = stroke.x0 + t * dx - px;
    const float cy = stroke.y0 + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

}  // namespace

PendingSymbol reserve_symbol_glyph(ImFontAtlas& atlas, ImFont* font, char32_t symbol, float size) {
    const float advance = advance_of(symbol, size);
    const int width = std::max(1, static_cast<int>(advance));
    const int height = std::max(1, static_cast<int>(std::ceil(size)));
    const int rect = atlas.AddCustomRectFontGlyph(font, static_cast<ImWchar>(symbol), width, height, advance,
                                                  ImVec2(0, 0));
    return {font, symbol, size, rect};
}

void paint_symbol_glyphs(ImFontAtlas& atlas, const std::vector<PendingSymbol>& symbols) {
    unsigned char* pixels = nullptr;
    int atlas_width = 0;
    int atlas_height = 0;
    // These are the atlas's own pixels, so painting has to come before they are uploaded as a
    // texture.
    atlas.GetTexDataAsAlpha8(&pixels, &atlas_width, &atlas_height);
    if (pixels == nullptr) return;
    for (const PendingSymbol& pending : symbols) {
        const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(pending.rect);
        // A cell that was not packed has no place in the atlas to paint into.
        if (rect == nullptr || !rect->IsPacked()) continue;
        // Glyph cells start at the line's top; the baseline lies at the ascent.
        const float base = std::round(pending.font->Ascent);
        const std::vector<Stroke> shapes = shapes_of(pending.symbol, pending.size, base);
        for (int y = 0; y < rect->Height; ++y) {
            for (int x = 0; x < rect->Width; ++x) {
                float coverage = 0;
                for (const Stroke& shape : shapes) {
                    const float d = distance_to(shape, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                    // The edge fades over one pixel: with radius 0.8, a distance of 0.3 gives full
                    // coverage, 1.0 gives 0.3 and 1.3 gives none. Taking the maximum keeps the
                    // joints of an arrow from adding up.
                    coverage = std::max(coverage, std::clamp(shape.radius + 0.5f - d, 0.0f, 1.0f));
                }
                const int at = (rect->Y + y) * atlas_width + rect->X + x;
                pixels[at] = std::max(pixels[at], static_cast<unsigned char>(coverage * 255.0f + 0.5f));
            }
        }
    }
}

}  // namespace marovela::ui
