// Font definitions and their baking into the toolkit's font atlas.
#include "ui/kit/fonts.hpp"

#include "ui/kit/opentype.hpp"
#include "ui/kit/symbol_glyphs.hpp"
#include "ui/kit/textures.hpp"

#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <span>
#include <tuple>

namespace marovela::ui {
namespace {

struct Registration {
    const char* name;
    float weight;
    FontRole role;
    FontFamily family;
};

constexpr Registration kRegistrations[] = {
    {"Body", 400, FontRole::Body, FontFamily::Proportional},
    {"Body-Medium", 500, FontRole::BodyMedium, FontFamily::Medium},
    {"Body-SemiBold", 600, FontRole::BodySemibold, FontFamily::Semibold},
    {"Display", 600, FontRole::Display, FontFamily::Display},
    {"Mono", 400, FontRole::Mono, FontFamily::Monospace},
    {"Mono-Bold", 700, FontRole::MonoBold, FontFamily::MonoBold},
};

// The sizes each family is baked at: every size a view draws it at, so that no
// text is a scaled bitmap; other sizes scale the nearest larger one.
std::span<const float> baked_sizes(FontFamily family) {
    static constexpr float kProportional[] = {12, 13, 14, 15, 16, 17, 20};
    static constexpr float kMedium[] = {12, 13.5f, 14};
    static constexpr float kSemibold[] = {14, 18, 25, 32};
    static constexpr float kDisplay[] = {16, 18, 20, 22, 24, 26, 32};
    static constexpr float kMonospace[] = {10, 11, 13};
    static constexpr float kMonoBold[] = {11, 13};
    static constexpr float kOther[] = {14};
    switch (family) {
    case FontFamily::Proportional: return kProportional;
    case FontFamily::Medium: return kMedium;
    case FontFamily::Semibold: return kSemibold;
    case FontFamily::Display: return kDisplay;
    case FontFamily::Monospace: return kMonospace;
    case FontFamily::MonoBold: return kMonoBold;
    }
    return kOther;
}

// The sizes the main window draws as it opens (top bar, toolbar, the app cards
// or the apps table, the sign-in page, the status line), baked with the fonts;
// the others (details sheet, dialogs, settings) when a view first asks.
std::span<const float> start_sizes(FontFamily family) {
    static constexpr float kProportional[] = {12, 13, 14, 15};
    static constexpr float kMedium[] = {12, 13.5f, 14};
    static constexpr float kSemibold[] = {14, 25, 32};
    static constexpr float kDisplay[] = {16, 22};
    static constexpr float kMonospace[] = {10, 11, 13};
    static constexpr float kMonoBold[] = {11};
    static constexpr float kOther[] = {14};
    switch (family) {
    case FontFamily::Proportional: return kProportional;
    case FontFamily::Medium: return kMedium;
    case FontFamily::Semibold: return kSemibold;
    case FontFamily::Display: return kDisplay;
    case FontFamily::Monospace: return kMonospace;
    case FontFamily::MonoBold: return kMonoBold;
    }
    return kOther;
}

constexpr FontFamily kFamilies[] = {FontFamily::Proportional, FontFamily::Medium,    FontFamily::Semibold,
                                    FontFamily::Display,      FontFamily::Monospace, FontFamily::MonoBold};

// Every letter of the eleven languages outside CJK (Latin with its first
// extension, Cyrillic), the spaces, dashes, quotes and bullets of their
// typography, the euro sign and the arrows; the characters of every catalogue
// are added to these.
constexpr ImWchar kTextRanges[] = {0x0020, 0x017F, 0x0400, 0x045F, 0x2000, 0x206F,
                                   0x20AC, 0x20AC, 0x2190, 0x2199, 0};

// At most this many blocks of characters are added for text on screen, which
// bounds the atlas whatever text arrives.
constexpr std::size_t kMostExtraBlocks = 4;

// Fonts beyond the table (a zoomed window's, the release notes' own zoom) are
// baked as they are asked for, within these bounds; past them the nearest
// baked font is drawn scaled. A zoom sweep thus never grows the atlas past
// about 16 million pixels of glyphs however many sizes it passes.
constexpr float kDefaultSize = 14;  // body text, the toolkit's default font
constexpr float kMostDensity = 10;     // device pixels a layout unit is baked at
constexpr float kMostPixels = 128;     // the largest pixel size a font is baked at
constexpr std::size_t kMostExtraFonts = 24;
constexpr double kMostExtraArea = 4096.0 * 4096.0;  // estimated glyph pixels of those fonts

// A font baked beyond the table: its family, layout size and device pixels a unit.
using ExtraKey = std::tuple<FontFamily, float, float>;

struct BakedFont {
    FontFamily family;
    float size;     // the layout size it draws at
    float density;  // device pixels a unit its glyphs were rasterised at
    ImFont* font;
    bool extra;     // baked on request beyond the table
    int last_used = 0;  // the frame that last drew with it
};

struct Installed {
    ImGuiContext* context = nullptr;
    FontDefinitions definitions;  // a file's bytes are held only while baking
    std::vector<ImWchar> text_ranges;
    std::vector<ImWchar> cjk_ranges;
    // Blocks of 128 characters that text on screen had and the ranges lacked (a
    // path or a system message in another script), baked from the next bake on;
    // each is named by its first character.
    std::set<ImWchar> extra_blocks;
    std::vector<ImWchar> baked_text_ranges;  // the ranges of the last bake, with the blocks
    std::vector<ImWchar> baked_cjk_ranges;
    std::vector<BakedFont> fonts;
    std::set<ExtraKey> wanted;   // fonts beyond the table a frame asked for
    std::set<ExtraKey> refused;  // fonts beyond the table that did not fit the bounds
    bool every_size = false;   // the whole size table is baked, not only the start sizes
    bool table_wanted = false;  // a frame asked for a size of the table not baked yet
    bool more_wanted = false;  // a view asked for a size or characters not baked yet
    ImTextureID texture = nullptr;  // the atlas's texture, made through the texture maker
    std::uint64_t texture_generation = 0;  // the maker's generation it was made in
    float density = 1;  // device pixels a unit of the layout: fonts are baked that much larger
    float zoom = 1;     // the window's zoom, which stretches the layout again
};

Installed& installed() {
    static Installed state;
    return state;
}

// Whether sorted ranges (pairs, ended by 0) hold the character.
bool in_ranges(std::span<const ImWchar> ranges, ImWchar c) {
    for (std::size_t i = 0; i + 1 < ranges.size() && ranges[i] != 0; i += 2) {
        if (c < ranges[i]) return false;
        if (c <= ranges[i + 1]) return true;
    }
    return false;
}

// The toolkit's FreeType rasteriser opens a face by index alone and draws a
// variable face at its default instance, so the weight is applied by naming the
// instance that has it.
std::uint32_t instance_for(const FontSource& source) {
    return source.variable && source.bytes ? weight_instance(*source.bytes, source.index, source.weight) : 0;
}

bool source_covers(const FontSource& source, char32_t c) {
    if (!source.bytes) return false;  // the built-in font has plain ASCII only
    const auto face = parse_face(*source.bytes, source.index);
    return face && face_covers(*face, c);
}

}  // namespace

bool bakes_text_character(char32_t c) { return c <= 0xFFFF && in_ranges(kTextRanges, static_cast<ImWchar>(c)); }

FontFamily family_of(FontRole role) {
    switch (role) {
    case FontRole::Body: return FontFamily::Proportional;
    case FontRole::BodyMedium: return FontFamily::Medium;
    case FontRole::BodySemibold: return FontFamily::Semibold;
    case FontRole::Display: return FontFamily::Display;
    case FontRole::Mono: return FontFamily::Monospace;
    case FontRole::MonoBold: return FontFamily::MonoBold;
    }
    return FontFamily::Proportional;
}

std::string_view family_key(FontFamily family) {
    switch (family) {
    case FontFamily::Proportional: return "proportional";
    case FontFamily::Medium: return "medium";
    case FontFamily::Semibold: return "semibold";
    case FontFamily::Display: return "display";
    case FontFamily::Monospace: return "monospace";
    case FontFamily::MonoBold: return "mono-bold";
    }
    return "proportional";
}

FontDefinitions build_font_definitions(const std::array<std::optional<SystemFace>, 6>& faces,
                                       const std::shared_ptr<const CjkFace>& cjk) {
    FontDefinitions definitions;
    definitions.fonts[std::string(kBuiltinFont)] = FontSource{};
    const std::optional<SystemFace>& body = faces[static_cast<std::size_t>(FontRole::Body)];
    const bool variable_body = body && body->variable;

    for (const Registration& row : kRegistrations) {
        const bool from_body = variable_body && (row.role == FontRole::BodyMedium || row.role == FontRole::BodySemibold);
        const std::optional<SystemFace>& face = faces[static_cast<std::size_t>(from_body ? FontRole::Body : row.role)];
        std::vector<std::string> list;
        if (face) {
            FontSource& source = definitions.fonts[row.name];
            source = FontSource{face->bytes, face->path, 0, row.weight, face->variable, 0};
            source.instance = instance_for(source);
            list.emplace_back(row.name);
        }
        // Letters a heavier or display face lacks come from the regular face of
        // the same kind.
        const bool proportional = row.family != FontFamily::Monospace && row.family != FontFamily::MonoBold;
        if (proportional && row.role != FontRole::Body && body) list.emplace_back("Body");
        if (row.role == FontRole::MonoBold && faces[static_cast<std::size_t>(FontRole::Mono)]) list.emplace_back("Mono");
        // The built-in font has plain ASCII and Latin-1 only, which every system
        // face has: it serves a family that has no face.
        if (list.empty()) list.emplace_back(kBuiltinFont);
        definitions.families[std::string(family_key(row.family))] = std::move(list);
    }
    definitions.families["mono"] = definitions.families["monospace"];

    if (cjk) {
        FontSource& source = definitions.fonts["CJK"];
        source = FontSource{cjk->bytes, {}, cjk->index, cjk->weight, cjk->variable, cjk->y_offset_factor};
        source.instance = instance_for(source);
        for (auto& [key, list] : definitions.families) list.emplace_back("CJK");
    }
    return definitions;
}

void install_fonts(ImGuiContext* context, const i18n::Language* cjk_language) {
    std::array<std::optional<SystemFace>, 6> faces;
    for (std::size_t role = 0; role < faces.size(); ++role) {
        const auto font_role = static_cast<FontRole>(role);
        // The medium and semibold files are read only when the body face can't serve them.
        const bool served_by_body = (font_role == FontRole::BodyMedium || font_role == FontRole::BodySemibold) &&
                                    faces[0] && faces[0]->variable;
        if (!served_by_body) faces[role] = system_face(font_role);
    }
    std::shared_ptr<const CjkFace> cjk;
    std::string cjk_text;
    if (cjk_language != nullptr && cjk_language->cjk_script != i18n::CjkScript::None) {
        cjk = load_cjk_font(*cjk_language);
        cjk_text = std::string(cjk_language->catalogue_text);
        for (const i18n::Language& language : i18n::languages()) cjk_text += language.native_name;
    }
    install_font_definitions(context, build_font_definitions(faces, cjk), cjk_text);
}

namespace {

// The characters of a text; an empty one has none (the builder would read a
// null text up to its terminator).
void add_text(ImFontGlyphRangesBuilder& builder, std::string_view text) {
    if (!text.empty()) builder.AddText(text.data(), text.data() + text.size());
}

// The text ranges and the characters of every catalogue outside CJK.
std::vector<ImWchar> text_ranges() {
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(kTextRanges);
    for (const i18n::Language& language : i18n::languages()) {
        if (language.cjk_script != i18n::CjkScript::None) continue;
        add_text(builder, language.catalogue_text);
        add_text(builder, language.native_name);
    }
    ImVector<ImWchar> ranges;
    builder.BuildRanges(&ranges);
    return {ranges.begin(), ranges.end()};
}

// Whether the data is the bytes of one of the definitions' fonts.
bool owned_here(const FontDefinitions& definitions, const void* data) {
    return std::any_of(definitions.fonts.begin(), definitions.fonts.end(), [&](const auto& entry) {
        return entry.second.bytes != nullptr && entry.second.bytes->data() == data;
    });
}

// Ranges (pairs, ended by 0) together with whole 128-character blocks.
std::vector<ImWchar> with_blocks(const std::vector<ImWchar>& ranges, const std::set<ImWchar>& blocks) {
    if (blocks.empty()) return ranges;
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(ranges.data());
    for (const ImWchar first : blocks) {
        const ImWchar block[] = {first, static_cast<ImWchar>(first + 0x7F), 0};
        builder.AddRanges(block);
    }
    ImVector<ImWchar> built;
    builder.BuildRanges(&built);
    return {built.begin(), built.end()};
}

// Draws the atlas from a texture of its coverage made through the texture maker,
// in place of the one an earlier upload made. The toolkit never makes the colour
// copy of the pixels, four times as large. Without a maker (before the window has
// its renderer) the atlas has no texture until `upload_font_atlas`.
void upload(Installed& state, ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    const ImTextureID texture = create_coverage_texture(
        std::span<const std::uint8_t>(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height)), width,
        height);
    // A texture of an earlier maker went with its renderer.
    if (state.texture_generation == texture_generation()) destroy_texture(state.texture);
    state.texture = texture;
    state.texture_generation = texture_generation();
    atlas.SetTexID(texture);
}

// The device pixels a unit a font of that layout size is baked at: the window's
// density times its zoom, within the bounds, in hundredths.
float glyph_density(const Installed& state, float size) {
    float density = std::min(state.density * state.zoom, kMostDensity);
    if (size > 0) density = std::min(density, kMostPixels / size);
    return std::max(0.01f, std::round(density * 100.0f) / 100.0f);
}

// How many characters ranges (pairs, ended by 0) hold.
std::size_t range_count(std::span<const ImWchar> ranges) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < ranges.size() && ranges[i] != 0; i += 2)
        count += static_cast<std::size_t>(ranges[i + 1] - ranges[i]) + 1;
    return count;
}

