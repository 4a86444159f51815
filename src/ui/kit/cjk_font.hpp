// The CJK fallback face of Simplified Chinese and Japanese: a face picked by family
// name from the system's font collections, searched once per language and kept.
#pragma once

#include "ui/i18n/languages.hpp"
#include "ui/kit/opentype.hpp"
#include "ui/kit/system_fonts.hpp"

#include <memory>
#include <span>

namespace marovela::ui {

struct CjkFace {
    FontBytes bytes;
    std::uint32_t index = 0;  // the face inside the collection
    float weight = 400;       // the weight-axis setting
    bool variable = true;
    float y_offset_factor = 0;  // vertical shift, as a fraction of the font size
    std::string family;
};

struct CjkCandidate {
    std::string_view file;
    std::string_view family;
};

std::vector<CjkCandidate> cjk_candidates(i18n::CjkScript script);

inline constexpr std::uintmax_t kCjkFontSizeLimit = 104857600;  // 100 MiB

// Searches the files in order for a face of the family wanted in each; `body` is
// the Body face (or none) that the CJK face is lined up with. Logs the outcome.
struct CjkFile {
    std::filesystem::path path;
    std::string family;
};
std::shared_ptr<const CjkFace> search_cjk_font(i18n::CjkScript script, std::span<const CjkFile> files,
                                               const std::optional<SystemFace>& body);

// The face for the language, from the per-language cache or searched once in the
// system's font folder. None for a language without a CJK script.
std::shared_ptr<const CjkFace> load_cjk_font(const i18n::Language& language);

// The vertical offset factor that lines a CJK face up with the Body face.
float cjk_offset_factor(FaceMetrics body, FaceMetrics cjk);

}  // namespace marovela::ui
