// CJK faces: the family and subfamily search in collections, the size cap, the
// not-found warning, the vertical offset and the per-language cache.
#include "ui/kit/cjk_font.hpp"

#include "ui/kit/font_files.hpp"
#include "ui/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marovela::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class CjkFaces : public ::testing::Test {
protected:
    void SetUp() override {
        const auto regular = testing::real_font("opentype/noto/NotoSerifCJK-Regular.ttc");
        const auto bold = testing::real_font("opentype/noto/NotoSerifCJK-Bold.ttc");
        if (!regular || !bold) GTEST_SKIP() << "fonts-noto-cjk is not installed";
        m_regular = *regular;
        m_bold = *bold;
    }
    // The index of the first face of a collection whose typographic family is this one.
    std::uint32_t face_of(const std::filesystem::path& path, const std::string& family) {
        const std::vector<std::uint8_t> bytes = testing::read_bytes(path);
        constexpr std::uint16_t kIds[] = {16, 1};
        for (std::uint32_t i = 0; i < 64; ++i) {
            const auto face = parse_face(bytes, i);
            if (!face) break;
            for (const std::string& name : face_names(*face, kIds)) {
                if (name == family) return i;
            }
        }
        ADD_FAILURE() << "no " << family << " in " << path;
        return 0;
    }

    testing::TempFolder m_temp;
    std::filesystem::path m_regular;
    std::filesystem::path m_bold;
};

TEST_F(CjkFaces, RegularFaceOfTheFamilyWins) {
    const std::uint32_t jp_regular = face_of(m_regular, "Noto Serif CJK JP");
    const std::uint32_t jp_bold = face_of(m_bold, "Noto Serif CJK JP");
    const std::uint32_t kr_regular = face_of(m_regular, "Noto Serif CJK KR");
    testing::write_bytes(m_temp / "YuGothR.ttc",
                         testing::build_collection({{m_regular, kr_regular}, {m_bold, jp_bold}, {m_regular, jp_regular}}));
    const CjkFile files[] = {{m_temp / "YuGothR.ttc", "noto serif cjk jp"}};
    testing::LogCapture log;
    const auto face = search_cjk_font(i18n::CjkScript::Japanese, files, std::nullopt);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->index, 2u);
    EXPECT_EQ(face->weight, 400);
    EXPECT_TRUE(face->variable);
    EXPECT_THAT(log.texts(), ElementsAre("Japanese text uses noto serif cjk jp from " +
                                         (m_temp / "YuGothR.ttc").string() + " (face 2)"));
}

TEST_F(CjkFaces, FirstFaceWhenNoneIsRegularAndPrefixesDontMatch) {
    const std::uint32_t jp_bold = face_of(m_bold, "Noto Serif CJK JP");
    const std::uint32_t sc_bold = face_of(m_bold, "Noto Serif CJK SC");
    testing::write_bytes(m_temp / "all-bold.ttc",
                         testing::build_collection({{m_bold, sc_bold}, {m_bold, jp_bold}, {m_bold, jp_bold}}));
    const CjkFile prefix[] = {{m_temp / "all-bold.ttc", "Noto Serif CJK"}};
    testing::LogCapture log;
    EXPECT_EQ(search_cjk_font(i18n::CjkScript::Chinese, prefix, std::nullopt), nullptr);
    const std::vector<std::string> texts = log.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "no Noto Serif CJK face in " + (m_temp / "all-bold.ttc").string());
    EXPECT_EQ(texts[1],
              "no Chinese font found on this system (looked for PingFang SC, Hiragino Sans GB, Heiti SC, Microsoft "
              "YaHei, SimSun, Noto Sans CJK SC and WenQuanYi)");

    const CjkFile exact[] = {{m_temp / "all-bold.ttc", "Noto Serif CJK JP"}};
    const auto face = search_cjk_font(i18n::CjkScript::Japanese, exact, std::nullopt);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->index, 1u);
}

TEST_F(CjkFaces, OversizedAndMissingFilesMoveOn) {
    {
        std::ofstream big(m_temp / "msyh.ttc", std::ios::binary);
        big.write("ttcf", 4);
    }
    std::filesystem::resize_file(m_temp / "msyh.ttc", kCjkFontSizeLimit + 1);
    const std::uint32_t sc = face_of(m_regular, "Noto Serif CJK SC");
    testing::write_bytes(m_temp / "simsun.ttc", testing::build_collection({{m_regular, sc}}));
    const CjkFile files[] = {{m_temp / "missing.ttc", "Noto Serif CJK SC"},
                             {m_temp / "msyh.ttc", "Noto Serif CJK SC"},
                             {m_temp / "simsun.ttc", "Noto Serif CJK SC"}};
    testing::LogCapture log;
    const auto face = search_cjk_font(i18n::CjkScript::Chinese, files, std::nullopt);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->index, 0u);
    ASSERT_GE(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, (m_temp / "msyh.ttc").string() + " is too large to load as a font (104857601 bytes)");
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warn);
}