// The characters a font of the family is baked with.
double glyph_count(const Installed& state, FontFamily family) {
    std::size_t count = range_count(state.baked_text_ranges);
    const auto list = state.definitions.families.find(std::string(family_key(family)));
    if (list != state.definitions.families.end() && std::ranges::find(list->second, "CJK") != list->second.end())
        count += range_count(state.baked_cjk_ranges);
    return static_cast<double>(count);
}

// Bakes the installed definitions at the start sizes, or at every size, into the
// context's atlas, replacing what it held, and uploads it through the texture
// maker when one is installed. Touches only the given context, never the
// toolkit's current one outside a frame, so it may run on a helper thread.
void bake(Installed& state, bool every_size) {
    ImFontAtlas* atlas = state.context->IO.Fonts;
    for (auto& [name, source] : state.definitions.fonts) {
        if (!source.bytes && !source.file.empty()) source.bytes = read_role_face(source.file);
    }
    state.baked_text_ranges = with_blocks(state.text_ranges, state.extra_blocks);
    state.baked_cjk_ranges = with_blocks(state.cjk_ranges, state.extra_blocks);
    // The toolkit locks the atlas for the length of a frame. Baking is only
    // asked for before the frame draws anything, when no glyph points into it
    // yet, so the lock is lifted for the rebuild.
    const bool locked = atlas->Locked;
    atlas->Locked = false;
    atlas->Clear();
    // Between frames the frame count is the last frame's; at the start of one
    // (before anything is drawn) that frame's own.
    const int frame = state.context->FrameCount;
    const int last_frame = state.context->WithinFrameScope ? frame - 1 : frame;
    state.every_size = every_size;
    state.more_wanted = false;
    state.table_wanted = false;

    // Whether a source has a symbol, asked once per source and symbol.
    std::map<std::pair<std::string, char32_t>, bool> covers;
    const auto covered_by = [&](const std::string& name, char32_t symbol) {
        const auto key = std::make_pair(name, symbol);
        const auto found = covers.find(key);
        if (found != covers.end()) return found->second;
        return covers[key] = source_covers(state.definitions.fonts.at(name), symbol);
    };

    // The table's sizes at the window's density, then the fonts beyond it that
    // frames asked for, those at the zoom's pixels and those the last frame drew
    // with, the most recently used first, within the bounds.
    std::vector<BakedFont> jobs;
    for (const FontFamily family : kFamilies) {
        for (const float size : every_size ? baked_sizes(family) : start_sizes(family))
            jobs.push_back({family, size, state.density, nullptr, false});
    }
    // The toolkit's default font (body 14, which fields and plain text draw
    // with) at the zoom's pixels too.
    if (const float density = glyph_density(state, kDefaultSize); density != state.density)
        state.wanted.insert({FontFamily::Proportional, kDefaultSize, density});
    std::vector<BakedFont> extras;
    for (const ExtraKey& key : state.wanted) {
        const auto [family, size, density] = key;
        if (density == glyph_density(state, size)) extras.push_back({family, size, density, nullptr, true, frame});
    }
    std::vector<BakedFont> kept = std::exchange(state.fonts, {});
    std::ranges::sort(kept, std::greater{}, &BakedFont::last_used);
    for (const BakedFont& old : kept) {
        const bool wanted_too = state.wanted.contains({old.family, old.size, old.density});
        // A font at the zoom's pixels stays while the bounds allow, so that views
        // taking turns at one zoom are not baked again each time; those of
        // another zoom stay only while drawn.
        const bool this_zoom = old.density == glyph_density(state, old.size);
        if (old.extra && (this_zoom || old.last_used >= last_frame) && !wanted_too) extras.push_back(old);
    }
    double area = 0;
    std::size_t taken = 0;
    for (const BakedFont& extra : extras) {
        const double pixels = extra.size * extra.density;
        const double estimate = pixels * pixels * 0.4 * glyph_count(state, extra.family);
        if (taken < kMostExtraFonts && area + estimate <= kMostExtraArea) {
            area += estimate;
            ++taken;
            jobs.push_back(extra);
        } else {
            state.refused.insert({extra.family, extra.size, extra.density});
        }
    }
    state.wanted.clear();

    std::vector<PendingSymbol> symbols;
    for (BakedFont& job : jobs) {
        const FontFamily family = job.family;
        const float size = job.size;
        const auto list = state.definitions.families.find(std::string(family_key(family)));
        if (list == state.definitions.families.end()) continue;
        {
            ImFont* font = nullptr;
            bool first = true;
            // The glyphs are rasterised at the device's pixels and drawn scaled
            // back to the layout's size (below), so they land on whole pixels.
            const float pixels = size * job.density;
            // Merged faces share the first face's em, so that CJK text with its
            // tall line metrics is not drawn smaller than the Latin beside it.
            float em_pixels = pixels;
            if (const FontSource& lead = state.definitions.fonts.at(list->second.front()); lead.bytes) {
                const float span = size_span(*lead.bytes, lead.index);
                if (span > 0) em_pixels = pixels / span;
            }
            for (const std::string& name : list->second) {
                const FontSource& source = state.definitions.fonts.at(name);
                ImFontConfig config;
                config.MergeMode = !first;
                config.SizePixels = pixels;
                config.PixelSnapH = false;
                // Handed over as the atlas's own, the toolkit keeps the pointer
                // instead of copying the whole file for every font and size; it is
                // taken back below, once the atlas is built.
                config.FontDataOwnedByAtlas = source.bytes != nullptr;
                config.GlyphRanges = name == "CJK" ? state.baked_cjk_ranges.data() : state.baked_text_ranges.data();
                std::snprintf(config.Name, sizeof(config.Name), "%s %.1fpx", name.c_str(), pixels);
                if (!source.bytes) {
                    font = atlas->AddFontDefault(&config);
                } else {
                    // FreeType reads the named instance of a variable face from
                    // the index's upper 16 bits. Merged faces share the first
                    // face's baseline, which already lines them up, so the
                    // vertical offset factor is not applied again.
                    config.FontNo = static_cast<int>(source.index | (source.instance << 16));
                    if (!first) {
                        // The rasteriser maps the pixel size onto the size span.
                        const float span = size_span(*source.bytes, source.index);
                        if (span > 0) config.SizePixels = em_pixels * span;
                    }
                    font = atlas->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(source.bytes->data()),
                                                       static_cast<int>(source.bytes->size()), config.SizePixels,
                                                       &config);
                }
                first = false;
            }
            if (font == nullptr) continue;
            for (const char32_t symbol : kKitSymbols) {
                const bool covered = std::any_of(list->second.begin(), list->second.end(),
                                                 [&](const std::string& name) { return covered_by(name, symbol); });
                if (!covered) symbols.push_back(reserve_symbol_glyph(*atlas, font, symbol, pixels));
            }
            job.font = font;
            state.fonts.push_back(job);
        }
    }
    // FreeType with light hinting: stems and x-heights snap to whole pixels
    // vertically only, so small interface text is crisp while the advances, and
    // so the kit's measured widths, keep the face's design.
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    atlas->Build();
    // The bytes belong to the definitions, which outlive the atlas's use of
    // them: the atlas must not free them when it is cleared or destroyed.
    for (ImFontConfig& config : atlas->ConfigData) {
        if (owned_here(state.definitions, config.FontData)) config.FontDataOwnedByAtlas = false;
    }
    paint_symbol_glyphs(*atlas, symbols);
    const float default_density = glyph_density(state, kDefaultSize);
    for (const BakedFont& baked : state.fonts) {
        baked.font->Scale = 1.0f / baked.density;
        const bool body = baked.family == FontFamily::Proportional && baked.size == kDefaultSize;
        if (body && (!baked.extra || baked.density == default_density)) state.context->IO.FontDefault = baked.font;
    }
    upload(state, *atlas);
    // The built atlas no longer reads the files' bytes; the next bake reads them
    // again. The atlas's own pointers to them are dropped with them.
    for (auto& [name, source] : state.definitions.fonts) {
        if (source.file.empty() || !source.bytes) continue;
        for (ImFontConfig& config : atlas->ConfigData) {
            if (config.FontData == source.bytes->data()) config.FontData = nullptr;
        }
        source.bytes = nullptr;
    }
    atlas->Locked = locked;
    // Inside a frame the toolkit's current font was one of the fonts just replaced.
    if (state.context->WithinFrameScope && state.context->FontStack.empty()) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(state.context);
        ImGui::SetCurrentFont(ImGui::GetDefaultFont());
        ImGui::SetCurrentContext(previous);
    }
}

}  // namespace

