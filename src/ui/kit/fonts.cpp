// Font definitions and their baking into the toolkit's font atlas.
#include "ui/kit/fonts.hpp"

#include "ui/kit/opentype.hpp"
#include "ui/kit/symbol_glyphs.hpp"

#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cstdio>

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
std::vector<float> baked_sizes(FontFamily family) {
    switch (family) {
    case FontFamily::Proportional: return {12, 13, 14, 15, 16, 17, 20};
    case FontFamily::Medium: return {12, 13.5f, 14};
    case FontFamily::Semibold: return {14, 18, 25, 32};
    case FontFamily::Display: return {16, 18, 20, 22, 24, 26, 32};
    case FontFamily::Monospace: return {10, 11, 13};
    case FontFamily::MonoBold: return {11, 13};
    }
    return {14};
}

constexpr FontFamily kFamilies[] = {FontFamily::Proportional, FontFamily::Medium,    FontFamily::Semibold,
                                    FontFamily::Display,      FontFamily::Monospace, FontFamily::MonoBold};

// Every letter of the eleven languages outside CJK, and the punctuation and
// arrows the kit draws.
const ImWchar kTextRanges[] = {0x0020, 0x024F, 0x0400, 0x04FF, 0x2000, 0x206F,
                               0x20A0, 0x20CF, 0x2190, 0x21FF, 0};

struct Installed {
    FontDefinitions definitions;  // keeps the font bytes alive for the atlas
    std::vector<ImWchar> cjk_ranges;
    std::map<FontFamily, std::vector<std::pair<float, ImFont*>>> fonts;
};

Installed& installed() {
    static Installed state;
    return state;
}

bool source_covers(const FontSource& source, char32_t c) {
    if (!source.bytes) return false;  // the built-in font has plain ASCII only
    const auto face = parse_face(*source.bytes, source.index);
    return face && face_covers(*face, c);
}

}  // namespace

bool bakes_text_character(char32_t c) {
    for (const ImWchar* range = kTextRanges; range[0] != 0; range += 2)
        if (c >= range[0] && c <= range[1]) return true;
    return false;
}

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
    const std::vector<std::string> default_list = {std::string(kBuiltinFont)};
    const std::optional<SystemFace>& body = faces[static_cast<std::size_t>(FontRole::Body)];
    const bool variable_body = body && body->variable;

    for (const Registration& row : kRegistrations) {
        const bool from_body = variable_body && (row.role == FontRole::BodyMedium || row.role == FontRole::BodySemibold);
        const std::optional<SystemFace>& face = faces[static_cast<std::size_t>(from_body ? FontRole::Body : row.role)];
        std::vector<std::string> list;
        if (face) {
            definitions.fonts[row.name] = FontSource{face->bytes, 0, row.weight, face->variable, 0};
            list.emplace_back(row.name);
        }
        // Letters a heavier or display face lacks come from the regular face of
        // the same kind before the built-in font.
        const bool proportional = row.family != FontFamily::Monospace && row.family != FontFamily::MonoBold;
        if (proportional && row.role != FontRole::Body && body) list.emplace_back("Body");
        if (row.role == FontRole::MonoBold && faces[static_cast<std::size_t>(FontRole::Mono)]) list.emplace_back("Mono");
        list.insert(list.end(), default_list.begin(), default_list.end());
        definitions.families[std::string(family_key(row.family))] = std::move(list);
    }
    definitions.families["mono"] = definitions.families["monospace"];

    if (cjk) {
        definitions.fonts["CJK"] = FontSource{cjk->bytes, cjk->index, cjk->weight, cjk->variable, cjk->y_offset_factor};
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

void install_font_definitions(ImGuiContext* context, const FontDefinitions& definitions, std::string_view cjk_text) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    Installed& state = installed();
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->Clear();
    state.fonts.clear();
    state.definitions = definitions;

    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(kTextRanges);
    builder.AddText(cjk_text.data(), cjk_text.data() + cjk_text.size());
    for (ImWchar c = 0x3000; c < 0x3100; ++c) builder.AddChar(c);
    for (ImWchar c = 0xFF01; c < 0xFF5F; ++c) builder.AddChar(c);
    ImVector<ImWchar> cjk_ranges;
    builder.BuildRanges(&cjk_ranges);
    state.cjk_ranges.assign(cjk_ranges.begin(), cjk_ranges.end());

    std::vector<PendingSymbol> symbols;
    for (const FontFamily family : kFamilies) {
        const auto list = state.definitions.families.find(std::string(family_key(family)));
        if (list == state.definitions.families.end()) continue;
        for (const float size : baked_sizes(family)) {
            ImFont* font = nullptr;
            bool first = true;
            // Merged faces share the first face's em, so that CJK text with its
            // tall line metrics is not drawn smaller than the Latin beside it.
            float em_pixels = size;
            if (const FontSource& lead = state.definitions.fonts.at(list->second.front()); lead.bytes) {
                const float span = size_span(*lead.bytes, lead.index);
                if (span > 0) em_pixels = size / span;
            }
            for (const std::string& name : list->second) {
                const FontSource& source = state.definitions.fonts.at(name);
                ImFontConfig config;
                config.MergeMode = !first;
                config.SizePixels = size;
                config.PixelSnapH = false;
                config.FontDataOwnedByAtlas = false;
                config.GlyphRanges = name == "CJK" ? state.cjk_ranges.data() : kTextRanges;
                std::snprintf(config.Name, sizeof(config.Name), "%s %.1fpx", name.c_str(), size);
                if (!source.bytes) {
                    font = atlas->AddFontDefault(&config);
                } else {
                    // The toolkit's rasteriser draws a variable face at its default
                    // instance; the weight setting is kept with the source. Merged
                    // faces share the first face's baseline, which already lines
                    // them up, so the vertical offset factor is not applied again.
                    config.FontNo = static_cast<int>(source.index);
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
                const bool covered = std::any_of(list->second.begin(), list->second.end(), [&](const std::string& name) {
                    return source_covers(state.definitions.fonts.at(name), symbol);
                });
                if (!covered) symbols.push_back(reserve_symbol_glyph(*atlas, font, symbol, size));
            }
            state.fonts[family].emplace_back(size, font);
        }
    }
    // FreeType with light hinting: stems and x-heights snap to whole pixels
    // vertically only, so small interface text is crisp while the advances, and
    // so the kit's measured widths, keep the face's design.
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    atlas->Build();
    paint_symbol_glyphs(*atlas, symbols);
    if (const auto body = state.fonts.find(FontFamily::Proportional); body != state.fonts.end()) {
        for (const auto& [size, font] : body->second) {
            if (size == 14) ImGui::GetIO().FontDefault = font;
        }
    }
    ImGui::SetCurrentContext(previous);
}

ImFont* font_for(FontFamily family, float size) {
    const auto found = installed().fonts.find(family);
    if (found == installed().fonts.end() || found->second.empty()) return ImGui::GetFont();
    for (const auto& [baked, font] : found->second) {
        if (baked >= size) return font;
    }
    return found->second.back().second;
}

}  // namespace marovela::ui
