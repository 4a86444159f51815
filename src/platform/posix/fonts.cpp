// Stand-in faces found through fontconfig: DejaVu for the text roles and Noto
// Sans CJK for the CJK collections.
#include "platform/fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <optional>

namespace marovela::platform {
namespace {

struct StandIn {
    std::string_view file;
    const char* pattern;  // a fontconfig pattern
    std::string_view family;
};

constexpr StandIn kTextFaces[] = {
    {"segoeui.ttf", "DejaVu Sans:style=Book", {}},
    {"seguisb.ttf", "DejaVu Sans:style=Bold", {}},
    {"segoeuib.ttf", "DejaVu Sans:style=Bold", {}},
    {"bahnschrift.ttf", "DejaVu Sans:style=Condensed Bold", {}},
    {"consola.ttf", "DejaVu Sans Mono:style=Book", {}},
    {"consolab.ttf", "DejaVu Sans Mono:style=Bold", {}},
};

constexpr StandIn kCollections[] = {
    {"msyh.ttc", "Noto Sans CJK SC:style=Regular", "Noto Sans CJK SC"},
    {"YuGothR.ttc", "Noto Sans CJK JP:style=Regular", "Noto Sans CJK JP"},
};

std::mutex g_fontconfig_mutex;

// One configuration for the whole run, loaded on first use and kept.
FcConfig* configuration() {
    static FcConfig* config = FcInitLoadConfigAndFonts();
    return config;
}

// The file of the best match when the match has the wanted family and style;
// fontconfig always answers something, so a foreign face is refused here.
std::optional<std::filesystem::path> find(const char* pattern_text) {
    const std::scoped_lock lock(g_fontconfig_mutex);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
    if (pattern == nullptr) return std::nullopt;
    FcConfig* config = configuration();
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = config != nullptr ? FcFontMatch(config, pattern, &result) : nullptr;
    std::optional<std::filesystem::path> path;
    FcChar8* wanted_family = nullptr;
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(pattern, FC_FAMILY, 0, &wanted_family) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcStrCmpIgnoreCase(wanted_family, family) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        path = std::filesystem::path(reinterpret_cast<const char*>(file));
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

}  // namespace

std::vector<std::filesystem::path> text_font_paths(std::string_view file_name) {
    for (const StandIn& stand_in : kTextFaces) {
        if (stand_in.file != file_name) continue;
        if (auto path = find(stand_in.pattern)) return {*path};
    }
    return {};
}

std::vector<CollectionFile> cjk_font_files(std::string_view file_name, std::string_view) {
    for (const StandIn& stand_in : kCollections) {
        if (stand_in.file != file_name) continue;
        if (auto path = find(stand_in.pattern)) return {CollectionFile{*path, std::string(stand_in.family)}};
    }
    return {};
}

}  // namespace marovela::platform
