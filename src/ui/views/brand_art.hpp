// The launcher's own pictures: the brand logo (one variant per theme), the brand
// mark and the footer's link icons, rasterised from their SVG sources when the
// program is built and turned into textures on first use. UI thread only.
#pragma once

#include "ui/kit/palette.hpp"

#include <imgui.h>

#include <string_view>

namespace marovela::ui {

// The logo for the theme, stretched over the rectangle; nothing while the
// window's renderer cannot make textures.
void paint_brand_logo(ImDrawList* draw, ImVec2 min, ImVec2 max, bool dark);

// The brand mark as a texture, or null.
ImTextureID brand_mark_texture();

// A link icon ("Website" is the globe) tinted with the colour over the
// rectangle; false when the name has no icon.
bool has_link_icon(std::string_view name);
void paint_link_icon(ImDrawList* draw, std::string_view name, ImVec2 min, ImVec2 max, Rgba tint);

}  // namespace marovela::ui
