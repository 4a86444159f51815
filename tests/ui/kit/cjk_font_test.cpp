// CJK faces: the family and subfamily search in collections, the size cap, the
// not-found warning, the vertical offset and the per-language cache.
#include "ui/kit/cjk_font.hpp"

#include "ui/kit/font_files.hpp"
#include "support/font_packages.hpp"
#include "support/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marovela::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// These tests check which face a font search picks and what it logs, and how face metrics are
// read. The search tests pull faces out of the real Noto Serif CJK collections, assemble small
// collections from them in a temporary folder, and compare the chosen face with the captured log.
// The metric tests build a tiny font in memory instead, so every input number is known. The
// fixture's face_of turns a family name into a face index, so the tests don't depend on the order
// of faces inside the installed files.
class CjkFaces : public ::testing::Test {
protected:
    void SetUp() override {
        const auto regular = testing::real_font("opentype/noto/NotoSerifCJK-Regular.ttc");
        const auto bold = testing::real_font("opentype/noto/NotoSerifCJK-Bold.ttc");
        if (!regular || !bold) MAROVELA_FONT_PACKAGE_MISSING("fonts-noto-cjk");
        m_regular = *regular;
        m_bold = *bold;
    }
    // The index of the first face of a collection whose typographic family is this one.
    std::uint32_t face_of(const std::filesystem::path& path, const std::string& family) {
        const std::vector<std::uint8_t> bytes = testing::read_bytes(path);
        // Name ID 16 is the typographic family and 1 the older family name; a match on either is
        // enough.
        constexpr std::uint16_t kIds[] = {16, 1};
        // The loop normally ends when parse_face finds no face at an index past the last one; 64
        // only bounds it.
        for (std::uint32_t i = 0; i < 64; ++i) {
            const auto face = parse_face(bytes, i);
            if (!face) break;
            for (const std::string& name : face_names(*face, kIds)) {
                if (name == family) return i;
            }
        }
        // An ASSERT macro can't be used in a function that returns a value, so the failure is
        // recorded and the test goes on with face 0.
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
    // The new indices are 0 for Korean regular, 1 for Japanese bold and 2 for Japanese regular.
    // Taking the first regular face would give 0 and the first face of the family 1, so only a
    // search that checks both gives 2.
    testing::write_bytes(m_temp / "YuGothR.ttc",
                         testing::build_collection({{m_regular, kr_regular}, {m_bold, jp_bold}, {m_regular, jp_regular}}));
    // The family is in lower case here and mixed case in the font, so the match has to ignore
    // case. The log line repeats the spelling given here.
    const CjkFile files[] = {{m_temp / "YuGothR.ttc", "noto serif cjk jp"}};
    testing::LogCapture log;
    const auto face = search_cjk_font(i18n::CjkScript::Japanese, files, std::nullopt);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->index, 2u);
    EXPECT_EQ(face->weight, 400);
    // build_collection copies no variation table, so this flag can't come from the file's own
    // tables.
    EXPECT_TRUE(face->variable);
    EXPECT_THAT(log.messages(), ElementsAre("Japanese text uses noto serif cjk jp from " +
                                         (m_temp / "YuGothR.ttc").string() + " (face 2)"));
}