void install_font_definitions(ImGuiContext* context, const FontDefinitions& definitions, std::string_view cjk_text) {
    Installed& state = installed();
    if (state.context != context || context->IO.Fonts->Fonts.empty()) {
        // A new context: its atlas was never drawn from a texture made here, nor
        // has it drawn any text yet.
        state.texture = nullptr;
        state.every_size = false;
        state.extra_blocks.clear();
    }
    state.context = context;
    state.definitions = definitions;
    state.text_ranges = text_ranges();

    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(state.text_ranges.data());
    add_text(builder, cjk_text);
    for (ImWchar c = 0x3000; c < 0x3100; ++c) builder.AddChar(c);
    for (ImWchar c = 0xFF01; c < 0xFF5F; ++c) builder.AddChar(c);
    ImVector<ImWchar> cjk_ranges;
    builder.BuildRanges(&cjk_ranges);
    state.cjk_ranges.assign(cjk_ranges.begin(), cjk_ranges.end());

    bake(state, state.every_size);
}

bool set_font_density(float density) {
    if (!std::isfinite(density)) return false;
    density = std::clamp(std::round(density * 100.0f) / 100.0f, 0.5f, 4.0f);
    Installed& state = installed();
    if (density == state.density) return false;
    state.density = density;
    if (state.context != nullptr && state.context->IO.Fonts->IsBuilt()) bake(state, state.every_size);
    return true;
}