TEST_F(CjkFaces, OffsetLinesUpWithTheBodyFace) {
    EXPECT_NEAR(cjk_offset_factor({0.8f, 1.2f}, {0.8f, 1.4f}), 0.1f, 1e-6);
    EXPECT_NEAR(cjk_offset_factor({0.9f, 1.2f}, {0.8f, 1.2f}), 0.1f, 1e-6);
    const auto body_path = testing::real_font("truetype/dejavu/DejaVuSans.ttf");
    if (!body_path) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    SystemFace body{std::make_shared<const std::vector<std::uint8_t>>(testing::read_bytes(*body_path)), false, *body_path};
    const FaceMetrics body_metrics = face_metrics(*body.bytes, 0);
    // DejaVu Sans: ascender 1901, descender -483, no line gap, 2048 units per em.
    EXPECT_NEAR(body_metrics.ascender, 1901.0f / 2048, 1e-5);
    EXPECT_NEAR(body_metrics.line_height, 2384.0f / 2048, 1e-5);
    const std::uint32_t jp = face_of(m_regular, "Noto Serif CJK JP");
    testing::write_bytes(m_temp / "jp.ttc", testing::build_collection({{m_regular, jp}}));
    const CjkFile files[] = {{m_temp / "jp.ttc", "Noto Serif CJK JP"}};
    const auto face = search_cjk_font(i18n::CjkScript::Japanese, files, body);
    ASSERT_NE(face, nullptr);
    const FaceMetrics cjk = face_metrics(*face->bytes, face->index);
    EXPECT_GT(cjk.line_height, 1.0f);
    EXPECT_NEAR(face->y_offset_factor, cjk_offset_factor(body_metrics, cjk), 1e-6);
}

TEST(CjkSearch, NothingFoundNamesTheScriptsList) {
    testing::LogCapture log;
    EXPECT_EQ(search_cjk_font(i18n::CjkScript::Japanese, {}, std::nullopt), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warn);
    EXPECT_EQ(log.lines()[0].target, "marovela_launcher_ui::cjk_font");
    EXPECT_EQ(log.lines()[0].text,
              "no Japanese font found on this system (looked for Hiragino Sans, Yu Gothic, Meiryo, MS Gothic, Noto Sans "
              "CJK JP, Noto Sans JP, IPAGothic and TakaoGothic)");
}

TEST(CjkCache, LanguagesWithoutScriptAndRepeatedCalls) {
    testing::LogCapture log;
    EXPECT_EQ(load_cjk_font(*i18n::language_by_code("de")), nullptr);
    EXPECT_TRUE(log.texts().empty());
    const auto first = load_cjk_font(*i18n::language_by_code("ja"));
    const std::size_t lines = log.lines().size();
    EXPECT_EQ(load_cjk_font(*i18n::language_by_code("ja")), first);
    EXPECT_EQ(log.lines().size(), lines);
}

TEST(OpenType, NamesAndCoverageOfARealFace) {
    const auto path = testing::real_font("truetype/dejavu/DejaVuSansMono.ttf");
    if (!path) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const std::vector<std::uint8_t> bytes = testing::read_bytes(*path);
    const auto face = parse_face(bytes, 0);
    ASSERT_TRUE(face.has_value());
    EXPECT_FALSE(parse_face(bytes, 1).has_value());
    constexpr std::uint16_t kFamily[] = {1};
    const std::vector<std::string> names = face_names(*face, kFamily);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "DejaVu Sans Mono");
    for (char32_t c : {U'A', U'ő', U'Ж', U'→', U'…', U'·'}) EXPECT_TRUE(face_covers(*face, c)) << std::uint32_t(c);
    EXPECT_FALSE(face_covers(*face, U'日'));
    // Truncated data never reads past its end.
    for (std::size_t cut : {std::size_t{0}, std::size_t{11}, std::size_t{300}, bytes.size() / 2}) {
        const std::span<const std::uint8_t> part(bytes.data(), cut);
        if (const auto partial = parse_face(part, 0)) {
            (void)face_names(*partial, kFamily);
            (void)face_covers(*partial, U'A');
        }
        (void)face_metrics(part, 0);
    }
}

}  // namespace
}  // namespace marovela::ui