TEST_F(CjkFaces, FirstFaceWhenNoneIsRegularAndPrefixesDontMatch) {
    const std::uint32_t jp_bold = face_of(m_bold, "Noto Serif CJK JP");
    const std::uint32_t sc_bold = face_of(m_bold, "Noto Serif CJK SC");
    // Chinese bold is face 0 and Japanese bold is both 1 and 2, so the second search below can
    // tell the first face of the family from the first face of the file.
    testing::write_bytes(m_temp / "all-bold.ttc",
                         testing::build_collection({{m_bold, sc_bold}, {m_bold, jp_bold}, {m_bold, jp_bold}}));
    // This is a prefix of all three family names and must match none of them.
    const CjkFile prefix[] = {{m_temp / "all-bold.ttc", "Noto Serif CJK"}};
    testing::LogCapture log;
    EXPECT_EQ(search_cjk_font(i18n::CjkScript::Chinese, prefix, std::nullopt), nullptr);
    // Taken before the second search, which logs into the same capture.
    const std::vector<std::string> texts = log.messages();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "no Noto Serif CJK face in " + (m_temp / "all-bold.ttc").string());
    // The names come from the script's own list, not from the files passed in, which held only one
    // path.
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
        // The inner scope closes the stream, so the four bytes are written out before the file is
        // resized.
        std::ofstream big(m_temp / "msyh.ttc", std::ios::binary);
        big.write("ttcf", 4);
    }
    // One byte over the limit, the smallest size that must be refused: 104857600 + 1 gives the
    // 104857601 in the message.
    std::filesystem::resize_file(m_temp / "msyh.ttc", kCjkFontSizeLimit + 1);
    const std::uint32_t sc = face_of(m_regular, "Noto Serif CJK SC");
    testing::write_bytes(m_temp / "simsun.ttc", testing::build_collection({{m_regular, sc}}));
    // The order matters: the search has to get past an absent file and an oversized one before it
    // reaches the usable one.
    const CjkFile files[] = {{m_temp / "missing.ttc", "Noto Serif CJK SC"},
                             {m_temp / "msyh.ttc", "Noto Serif CJK SC"},
                             {m_temp / "simsun.ttc", "Noto Serif CJK SC"}};
    testing::LogCapture log;
    const auto face = search_cjk_font(i18n::CjkScript::Chinese, files, std::nullopt);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->index, 0u);
    ASSERT_GE(log.records().size(), 1u);
    // The oversized file's warning is the first record, so the missing file before it was passed
    // over without a line.
    EXPECT_EQ(log.records()[0].message, (m_temp / "msyh.ttc").string() + " is too large to load as a font (104857601 bytes)");
    EXPECT_EQ(log.records()[0].level, platform::LogLevel::Warn);
}

TEST_F(CjkFaces, OffsetLinesUpWithTheBodyFace) {
    EXPECT_NEAR(cjk_offset_factor({0.8f, 1.2f}, {0.8f, 1.4f}), 0.1f, 1e-6);
    // With equal line heights, the whole ascender difference counts: 0.9 - 0.8 = 0.1.
    EXPECT_NEAR(cjk_offset_factor({0.9f, 1.2f}, {0.8f, 1.2f}), 0.1f, 1e-6);
    const auto body_path = testing::real_font("truetype/dejavu/DejaVuSans.ttf");
    if (!body_path) MAROVELA_FONT_PACKAGE_MISSING("fonts-dejavu-core");
    SystemFace body{std::make_shared<const std::vector<std::uint8_t>>(testing::read_bytes(*body_path)), false, *body_path};
    const FaceMetrics body_metrics = face_metrics(*body.bytes, 0);
    // DejaVu Sans: ascender 1901, descender -483, no line gap, 2048 units per em.
    EXPECT_NEAR(body_metrics.ascender, 1901.0f / 2048, 1e-5);
    // The descender is negative, so the height is 1901 + 483 + 0 = 2384 units.
    EXPECT_NEAR(body_metrics.line_height, 2384.0f / 2048, 1e-5);
    const std::uint32_t jp = face_of(m_regular, "Noto Serif CJK JP");
    testing::write_bytes(m_temp / "jp.ttc", testing::build_collection({{m_regular, jp}}));
    const CjkFile files[] = {{m_temp / "jp.ttc", "Noto Serif CJK JP"}};
    // The body face is passed here, unlike in the other searches, because the offset is worked out
    // against its metrics.
    const auto face = search_cjk_font(i18n::CjkScript::Japanese, files, body);
    ASSERT_NE(face, nullptr);
    const FaceMetrics cjk = face_metrics(*face->bytes, face->index);
    EXPECT_GT(cjk.line_height, 1.0f);
    // The formula is checked with plain numbers above; this checks that the search feeds it the
    // metrics of the body face and of the face it picked.
    EXPECT_NEAR(face->y_offset_factor, cjk_offset_factor(body_metrics, cjk), 1e-6);
}