float font_density() { return installed().density; }

void upload_font_atlas() {
    Installed& state = installed();
    if (state.context == nullptr || !state.context->IO.Fonts->IsBuilt()) return;
    if (state.texture != nullptr && state.texture_generation == texture_generation()) return;
    upload(state, *state.context->IO.Fonts);
}

void bake_every_size() {
    Installed& state = installed();
    if (state.context != nullptr && !state.every_size) bake(state, true);
}

bool fonts_wanted() { return installed().more_wanted; }

void want_characters(std::string_view text) {
    Installed& state = installed();
    if (state.context == nullptr || state.baked_text_ranges.empty()) return;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        if (c < 0x80 || c > 0xFFFF) continue;  // ASCII is always baked; the toolkit draws 16 bits only
        const auto character = static_cast<ImWchar>(c);
        if (in_ranges(state.baked_text_ranges, character)) continue;
        if (state.definitions.fonts.contains("CJK") && in_ranges(state.baked_cjk_ranges, character)) continue;
        const auto block = static_cast<ImWchar>(character & ~ImWchar{0x7F});
        if (state.extra_blocks.size() >= kMostExtraBlocks || state.extra_blocks.contains(block)) continue;
        state.extra_blocks.insert(block);
        state.more_wanted = true;
    }
}

