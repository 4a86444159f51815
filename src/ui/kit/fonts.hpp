// The font definitions handed to the toolkit: the six registered fonts over the
// role faces, the family lists with their fallbacks, the CJK fallback face, and the
// baked fonts that widgets pick by family and size. UI thread only, except that
// the start fonts may be installed on a helper thread while nothing else uses
// the toolkit (see bake_start_fonts).
#pragma once

#include "ui/i18n/languages.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/system_fonts.hpp"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ImFont;
struct ImGuiContext;

namespace marovela::ui {

// The families widgets select; each role draws from one.
enum class FontFamily : std::uint8_t { Proportional, Medium, Semibold, Display, Monospace, MonoBold };

FontFamily family_of(FontRole role);
std::string_view family_key(FontFamily family);

// Font data registered under a name. No bytes: the toolkit's built-in font. A
// source read from a file lets its bytes go once the atlas is baked and reads
// them again for the next bake.
struct FontSource {
    FontBytes bytes;
    std::filesystem::path file;  // empty: the bytes are kept
    std::uint32_t index = 0;
    float weight = 400;  // the "wght" axis setting
    bool variable = false;
    float y_offset_factor = 0;
    // The named instance of a variable face that draws it at the weight (0: the
    // face as it stands); see weight_instance.
    std::uint32_t instance = 0;
};

struct FontDefinitions {
    std::map<std::string, FontSource> fonts;
    std::map<std::string, std::vector<std::string>> families;  // family key -> font names, first wins
};

inline constexpr std::string_view kBuiltinFont = "Builtin";

// The definitions over the given role faces (indexed by FontRole) and CJK face.
FontDefinitions build_font_definitions(const std::array<std::optional<SystemFace>, 6>& faces,
                                       const std::shared_ptr<const CjkFace>& cjk);

// Builds the definitions from the system's faces and the CJK face of the language
// (when it has a CJK script and a face), bakes them into the context's font atlas
// and makes Body 14 the default font, replacing the fonts installed before.
void install_fonts(ImGuiContext* context, const i18n::Language* cjk_language);
// The same with explicit definitions (tests, the gallery); `cjk_text` lists the
// CJK characters to bake (the CJK language's catalogue and names).
void install_font_definitions(ImGuiContext* context, const FontDefinitions& definitions, std::string_view cjk_text);

// The installed font of the family for that size, baked at the device pixels
// the window draws a unit with (its density times its zoom). The sizes of the
// table (the smallest at least as large stands for a size) are baked at the
// window's density, those the main window opens with at once and the rest when
// first asked for; a size past the table, or any at a zoomed window's pixels,
// is baked as asked for, within bounds: at most 10 pixels a unit and 128 a
// font, 24 such fonts and about 16 million pixels of glyphs, the most recently
// asked for first; those of another zoom that the last frame did not draw go
// at the next bake. A font not baked yet is baked at once outside a frame;
// inside one the nearest baked font stands in (the same size at another
// density, else the table's) and the font is wanted for a later bake. The
// default font when none is installed.
ImFont* font_for(FontFamily family, float size);

// Whether the kit bakes the character from the faces of every family; the CJK
// face bakes, besides, the characters of the CJK language's catalogue.
bool bakes_text_character(char32_t c);

// The size a request for that size is baked at: the table's smallest at least
// as large, past the table the size itself to a half unit.
float wanted_size(FontFamily family, float size);

// Whether a frame asked for a size, or characters, that are not baked yet.
bool fonts_wanted();
// Text drawn this frame: characters that no baked range holds (a folder name or
// a system message in another script) are wanted, in whole blocks of 128, for
// the next frame's bake; four blocks at most in all. Inside or outside a frame.
void want_characters(std::string_view text);
// Bakes what frames asked for and found missing (sizes, characters) with the
// fonts kept (see font_for); call between frames, or at the start of one
// before anything is drawn. True when it did.
bool bake_wanted_fonts();
// The window's zoom, which stretches the layout on top of the density: fonts
// asked for from now on are baked at the density times the zoom. Bakes nothing
// itself. The window loop sets it before each frame.
void set_font_zoom(float zoom);
// The device pixels a unit of the layout stands for where the window stretches
// the layout (the monitor's scale on Windows, a dense screen's on Linux): the
// fonts are baked that many times larger and drawn scaled back, so that the
// stretched text is as sharp as the screen. Layout sizes stay as they are; a
// font's FontSize is its baked pixel size and its Scale the inverse density.
// A new density (rounded to hundredths, within 0.5 to 4) bakes again at once:
// outside a frame only. True when it changed.
bool set_font_density(float density);
float font_density();
// Draws the installed atlas from a texture made through the installed texture
// maker, when it has none of that maker yet: the window calls it once its
// renderer is up, since the fonts are baked before. Each bake uploads again.
void upload_font_atlas();
// Bakes every size of the table now, outside a frame (programs that draw single
// frames, such as the tests).
void bake_every_size();

// The characters the kit draws as shapes when no face of a family has them.
inline constexpr char32_t kKitSymbols[] = {U'…', U'↗', U'→', U'·'};

}  // namespace marovela::ui