// A single face holding only the measuring tables, each of the given length.
struct MeasuredFace {
    std::size_t head_length = 54;
    std::uint16_t units_per_em = 1000;
    std::size_t hhea_length = 36;
    std::int16_t hhea[3] = {};  // ascender, descender, line gap
    // 78 bytes end exactly after usWinDescent at offset 76, so one byte less cuts into that field.
    std::size_t os2_length = 78;
    bool use_typo_metrics = false;
    std::int16_t typo[3] = {};      // sTypoAscender, sTypoDescender, sTypoLineGap
    std::uint16_t win[2] = {};      // usWinAscent, usWinDescent
    // The expected results in ems, not input; measured_face doesn't read them.
    float ascender;
    float line_height;
};

std::vector<std::uint8_t> measured_face(const MeasuredFace& m) {
    std::vector<std::uint8_t> head(m.head_length), hhea(m.hhea_length), os2(m.os2_length);
    // Writes big-endian, as font files are. A value that doesn't fit whole is dropped, so a
    // shortened table stays short: with 77 bytes of OS/2, the write at 76 is skipped.
    const auto put16 = [](std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
        if (at + 2 > bytes.size()) return;
        bytes[at] = static_cast<std::uint8_t>(value >> 8);
        bytes[at + 1] = static_cast<std::uint8_t>(value);
    };
    put16(head, 18, m.units_per_em);
    for (int i = 0; i < 3; ++i) put16(hhea, 4 + 2 * i, static_cast<std::uint16_t>(m.hhea[i]));
    // fsSelection: 0x80 is the USE_TYPO_METRICS bit and 0x40 the regular-style bit. The field is
    // nonzero either way, so a reader has to test the right bit.
    put16(os2, 62, m.use_typo_metrics ? 0x80 : 0x40);
    for (int i = 0; i < 3; ++i) put16(os2, 68 + 2 * i, static_cast<std::uint16_t>(m.typo[i]));
    for (int i = 0; i < 2; ++i) put16(os2, 74 + 2 * i, m.win[i]);

    // One horizontal metric and an empty glyph index, which every TrueType face has.
    const std::vector<std::uint8_t> hmtx(4), loca(4);
    // Sorted by tag in byte order, capitals first, as the table directory requires.
    const std::pair<const char*, const std::vector<std::uint8_t>*> tables[] = {
        {"OS/2", &os2}, {"head", &head}, {"hhea", &hhea}, {"hmtx", &hmtx}, {"loca", &loca}};
    std::vector<std::uint8_t> out = {0, 1, 0, 0, 0, static_cast<std::uint8_t>(std::size(tables)), 0, 0, 0, 0, 0, 0};
    // Room for the directory is made first, so out.size() is then each table's offset: the first
    // table starts at 12 + 5 * 16 = 92 and, with a 78-byte OS/2, head follows at 170.
    out.resize(12 + std::size(tables) * 16);
    for (std::size_t t = 0; t < std::size(tables); ++t) {
        const std::size_t record = 12 + t * 16;
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto length = static_cast<std::uint32_t>(tables[t].second->size());
        for (std::size_t i = 0; i < 4; ++i) out[record + i] = static_cast<std::uint8_t>(tables[t].first[i]);
        // Offset and length go in at bytes 8 and 12 of the record; the checksum at byte 4 stays
        // zero.
        for (int i = 0; i < 4; ++i) {
            out[record + 8 + i] = static_cast<std::uint8_t>(offset >> (24 - 8 * i));
            out[record + 12 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
        }
        out.insert(out.end(), tables[t].second->begin(), tables[t].second->end());
    }
    return out;
}

TEST(OpenType, MetricsFromTypoHheaOrWindowsValues) {
    // Line height is ascender minus descender plus line gap, over units per em: the second case
    // gives (900 + 300 + 20) / 1000 = 1.22. The Windows descent is stored as a positive number, so
    // the fifth adds up as 1100 + 300 + 50 = 1450.
    const MeasuredFace cases[] = {
        // USE_TYPO_METRICS set: the typographic values win over hhea.
        {.hhea = {900, -300, 0}, .use_typo_metrics = true, .typo = {800, -200, 100}, .ascender = 0.8f, .line_height = 1.1f},
        // Bit clear: hhea.
        {.hhea = {900, -300, 20}, .typo = {800, -200, 100}, .ascender = 0.9f, .line_height = 1.22f},
        // Bit set but OS/2 too short to hold it: hhea.
        {.hhea = {900, -300, 0}, .os2_length = 77, .use_typo_metrics = true, .typo = {800, -200, 100}, .ascender = 0.9f, .line_height = 1.2f},
        // hhea ascender and descender zero: the typographic values, line gap included.
        {.hhea = {0, 0, 50}, .typo = {800, -200, 100}, .ascender = 0.8f, .line_height = 1.1f},
        // Typographic values zero too: the Windows values, hhea's line gap kept.
        {.hhea = {0, 0, 50}, .win = {1100, 300}, .ascender = 1.1f, .line_height = 1.45f},
        // hhea too short and no usable OS/2: zeros.
        {.hhea_length = 35, .hhea = {900, -300, 0}, .os2_length = 10, .ascender = 0, .line_height = 0},
        // No units per em, or a head table too short to hold them: zeros.
        {.units_per_em = 0, .hhea = {900, -300, 0}, .ascender = 0, .line_height = 0},
        {.head_length = 53, .hhea = {900, -300, 0}, .ascender = 0, .line_height = 0},
        // Units per em scale everything.
        {.units_per_em = 2048, .hhea = {1901, -483, 0}, .ascender = 1901.0f / 2048, .line_height = 2384.0f / 2048},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<std::uint8_t> bytes = measured_face(cases[i]);
        // A face whose header or horizontal header is damaged doesn't open at all.
        if (cases[i].line_height != 0) {
            ASSERT_TRUE(parse_face(bytes, 0).has_value()) << i;
        }
        // Called for the damaged faces too, which must give zeros rather than fail.
        const FaceMetrics metrics = face_metrics(bytes, 0);
        EXPECT_NEAR(metrics.ascender, cases[i].ascender, 1e-5) << "case " << i;
        EXPECT_NEAR(metrics.line_height, cases[i].line_height, 1e-5) << "case " << i;
    }
    EXPECT_EQ(face_metrics(measured_face(cases[0]), 1).line_height, 0);  // no such face
}

TEST(CjkSearch, NothingFoundNamesTheScriptsList) {
    testing::LogCapture log;
    EXPECT_EQ(search_cjk_font(i18n::CjkScript::Japanese, {}, std::nullopt), nullptr);
    // With no files to try there are no per-file lines, just the closing warning.
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, platform::LogLevel::Warn);
    EXPECT_EQ(log.records()[0].target, "marovela_launcher_ui::cjk_font");
    EXPECT_EQ(log.records()[0].message,
              "no Japanese font found on this system (looked for Hiragino Sans, Yu Gothic, Meiryo, MS Gothic, Noto Sans "
              "CJK JP, Noto Sans JP, IPAGothic and TakaoGothic)");
}

TEST(CjkCache, LanguagesWithoutScriptAndRepeatedCalls) {
    testing::LogCapture log;
    // German needs no CJK script, so the null result comes without a warning.
    EXPECT_EQ(load_cjk_font(*i18n::language_by_code("de")), nullptr);
    EXPECT_TRUE(log.messages().empty());
    // This may be null on a machine without Japanese fonts. The test holds either way, since it
    // only asks that a second call gives the same result and logs nothing more.
    const auto first = load_cjk_font(*i18n::language_by_code("ja"));
    const std::size_t lines = log.records().size();
    EXPECT_EQ(load_cjk_font(*i18n::language_by_code("ja")), first);
    EXPECT_EQ(log.records().size(), lines);
}

TEST(OpenType, NamesAndCoverageOfARealFace) {
    const auto path = testing::real_font("truetype/dejavu/DejaVuSansMono.ttf");
    if (!path) MAROVELA_FONT_PACKAGE_MISSING("fonts-dejavu-core");
    const std::vector<std::uint8_t> bytes = testing::read_bytes(*path);
    const auto face = parse_face(bytes, 0);
    ASSERT_TRUE(face.has_value());
    // A plain font file has just face 0; face_of relies on this kind of refusal to end its loop.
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