bool bake_wanted_fonts() {
    Installed& state = installed();
    if (!state.more_wanted || state.context == nullptr) return false;
    bake(state, state.every_size || state.table_wanted);
    return true;
}

void set_font_zoom(float zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) return;
    Installed& state = installed();
    if (zoom == state.zoom) return;
    state.zoom = zoom;
    // What did not fit at the zoom before may fit at this one.
    state.refused.clear();
    // The default font at the zoom's pixels is baked with the next bake.
    if (state.context != nullptr) state.more_wanted = true;
}

ImFont* font_for(FontFamily family, float size) {
    Installed& state = installed();
    const float layout = wanted_size(family, size);
    const float density = glyph_density(state, layout);
    const int frame = state.context != nullptr ? state.context->FrameCount : 0;
    BakedFont* exact = nullptr;
    BakedFont* same_size = nullptr;  // the layout size at another density
    BakedFont* table = nullptr;      // the table's nearest size, as the table picks it
    BakedFont* largest = nullptr;
    for (BakedFont& baked : state.fonts) {
        if (baked.family != family) continue;
        if (baked.size == layout && baked.density == density) exact = &baked;
        if (baked.size == layout &&
            (same_size == nullptr || std::abs(baked.density - density) < std::abs(same_size->density - density)))
            same_size = &baked;
        if (baked.extra) continue;
        if (baked.size >= size && (table == nullptr || baked.size < table->size)) table = &baked;
        if (largest == nullptr || baked.size > largest->size) largest = &baked;
    }
    if (exact != nullptr) {
        exact->last_used = frame;
        return exact->font;
    }
    if (state.context != nullptr) {
        // Outside a frame the atlas may change at once; inside one the glyphs
        // already placed point into it, so the nearest baked font stands in for
        // this frame and a later one bakes the rest.
        const std::span<const float> sizes = baked_sizes(family);
        const bool in_table = density == state.density && std::ranges::find(sizes, layout) != sizes.end();
        const ExtraKey key{family, layout, density};
        if (ImGui::GetCurrentContext() == state.context && !state.context->WithinFrameScope) {
            if (in_table) {
                bake(state, true);
                return font_for(family, size);
            }
            if (!state.refused.contains(key)) {
                state.wanted.insert(key);
                bake(state, state.every_size);
                if (!state.refused.contains(key)) return font_for(family, size);
            }
        } else if (in_table) {
            state.table_wanted = true;
            state.more_wanted = true;
        } else if (!state.refused.contains(key)) {
            state.wanted.insert(key);
            state.more_wanted = true;
        }
    }
    BakedFont* stand_in = same_size != nullptr ? same_size : table != nullptr ? table : largest;
    if (stand_in != nullptr) {
        // A stand-in is kept only for a font that will not be baked.
        if (state.refused.contains({family, layout, density})) stand_in->last_used = frame;
        return stand_in->font;
    }
    return ImGui::GetIO().FontDefault != nullptr ? ImGui::GetIO().FontDefault : ImGui::GetFont();
}

float wanted_size(FontFamily family, float size) {
    const std::span<const float> sizes = baked_sizes(family);
    for (const float baked : sizes) {
        if (baked >= size) return baked;
    }
    // Past the table a size is baked as it is, to a half unit.
    return std::isfinite(size) ? std::round(size * 2.0f) / 2.0f : sizes.back();
}

}  // namespace marovela::ui
