// Every letter of each embedded catalogue can be drawn: it lies in the ranges the
// kit bakes and a face of the language covers it, or it is one of the symbols the
// kit draws itself. The faces are Debian's stand-ins for the system faces (DejaVu
// Sans for the body face, Noto Sans CJK for the CJK fallback faces).
#include "catalogue_expectations.hpp"

#include "support/font_packages.hpp"
#include "support/log_capture.hpp"
#include "ui/i18n/embedded_catalogues.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/font_files.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/opentype.hpp"
#include "platform/text/unicode.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace marovela::i18n::sources {
namespace {


// The letters of the catalogue's translations that can't be drawn, each with one
// source whose translation holds it.
std::map<char32_t, std::string> undrawable(const Catalog& catalog, const std::function<bool(char32_t)>& drawn) {
    std::map<char32_t, std::string> out;
    for (const CatalogueEntryText& entry : entries_of(catalog)) {
        const std::string_view text = entry.translation;
        for (std::size_t pos = 0; pos < text.size();) {
            char32_t c = 0;
            const std::size_t length = text::decode_at(text, pos, c);
            if (length == 0) {
                out.emplace(0xFFFD, entry.source);
                ++pos;
                continue;
            }
            pos += length;
            if (c == U'\n' || c == U'\t' || c == U'|') continue;
            if (std::find(std::begin(ui::kKitSymbols), std::end(ui::kKitSymbols), c) != std::end(ui::kKitSymbols))
                continue;
            if (!drawn(c)) out.emplace(c, entry.source);
        }
    }
    return out;
}

std::vector<std::string> shown(const std::map<char32_t, std::string>& letters) {
    std::vector<std::string> out;
    for (const auto& [c, source] : letters) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        std::string letter;
        text::append_utf8(letter, c);
        out.push_back(std::string(code) + " " + letter + " in the translation of \"" + source + "\"");
    }
    return out;
}

struct Faces {
    std::vector<std::uint8_t> body_bytes;
    std::optional<ui::FontFace> body;
    std::shared_ptr<const ui::CjkFace> cjk;
    std::optional<ui::FontFace> cjk_face;
};

// The stand-in faces of a language; empty optionals when a package is missing.
Faces load_faces(const Language& language) {
    Faces faces;
    if (const auto path = testing::real_font("truetype/dejavu/DejaVuSans.ttf")) {
        faces.body_bytes = testing::read_bytes(*path);
        faces.body = ui::parse_face(faces.body_bytes, 0);
    }
    if (language.cjk_script != CjkScript::None) {
        if (const auto path = testing::real_font("opentype/noto/NotoSansCJK-Regular.ttc")) {
            const ui::CjkFile files[] = {
                {*path, language.cjk_script == CjkScript::Japanese ? "Noto Sans CJK JP" : "Noto Sans CJK SC"}};
            faces.cjk = ui::search_cjk_font(language.cjk_script, files, std::nullopt);
            if (faces.cjk) faces.cjk_face = ui::parse_face(*faces.cjk->bytes, faces.cjk->index);
        }
    }
    return faces;
}

// The same, read once per script: the CJK collection alone is some 19 MB.
const Faces& faces_for(const Language& language) {
    static std::map<CjkScript, Faces> loaded;
    auto found = loaded.find(language.cjk_script);
    if (found == loaded.end()) found = loaded.emplace(language.cjk_script, load_faces(language)).first;
    return found->second;
}

// Whether the language draws the character with these faces: the body face within
// the baked ranges, and for a CJK language its CJK face (which bakes every
// character of the language's catalogue).
std::function<bool(char32_t)> drawn_with(const Faces& faces) {
    return [&faces](char32_t c) {
        if (ui::bakes_text_character(c) && faces.body && ui::face_covers(*faces.body, c)) return true;
        return faces.cjk_face && ui::face_covers(*faces.cjk_face, c);
    };
}

class CatalogueGlyphs : public ::testing::TestWithParam<std::string_view> {};

TEST_P(CatalogueGlyphs, EveryLetterIsDrawn) {
    const std::string_view text = embedded_catalogue(GetParam());
    if (text.empty()) GTEST_SKIP() << "no catalogue built in for " << GetParam();
    const Language& language = *language_by_code(GetParam());
    const Faces& faces = faces_for(language);
    if (!faces.body) MAROVELA_FONT_PACKAGE_MISSING("fonts-dejavu-core");
    if (language.cjk_script != CjkScript::None && !faces.cjk_face) MAROVELA_FONT_PACKAGE_MISSING("fonts-noto-cjk");
    testing::LogCapture quiet;
    const std::vector<std::string> letters = shown(undrawable(parse_catalog(text), drawn_with(faces)));
    EXPECT_TRUE(letters.empty()) << GetParam() << ", letters no face draws:" << listed(letters);
}

INSTANTIATE_TEST_SUITE_P(Codes, CatalogueGlyphs, ::testing::ValuesIn(catalogue_codes()),
                         [](const ::testing::TestParamInfo<std::string_view>& info) { return test_name_of(info.param); });

// The check on small catalogues: a letter outside the baked ranges (Cyrillic supplement), and a Chinese
// letter in a language without a CJK face, are named; the Japanese face draws it.
TEST(CatalogueGlyphs, NamesLettersNoFaceDraws) {
    const Faces& german = faces_for(*language_by_code("de"));
    const Faces& japanese = faces_for(*language_by_code("ja"));
    if (!german.body) MAROVELA_FONT_PACKAGE_MISSING("fonts-dejavu-core");
    if (!japanese.cjk_face) MAROVELA_FONT_PACKAGE_MISSING("fonts-noto-cjk");
    const Catalog catalog = parse_catalog(
        "\tNumber\tNr. \xD4\x81 \xC3\xBC\xC5\x91\xD0\x96 \xC2\xAB\xE2\x80\xAF\xC2\xBB \xE2\x80\xA6\r\n"  // ԁ üőЖ « » …
        "\tSettings\t\xE8\xAE\xBE\xE7\xBD\xAE\r\n");                                                            // 设置
    EXPECT_THAT(shown(undrawable(catalog, drawn_with(german))),
                ::testing::ElementsAre("U+0501 \xD4\x81 in the translation of \"Number\"",
                                       "U+7F6E \xE7\xBD\xAE in the translation of \"Settings\"",
                                       "U+8BBE \xE8\xAE\xBE in the translation of \"Settings\""));
    EXPECT_THAT(shown(undrawable(catalog, drawn_with(japanese))),
                ::testing::ElementsAre("U+0501 \xD4\x81 in the translation of \"Number\""));
}

}  // namespace
}  // namespace marovela::i18n::sources
