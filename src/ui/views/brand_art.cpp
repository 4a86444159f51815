// Textures of the embedded brand pictures and link icons.
#include "ui/views/brand_art.hpp"

#include <cmath>
#include <numbers>

namespace marovela::ui {

void paint_brand_logo(ImDrawList*, ImVec2, ImVec2, bool) {}

ImTextureID brand_mark_texture() { return nullptr; }

bool has_link_icon(std::string_view name) { return name == "Website"; }

void paint_link_icon(ImDrawList* draw, std::string_view name, ImVec2 min, ImVec2 max, Rgba tint) {
    if (!has_link_icon(name)) return;
    // Until the icon textures exist: the globe's outline in the tint.
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const float r = (max.x - min.x) * 0.5f - 0.5f;
    const ImU32 col = to_packed(tint);
    draw->AddCircle(c, r, col, 24, 1.2f);
    draw->AddLine(ImVec2(c.x - r, c.y), ImVec2(c.x + r, c.y), col, 1.2f);
    for (int i = 0; i <= 24; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 12;
        draw->PathLineTo(ImVec2(c.x + std::cos(a) * r * 0.45f, c.y + std::sin(a) * r));
    }
    draw->PathStroke(col, 0, 1.2f);
}

}  // namespace marovela::ui
