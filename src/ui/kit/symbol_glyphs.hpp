// Vector shapes for the kit's symbols ("…", "↗", "→", "·") when no face of a
// font has them: reserved as custom glyphs of the font atlas and painted into the
// atlas after it is built, so they never show as a missing-glyph box.
#pragma once

#include <imgui.h>

#include <vector>

namespace marovela::ui {

struct PendingSymbol {
    ImFont* font = nullptr;
    char32_t symbol = 0;
    float size = 0;
    int rect = -1;
};

// Reserves the glyph's cell in the atlas; call before the atlas is built.
PendingSymbol reserve_symbol_glyph(ImFontAtlas& atlas, ImFont* font, char32_t symbol, float size);

// Paints the reserved glyphs into the built atlas's alpha texture.
void paint_symbol_glyphs(ImFontAtlas& atlas, const std::vector<PendingSymbol>& symbols);

}  // namespace marovela::ui
