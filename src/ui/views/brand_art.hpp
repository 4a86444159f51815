// The launcher's own pictures: the brand logo (one variant per theme), the brand
// mark and the footer's link icons. Their SVG sources are rasterised when the
// program is built, at the sizes the views draw them and at two and four times
// those; each size turns into a texture on first use, and a view gets the
// smallest one that covers the pixels it fills. UI thread only (textures.hpp).
#pragma once

#include "ui/kit/palette.hpp"

#include <imgui.h>

#include <span>
#include <string_view>

namespace marovela::ui {

// The logo for the theme (dark writing in the light theme, white writing in the
// dark one), stretched over the rectangle, untinted; nothing while the window's
// renderer cannot make textures.
void paint_brand_logo(ImDrawList* draw, ImVec2 min, ImVec2 max, bool dark);

// The brand mark as a texture for a square of `side` points, or null.
ImTextureID brand_mark_texture(float side);

// Whether the link name ("Website", "GitHub") has an icon; names are compared
// exactly and are never translated.
bool has_link_icon(std::string_view name);
// The link's icon, white artwork tinted with the colour, over the rectangle;
// nothing when the name has no icon.
void paint_link_icon(ImDrawList* draw, std::string_view name, ImVec2 min, ImVec2 max, Rgba tint);

// The texture of an embedded picture ("marovela-mark", "globe", ...) for a
// width of `points`, or null when there is no such picture, it does not decode or
// no renderer is installed.
ImTextureID brand_art_texture(std::string_view picture, float points);

// Of the widths a picture was drawn at (ascending), the index of the narrowest
// that is at least `pixels` wide, or of the widest when none is; -1 for none.
int pick_art_size(std::span<const int> widths, float pixels);

// Frees every texture made here; for a shell or a test that removes its renderer.
void release_brand_art();

}  // namespace marovela::ui
