// The theme: the toolkit styles built from the two palettes, the launcher's
// spacing and text styles, the user's theme preference and the palette of the
// effective theme. UI thread only.
#pragma once

#include "native/settings/settings.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/palette.hpp"

#include <optional>

struct ImGuiContext;
struct ImGuiStyle;

namespace marovela::ui {

enum class TextStyle : std::uint8_t { Small, Body, Monospace, Button, Heading };

struct TextStyleFont {
    FontFamily family;
    float size;
};

// The font role and size of a text style: Small 12 Body, Body 14 Body, Monospace
// 13 Mono, Button 13.5 BodyMedium, Heading 24 Display.
TextStyleFont text_style_font(TextStyle style);

// The toolkit's widget visuals for one palette, on the toolkit's own dark or light base.
ImGuiStyle palette_visuals(const Palette& palette);

// Writes the launcher's spacing metrics into a style, leaving its colours alone.
void apply_style_metrics(ImGuiStyle& style);

// Builds the dark and the light style, records the preference and puts the style
// of the effective theme into the context.
void apply_theme(ImGuiContext* context, ThemeChoice choice);

// The operating system's theme as the window layer reports it: true for dark,
// none when unknown.
void set_system_theme(std::optional<bool> dark);

// The palette widgets draw with this frame: Dark and Light as chosen; System
// follows the reported system theme, dark when none is known.
const Palette& effective_palette();

// Puts the style of the effective theme into the current context when it differs
// from the one there, so a change of the system's theme shows on the next frame.
// The frame function calls it before drawing.
void use_effective_style();

// The height of one interactive row.
inline constexpr float kRowHeight = 34;

}  // namespace marovela::ui
