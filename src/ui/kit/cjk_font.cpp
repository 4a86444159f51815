// CJK faces: the candidate collections, the family and subfamily search inside a
// collection, the vertical alignment with the Body face and the language cache.
#include "ui/kit/cjk_font.hpp"

#include "platform/fonts.hpp"
#include "platform/log.hpp"
#include "platform/text/ascii.hpp"

#include <map>
#include <mutex>

namespace marovela::ui {
namespace {

// Picks one face of an installed font collection for a language's CJK script and works out how far
// to shift it to sit level with the Body face. `load_cjk_font` turns the script's candidates into
// a list of files, and `search_cjk_font` takes the first file that can be read and holds the
// wanted family. The result, found or not, is kept per language code for as long as the process
// runs.
constexpr std::string_view kLogTarget = "marovela_launcher_ui::cjk_font";
constexpr std::uint32_t kMaxFaces = 64;

bool any_equals(const std::vector<std::string>& names, std::string_view wanted) {
    for (const std::string& name : names) {
        if (text::equals_ignoring_ascii_case(name, wanted)) return true;
    }
    return false;
}

std::string_view script_name(i18n::CjkScript script) {
    return script == i18n::CjkScript::Chinese ? "Chinese" : "Japanese";
}

std::string_view script_list(i18n::CjkScript script) {
    return script == i18n::CjkScript::Chinese
               ? "PingFang SC, Hiragino Sans GB, Heiti SC, Microsoft YaHei, SimSun, Noto Sans CJK SC and WenQuanYi"
               : "Hiragino Sans, Yu Gothic, Meiryo, MS Gothic, Noto Sans CJK JP, Noto Sans JP, IPAGothic and "
                 "TakaoGothic";
}

// The index of the wanted family's regular face, else of its first face.
std::optional<std::uint32_t> find_family(std::span<const std::uint8_t> data, std::string_view family) {
    // Name IDs of the OpenType name table: 16 and 17 are the typographic family and subfamily, 1
    // and 2 the older pair. A match under either ID counts.
    constexpr std::uint16_t kFamilyIds[] = {16, 1};
    constexpr std::uint16_t kSubfamilyIds[] = {17, 2};
    std::optional<std::uint32_t> remembered;
    for (std::uint32_t index = 0; index < kMaxFaces; ++index) {
        const std::optional<FontFace> face = parse_face(data, index);
        // The first index that doesn't parse ends the walk, so running past the last face is the
        // normal way out; a face remembered by then still counts.
        if (!face) break;
        if (!any_equals(face_names(*face, kFamilyIds), family)) continue;
        if (any_equals(face_names(*face, kSubfamilyIds), "regular")) return index;
        // If faces 1 (Bold) and 3 (Regular) belong to the family, the answer is 3; without the
        // Regular one it is 1.
        if (!remembered) remembered = index;
    }
    return remembered;
}

}  // namespace

std::vector<CjkCandidate> cjk_candidates(i18n::CjkScript script) {
    switch (script) {
    case i18n::CjkScript::None: return {};
    case i18n::CjkScript::Chinese: return {{"msyh.ttc", "Microsoft YaHei"}, {"simsun.ttc", "SimSun"}};
    case i18n::CjkScript::Japanese:
        return {{"YuGothR.ttc", "Yu Gothic"}, {"meiryo.ttc", "Meiryo"}, {"msgothic.ttc", "MS Gothic"}};
    }
    return {};
}

// The downward shift, as a share of the font size, that puts both baselines level when the two
// lines are centred on the same height. With ascenders 0.9 (body) and 0.8 and line heights 1.2 and
// 1.5, it is 0.1 + 0.15 = 0.25.
float cjk_offset_factor(FaceMetrics body, FaceMetrics cjk) {
    return (body.ascender - cjk.ascender) + (cjk.line_height - body.line_height) * 0.5f;
}

// The order of `files` is the order of preference. A file that can't be used only moves the search
// on to the next; null comes back once all have failed.
std::shared_ptr<const CjkFace> search_cjk_font(i18n::CjkScript script, std::span<const CjkFile> files,
                                               const std::optional<SystemFace>& body) {
    for (const CjkFile& file : files) {
        FontFileRead read = read_font_file(file.path, kCjkFontSizeLimit);
        if (read.outcome == FontFileRead::Outcome::Skipped) continue;
        if (read.outcome == FontFileRead::Outcome::TooLarge) {
            platform::log(platform::LogLevel::Warn, kLogTarget,
                          display_path(file.path) + " is too large to load as a font (" +
                              std::to_string(read.size) + " bytes)");
            continue;
        }
        if (read.outcome == FontFileRead::Outcome::Unreadable) {
            platform::log(platform::LogLevel::Warn, kLogTarget,
                          "couldn't read " + display_path(file.path) + ": " + read.error);
            continue;
        }
        const std::optional<std::uint32_t> index = find_family(*read.bytes, file.family);
        if (!index) {
            platform::log(platform::LogLevel::Debug, kLogTarget,
                          "no " + file.family + " face in " + display_path(file.path));
            continue;
        }
        platform::log(platform::LogLevel::Info, kLogTarget,
                      std::string(script_name(script)) + " text uses " + file.family + " from " +
                          display_path(file.path) + " (face " + std::to_string(*index) + ")");
        auto face = std::make_shared<CjkFace>();
        const FaceMetrics body_metrics = body ? face_metrics(*body->bytes, 0) : FaceMetrics{};
        // Reads the metrics from the bytes, so it has to stay ahead of the move below.
        face->y_offset_factor = cjk_offset_factor(body_metrics, face_metrics(*read.bytes, *index));
        face->bytes = std::move(read.bytes);
        face->index = *index;
        face->family = file.family;
        return face;
    }
    platform::log(platform::LogLevel::Warn, kLogTarget,
                  "no " + std::string(script_name(script)) + " font found on this system (looked for " +
                      std::string(script_list(script)) + ")");
    return nullptr;
}

std::shared_ptr<const CjkFace> load_cjk_font(const i18n::Language& language) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const CjkFace>, std::less<>> cache;
    // Held through the whole search, not just the lookup: a second thread asking meanwhile waits
    // and then finds the cached answer instead of reading the files again.
    const std::scoped_lock lock(mutex);
    if (const auto found = cache.find(language.code); found != cache.end()) return found->second;
    std::shared_ptr<const CjkFace> face;
    if (language.cjk_script != i18n::CjkScript::None) {
        std::vector<CjkFile> files;
        // Files are gathered candidate by candidate, which keeps every file of a preferred family
        // ahead of the next family's.
        for (const CjkCandidate& candidate : cjk_candidates(language.cjk_script)) {
            for (platform::CollectionFile& file : platform::cjk_font_files(candidate.file, candidate.family)) {
                files.push_back({std::move(file.path), std::move(file.family)});
            }
        }
        face = search_cjk_font(language.cjk_script, files, system_face(FontRole::Body));
    }
    // Null is stored too, so a language without a CJK script, or one whose search failed, isn't
    // searched again; a font installed later is not noticed until the next start.
    cache.emplace(std::string(language.code), face);
    return face;
}

}  // namespace marovela::ui
