// The font definitions over the role faces and the baked fonts' coverage of every
// letter of the eleven languages and of the kit's symbols.
#include "ui/kit/fonts.hpp"

#include "ui/kit/fake_textures.hpp"
#include "ui/kit/font_files.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/kit/imgui_harness.hpp"
#include "support/font_packages.hpp"
#include "support/test_authority.hpp"

#include <imgui_internal.h>

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marovela::ui {
namespace {

using ::testing::ElementsAre;

SystemFace face(std::uint8_t tag, bool variable = false) {
    return {std::make_shared<const std::vector<std::uint8_t>>(1, tag), variable, {}};
}

std::size_t index(FontRole role) { return static_cast<std::size_t>(role); }

TEST(FontDefinitions, VariableBodyServesMediumAndSemibold) {
    std::array<std::optional<SystemFace>, 6> faces;
    faces[index(FontRole::Body)] = face(1, true);
    faces[index(FontRole::BodySemibold)] = face(3);
    const FontDefinitions d = build_font_definitions(faces, nullptr);
    EXPECT_EQ(d.fonts.at("Body").bytes, faces[0]->bytes);
    EXPECT_EQ(d.fonts.at("Body-Medium").bytes, faces[0]->bytes);
    EXPECT_EQ(d.fonts.at("Body-SemiBold").bytes, faces[0]->bytes);
    EXPECT_EQ(d.fonts.at("Body").weight, 400);
    EXPECT_EQ(d.fonts.at("Body-Medium").weight, 500);
    EXPECT_EQ(d.fonts.at("Body-SemiBold").weight, 600);
    EXPECT_TRUE(d.fonts.at("Body-Medium").variable);
    EXPECT_THAT(d.families.at("proportional"), ElementsAre("Body"));
    EXPECT_THAT(d.families.at("medium"), ElementsAre("Body-Medium", "Body"));
    EXPECT_FALSE(d.fonts.contains("Display"));
    EXPECT_THAT(d.families.at("display"), ElementsAre("Body"));
    EXPECT_THAT(d.families.at("monospace"), ElementsAre("Builtin"));
}

TEST(FontDefinitions, StaticFacesServeTheirOwnRoles) {
    std::array<std::optional<SystemFace>, 6> faces;
    faces[index(FontRole::Body)] = face(1);
    faces[index(FontRole::BodyMedium)] = face(2);
    faces[index(FontRole::BodySemibold)] = face(3);
    faces[index(FontRole::Mono)] = face(5);
    faces[index(FontRole::MonoBold)] = face(6);
    const FontDefinitions d = build_font_definitions(faces, nullptr);
    EXPECT_EQ(d.fonts.at("Body-Medium").bytes, faces[index(FontRole::BodyMedium)]->bytes);
    EXPECT_EQ(d.fonts.at("Body-SemiBold").bytes, faces[index(FontRole::BodySemibold)]->bytes);
    EXPECT_EQ(d.fonts.at("Mono-Bold").weight, 700);
    EXPECT_THAT(d.families.at("mono-bold"), ElementsAre("Mono-Bold", "Mono"));
    EXPECT_EQ(d.families.at("mono"), d.families.at("monospace"));
}

TEST(FontDefinitions, CjkFaceIsTheLastFallbackEverywhere) {
    std::array<std::optional<SystemFace>, 6> faces;
    auto cjk = std::make_shared<CjkFace>();
    cjk->bytes = std::make_shared<const std::vector<std::uint8_t>>(1, 9);
    cjk->index = 3;
    cjk->y_offset_factor = 0.1f;
    const FontDefinitions d = build_font_definitions(faces, cjk);
    EXPECT_EQ(d.fonts.at("CJK").index, 3u);
    EXPECT_EQ(d.fonts.at("CJK").y_offset_factor, 0.1f);
    for (const auto& [key, list] : d.families) EXPECT_EQ(list.back(), "CJK") << key;
    EXPECT_EQ(d.families.size(), 7u);
}

TEST(InstalledFonts, SymbolsNeverDrawAsBoxes) {
    testing::ImGuiHarness harness;
    // Only the built-in font: the kit's symbols become drawn shapes.
    std::array<std::optional<SystemFace>, 6> none;
    install_font_definitions(ImGui::GetCurrentContext(), build_font_definitions(none, nullptr), "");
    for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace, FontFamily::Display}) {
        ImFont* font = font_for(family, 11);
        for (char32_t symbol : kKitSymbols) {
            const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(symbol));
            ASSERT_NE(glyph, nullptr) << std::uint32_t(symbol);
            EXPECT_GT(glyph->AdvanceX, 0);
            EXPECT_GT(glyph->X1, glyph->X0);
        }
    }
    // The shapes are painted: the atlas holds coverage inside the ellipsis cell.
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    const ImFontGlyph* ellipsis = font_for(FontFamily::Proportional, 14)->FindGlyphNoFallback(0x2026);
    ASSERT_NE(ellipsis, nullptr);
    int lit = 0;
    for (int y = static_cast<int>(ellipsis->V0 * height); y < static_cast<int>(ellipsis->V1 * height); ++y) {
        for (int x = static_cast<int>(ellipsis->U0 * width); x < static_cast<int>(ellipsis->U1 * width); ++x) {
            lit += pixels[y * width + x] > 128 ? 1 : 0;
        }
    }
    EXPECT_GE(lit, 3);
}

TEST(InstalledFonts, FacesCoverEveryLetterOfTheLanguages) {
    const auto sans = testing::real_font("truetype/dejavu/DejaVuSans.ttf");
    const auto mono = testing::real_font("truetype/dejavu/DejaVuSansMono.ttf");
    if (!sans || !mono) MAROVELA_FONT_PACKAGE_MISSING("fonts-dejavu-core");
    testing::ImGuiHarness harness;
    std::array<std::optional<SystemFace>, 6> faces;
    const auto load = [](const std::filesystem::path& path) {
        return SystemFace{std::make_shared<const std::vector<std::uint8_t>>(testing::read_bytes(path)), false, path};
    };
    faces[index(FontRole::Body)] = load(*sans);
    faces[index(FontRole::BodyMedium)] = load(*sans);
    faces[index(FontRole::Mono)] = load(*mono);
    install_font_definitions(ImGui::GetCurrentContext(), build_font_definitions(faces, nullptr), "");
    const std::string letters =
        "AZaz0123ÄÖÜßäöüÉÈÊËÀÂÎÏÔÛÙÇŒéèêëàâîïôûùçœÿÃÕÁÍÓÚÑãõáíóúñ¿¡ČŠŽŘĚŮŤĎŇčšžřěůťďňĄĆĘŁŃŚŹŻąćęłńśźżŐŰőű"
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя–—…↗→·„“”«»Ÿ";
    for (FontFamily family : {FontFamily::Proportional, FontFamily::Medium, FontFamily::Semibold, FontFamily::Display,
                              FontFamily::Monospace, FontFamily::MonoBold}) {
        ImFont* font = font_for(family, 13);
        const char* at = letters.data();
        const char* end = at + letters.size();
        while (at < end) {
            unsigned int c = 0;
            at += ImTextCharFromUtf8(&c, at, end);
            EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                << family_key(family) << " lacks U+" << std::hex << c;
        }
    }
}

// The ink of the text's glyphs in the baked atlas: the sum of their coverage.
long ink(const ImFont* font, std::string_view text) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    long sum = 0;
    for (const char c : text) {
        const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
        if (glyph == nullptr) return -1;
        for (int y = static_cast<int>(glyph->V0 * height); y < static_cast<int>(glyph->V1 * height); ++y) {
            for (int x = static_cast<int>(glyph->U0 * width); x < static_cast<int>(glyph->U1 * width); ++x) {
                sum += pixels[y * width + x];
            }
        }
    }
    return sum;
}

// A variable face is drawn at each registration's weight, through the named
// instance FreeType opens: medium and semibold text from the variable body face,
// and the display face at 600, carry more ink than the same face at 400.
TEST(InstalledFonts, VariableFacesAreDrawnAtTheirRegisteredWeights) {
    const auto body_file = testing::real_font("truetype/inter-vf/Inter-roman.var.ttf");
    const auto display_file = testing::real_font("truetype/inter-vf/InterDisplay-roman.var.ttf");
    if (!body_file || !display_file) MAROVELA_FONT_PACKAGE_MISSING("fonts-inter-variable");
    testing::ImGuiHarness harness;
    const auto load = [](const std::filesystem::path& path, bool variable) {
        return SystemFace{std::make_shared<const std::vector<std::uint8_t>>(testing::read_bytes(path)), variable, path};
    };
    constexpr std::string_view kText = "Hamburgefonstiv";
    std::array<std::optional<SystemFace>, 6> faces;
    faces[index(FontRole::Body)] = load(*body_file, true);
    faces[index(FontRole::Display)] = load(*display_file, true);
    const FontDefinitions variable = build_font_definitions(faces, nullptr);
    EXPECT_NE(variable.fonts.at("Body-SemiBold").instance, variable.fonts.at("Body").instance);
    EXPECT_NE(variable.fonts.at("Body-Medium").instance, variable.fonts.at("Body").instance);
    install_font_definitions(ImGui::GetCurrentContext(), variable, "");
    const long regular = ink(font_for(FontFamily::Proportional, 14), kText);
    const long medium = ink(font_for(FontFamily::Medium, 14), kText);
    const long semibold = ink(font_for(FontFamily::Semibold, 14), kText);
    const long display = ink(font_for(FontFamily::Display, 16), kText);
    EXPECT_GT(regular, 0);
    EXPECT_GT(medium, regular * 1.05);
    EXPECT_GT(semibold, medium * 1.05);

    // The same display face without its variable flag is drawn as it stands, at 400.
    faces[index(FontRole::Display)] = load(*display_file, false);
    const FontDefinitions plain = build_font_definitions(faces, nullptr);
    EXPECT_EQ(plain.fonts.at("Display").instance, 0u);
    install_font_definitions(ImGui::GetCurrentContext(), plain, "");
    EXPECT_GT(display, ink(font_for(FontFamily::Display, 16), kText) * 1.1);
}

TEST(InstalledFonts, CjkTextFromTheCollection) {
    const auto collection = testing::real_font("opentype/noto/NotoSansCJK-Regular.ttc");
    if (!collection) MAROVELA_FONT_PACKAGE_MISSING("fonts-noto-cjk");
    testing::ImGuiHarness harness;
    std::array<std::optional<SystemFace>, 6> none;
    const CjkFile files[] = {{*collection, "Noto Sans CJK JP"}};
    const auto cjk = search_cjk_font(i18n::CjkScript::Japanese, files, std::nullopt);
    ASSERT_NE(cjk, nullptr);
    install_font_definitions(ImGui::GetCurrentContext(), build_font_definitions(none, cjk), "設定言語");
    ImFont* font = font_for(FontFamily::Proportional, 14);
    for (ImWchar c : {ImWchar(0x8A2D), ImWchar(0x8A9E), ImWchar(0x3042), ImWchar(0x30A2)}) {
        EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << std::hex << c;
    }
}

TEST(InstalledFonts, PicksTheNearestBakedSize) {
    testing::ImGuiHarness harness;
    EXPECT_EQ(font_for(FontFamily::Proportional, 14)->FontSize, 14);
    EXPECT_EQ(font_for(FontFamily::Proportional, 13.5f)->FontSize, 14);
    // Past the table a size is baked as it is (the release notes zoomed in).
    EXPECT_EQ(font_for(FontFamily::Display, 40)->FontSize, 40);
    EXPECT_EQ(font_for(FontFamily::Proportional, 35.2f)->FontSize, 35);
    EXPECT_EQ(font_for(FontFamily::Medium, 13.5f)->FontSize, 13.5f);
    EXPECT_EQ(ImGui::GetIO().FontDefault, font_for(FontFamily::Proportional, 14));
}

// Every size a view draws a family at has a font of exactly that size, so that no
// text of the window is a scaled-up bitmap.
TEST(InstalledFonts, BakesEveryFamilyAtTheSizesTheViewsDraw) {
    testing::ImGuiHarness harness;
    const std::pair<FontFamily, float> drawn[] = {
        {FontFamily::Proportional, 12}, {FontFamily::Proportional, 13}, {FontFamily::Proportional, 14},
        {FontFamily::Proportional, 15}, {FontFamily::Proportional, 17}, {FontFamily::Medium, 12},
        {FontFamily::Medium, 13.5f},    {FontFamily::Medium, 14},       {FontFamily::Semibold, 14},
        {FontFamily::Semibold, 18},     {FontFamily::Semibold, 25},     {FontFamily::Semibold, 32},
        {FontFamily::Display, 16},      {FontFamily::Display, 18},      {FontFamily::Display, 20},
        {FontFamily::Display, 22},      {FontFamily::Display, 24},      {FontFamily::Display, 26},
        {FontFamily::Display, 32},      {FontFamily::Monospace, 10},    {FontFamily::Monospace, 11},
        {FontFamily::Monospace, 13},    {FontFamily::MonoBold, 11},     {FontFamily::MonoBold, 13},
    };
    for (const auto& [family, size] : drawn)
        EXPECT_EQ(font_for(family, size)->FontSize, size) << family_key(family) << " " << size;
}

// A context of its own whose fonts are installed as the window installs them:
// the start sizes only.
class StartFonts : public ::testing::Test {
protected:
    StartFonts() : m_context(ImGui::CreateContext()) {
        ImGui::SetCurrentContext(m_context);
        ImGui::GetIO().DisplaySize = ImVec2(400, 300);
        ImGui::GetIO().IniFilename = nullptr;
        install_fonts(m_context, nullptr);
    }
    ~StartFonts() override { ImGui::DestroyContext(m_context); }

    template <class Body>
    void frame(Body&& body) {
        ImGui::NewFrame();
        ImGui::Begin("fonts");
        body();
        ImGui::End();
        ImGui::Render();
    }

    ImGuiContext* m_context;
};

TEST_F(StartFonts, ASizeFirstAskedInAFrameStandsInUntilTheNextFrame) {
    float drawn = 0;
    frame([&] {
        // Display text at 24 is not drawn by the opening window: the nearest
        // baked font stands in, the frame keeps its glyphs.
        drawn = font_for(FontFamily::Display, 24)->FontSize;
        EXPECT_EQ(font_for(FontFamily::Proportional, 14)->FontSize, 14);
    });
    EXPECT_NE(drawn, 24);
    EXPECT_TRUE(fonts_wanted());
    // The next frame bakes them before it draws anything, as the window's does.
    ImGui::NewFrame();
    EXPECT_TRUE(bake_wanted_fonts());
    ImGui::Begin("fonts");
    drawn = font_for(FontFamily::Display, 24)->FontSize;
    ImGui::PushFont(font_for(FontFamily::Semibold, 18));
    ImGui::TextUnformatted("Settings");
    ImGui::PopFont();
    ImGui::End();
    ImGui::Render();
    EXPECT_EQ(drawn, 24);
    EXPECT_FALSE(fonts_wanted());
    EXPECT_FALSE(bake_wanted_fonts());
}

TEST_F(StartFonts, OutsideAFrameAMissingSizeIsBakedAtOnce) {
    for (const float size : {18.0f, 26.0f, 32.0f}) EXPECT_EQ(font_for(FontFamily::Display, size)->FontSize, size);
    EXPECT_EQ(font_for(FontFamily::Proportional, 20)->FontSize, 20);
    EXPECT_FALSE(fonts_wanted());
}

TEST_F(StartFonts, TheStartSizesAreBakedWithTheFonts) {
    const std::pair<FontFamily, float> opening[] = {
        {FontFamily::Proportional, 12}, {FontFamily::Proportional, 13}, {FontFamily::Proportional, 14},
        {FontFamily::Proportional, 15}, {FontFamily::Medium, 12},       {FontFamily::Medium, 13.5f},
        {FontFamily::Medium, 14},       {FontFamily::Semibold, 14},     {FontFamily::Semibold, 25},
        {FontFamily::Semibold, 32},     {FontFamily::Display, 16},      {FontFamily::Display, 22},
        {FontFamily::Monospace, 10},    {FontFamily::Monospace, 11},    {FontFamily::Monospace, 13},
        {FontFamily::MonoBold, 11},
    };
    frame([&] {
        for (const auto& [family, size] : opening)
            EXPECT_EQ(font_for(family, size)->FontSize, size) << family_key(family) << " " << size;
    });
    EXPECT_FALSE(fonts_wanted());
}

// Text on screen in a script the ranges lack (a Greek folder name, Romanian or
// Ukrainian letters in a system message) is baked from the next frame on, a
// block of 128 characters at a time and four blocks at most.
TEST_F(StartFonts, LettersOfTextOnScreenThatNoRangeHoldsAreBakedForTheNextFrame) {
    if (!system_face(FontRole::Body)) GTEST_SKIP() << "the built-in font has only Latin-1";
    // έ (Greek), ș (Latin Extended-B) and ґ (Cyrillic beyond Russian).
    const char* const folder = "C:\\Users\\\u0388\u03bb\u03b5\u03bd\u03b1 \u0219 \u0491";
    constexpr ImWchar letters[] = {0x0388, 0x03bb, 0x0219, 0x0491};
    for (const ImWchar c : letters) EXPECT_EQ(font_for(FontFamily::Proportional, 14)->FindGlyphNoFallback(c), nullptr);
    frame([&] { report_access(AccessRole::Label, folder, Response{}); });
    EXPECT_TRUE(fonts_wanted());
    ImGui::NewFrame();
    EXPECT_TRUE(bake_wanted_fonts());
    ImGui::EndFrame();
    for (const FontFamily family : {FontFamily::Proportional, FontFamily::Semibold}) {
        for (const ImWchar c : letters) EXPECT_NE(font_for(family, 14)->FindGlyphNoFallback(c), nullptr) << c;
    }
    // Seen before: nothing more to bake.
    frame([&] { report_access(AccessRole::Label, folder, Response{}); });
    EXPECT_FALSE(fonts_wanted());
    // Three blocks are taken; of Armenian, Hebrew and Georgian only the first is added.
    frame([&] { report_access(AccessRole::Label, "\u0531 \u05d0 \u10d0", Response{}); });
    EXPECT_TRUE(fonts_wanted());
    EXPECT_TRUE(bake_wanted_fonts());
    EXPECT_NE(font_for(FontFamily::Proportional, 14)->FindGlyphNoFallback(0x0531), nullptr);
    frame([&] { report_access(AccessRole::Label, "\u05d0 \u10d0", Response{}); });
    EXPECT_FALSE(fonts_wanted());
}

// On a dense screen (a Windows monitor at 150 %) the window stretches the layout:
// the fonts are then baked at the screen's pixels and drawn scaled back, so the
// layout stays as it is at one pixel a unit while the glyphs are the screen's.
TEST_F(StartFonts, ADenseScreenGetsFontsBakedAtItsPixelsWithTheSameLayout) {
    struct BackToOne {
        ~BackToOne() { set_font_density(1); }
    } back_to_one;
    const char* const text = "Marovela Piano \u00b7 Einstellungen \u2192 \u0416";
    const auto measure = [&] {
        ImVec2 size;
        frame([&] {
            ImGui::PushFont(font_for(FontFamily::Proportional, 14));
            size = ImGui::CalcTextSize(text);
            ImGui::PopFont();
        });
        return size;
    };
    const ImVec2 at_one = measure();
    ASSERT_GT(at_one.x, 0);
    for (const float density : {1.25f, 1.5f, 2.0f}) {
        SCOPED_TRACE(density);
        EXPECT_TRUE(set_font_density(density));
        EXPECT_FALSE(set_font_density(density));  // no second bake
        EXPECT_FLOAT_EQ(font_density(), density);
        const ImFont* font = font_for(FontFamily::Proportional, 14);
        EXPECT_FLOAT_EQ(font->FontSize, 14 * density);
        EXPECT_FLOAT_EQ(font->FontSize * font->Scale, 14);
        const ImFont* display = font_for(FontFamily::Display, 26);  // a size baked later
        EXPECT_FLOAT_EQ(display->FontSize * display->Scale, 26);
        // The rasteriser rounds each advance up to a whole pixel of its size, so
        // text at one pixel a unit comes out a little wider than at denser ones
        // (with the built-in font up to a tenth); drawn unscaled it would be a
        // quarter wider or more.
        const ImVec2 dense = measure();
        EXPECT_NEAR(dense.x, at_one.x, at_one.x * 0.12f);
        EXPECT_NEAR(dense.y, at_one.y, 0.5f);
    }
    EXPECT_FALSE(set_font_density(std::nanf("")));
}

// A zoomed window draws each font baked at its own pixels: the frame that first
// asks draws the same size baked for the zoom before, with the same layout,
// and the next bake brings the font at the zoom's pixels; the release notes'
// own zoom is baked the same way.
TEST_F(StartFonts, AZoomedWindowGetsFontsBakedAtItsPixelsAfterAFrameOfStandIns) {
    struct BackToOne {
        ~BackToOne() { set_font_zoom(1); }
    } back_to_one;
    const auto layout_size = [](const ImFont* font) { return font->FontSize * font->Scale; };
    struct Case {
        float zoom;
        FontFamily family;
        float size;
        float pixels;  // the size baked for it
    };
    const Case cases[] = {
        {2.5f, FontFamily::Proportional, 14, 35},
        {3.14f, FontFamily::Proportional, 14, 43.96f},
        {3.14f, FontFamily::Display, 26, 81.64f},
        {1, FontFamily::Proportional, 35, 35},     // the notes at 250 %
        {3.14f, FontFamily::Display, 40, 125.6f},  // and in a window at 314 %
        {5, FontFamily::Display, 40, 128},         // no font past 128 pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.zoom) + " " + std::string(family_key(c.family)) + " " +
                     ::testing::PrintToString(c.size));
        set_font_zoom(c.zoom);
        const float layout = wanted_size(c.family, c.size);
        float stand_in = 0;
        frame([&] { stand_in = layout_size(font_for(c.family, c.size)); });
        EXPECT_TRUE(fonts_wanted());
        EXPECT_TRUE(bake_wanted_fonts());
        const ImFont* baked = nullptr;
        frame([&] { baked = font_for(c.family, c.size); });
        EXPECT_FALSE(fonts_wanted());
        EXPECT_NEAR(baked->FontSize, c.pixels, 0.05f);
        EXPECT_NEAR(layout_size(baked), layout, 0.01f);
        // Body 14, baked as the window opens, stood in at its own size.
        if (c.family == FontFamily::Proportional && c.size == 14) {
            EXPECT_NEAR(stand_in, layout, 0.01f);
        }
    }
}

// However far a zoom sweeps, the fonts beyond the table stay within their
// bounds: each zoom's fonts replace the last one's, and what does not fit is
// never asked for again, so frames stop asking.
TEST_F(StartFonts, AZoomSweepKeepsTheAtlasWithinItsBounds) {
    struct BackToOne {
        ~BackToOne() { set_font_zoom(1); }
    } back_to_one;
    const auto draw = [] {
        for (const float size : {12.0f, 14.0f, 15.0f, 17.0f, 20.0f}) (void)font_for(FontFamily::Proportional, size);
        for (const float size : {22.0f, 26.0f, 32.0f, 40.0f, 64.0f}) (void)font_for(FontFamily::Display, size);
        (void)font_for(FontFamily::Monospace, 11);
    };
    bake_every_size();
    const int table = ImGui::GetIO().Fonts->Fonts.Size;
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    for (float zoom = 1.0f; zoom < 12; zoom *= 1.6f) {
        SCOPED_TRACE(zoom);
        set_font_zoom(zoom);
        frame(draw);
        bake_wanted_fonts();
        frame(draw);
        EXPECT_FALSE(fonts_wanted());
        // Merged faces count once per font.
        int fonts = 0;
        for (const ImFont* font : atlas->Fonts) fonts += font->ContainerAtlas == atlas ? 1 : 0;
        // The eleven fonts this zoom draws and the default font; the last
        // zoom's are let go.
        EXPECT_LE(fonts, table + 12);
        EXPECT_LE(static_cast<double>(atlas->TexWidth) * atlas->TexHeight, 4096.0 * 8192);
    }
}

// The baked atlas no longer reads the font files: their bytes are let go after
// each bake and read again for the next one.
TEST_F(StartFonts, TheFilesBytesAreLetGoAfterABakeAndReadAgainForTheNext) {
    const std::optional<SystemFace> body = system_face(FontRole::Body);
    if (!body || !body->bytes) GTEST_SKIP() << "no system face for body text";
    EXPECT_EQ(body->bytes.use_count(), 1);  // only this test holds them
    ImFont* font = font_for(FontFamily::Display, 26);  // a bake
    EXPECT_EQ(font->FontSize, 26);
    EXPECT_NE(font->FindGlyphNoFallback(0x0416), nullptr);  // Ж, from the files read again
    EXPECT_EQ(body->bytes.use_count(), 1);
}

// The window's renderer comes up after the fonts are baked: the atlas is then
// uploaded once as coverage (white with the atlas's alpha), each rebuild replaces
// that texture, and the toolkit never makes the colour copy of the atlas.
TEST_F(StartFonts, TheAtlasIsUploadedAsCoverageAndReplacedOnEachRebuild) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    EXPECT_EQ(atlas->TexID, nullptr);  // baked before any renderer
    testing::FakeTextures textures;
    upload_font_atlas();
    ASSERT_EQ(textures.creations, 1);
    const testing::FakeTextures::Texture* made = textures.find(atlas->TexID);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->width, atlas->TexWidth);
    ASSERT_EQ(made->height, atlas->TexHeight);
    const std::size_t pixels = static_cast<std::size_t>(atlas->TexWidth) * static_cast<std::size_t>(atlas->TexHeight);
    ASSERT_EQ(made->rgba.size(), pixels * 4);
    std::size_t covered = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        ASSERT_EQ(made->rgba[i * 4 + 3], atlas->TexPixelsAlpha8[i]) << i;
        ASSERT_EQ(made->rgba[i * 4], 0xFF) << i;
        covered += atlas->TexPixelsAlpha8[i] != 0 ? 1 : 0;
    }
    EXPECT_GT(covered, 0u);
    EXPECT_EQ(atlas->TexPixelsRGBA32, nullptr);
    upload_font_atlas();  // already current
    EXPECT_EQ(textures.creations, 1);

    EXPECT_EQ(font_for(FontFamily::Display, 26)->FontSize, 26);  // a rebuild
    EXPECT_EQ(textures.creations, 2);
    EXPECT_EQ(textures.destructions, 1);
    EXPECT_NE(textures.find(atlas->TexID), nullptr);
    EXPECT_EQ(atlas->TexPixelsRGBA32, nullptr);
}

// A texture of an earlier renderer went with it: a new renderer gets its own
// upload, and the old handle is never handed to the new maker to free.
TEST_F(StartFonts, ANewRendererGetsItsOwnUpload) {
    {
        testing::FakeTextures first;
        upload_font_atlas();
        ASSERT_EQ(first.creations, 1);
    }
    testing::FakeTextures second;
    upload_font_atlas();
    EXPECT_EQ(second.creations, 1);
    EXPECT_EQ(second.destructions, 0);
    EXPECT_NE(second.find(ImGui::GetIO().Fonts->TexID), nullptr);
}

// The window installs the fonts of a newly chosen CJK language at the start of a
// frame: the atlas, locked by the toolkit for the frame, is rebuilt and uploaded
// again, and the frame draws the language's text.
TEST_F(StartFonts, ACjkLanguageIsInstalledAtTheStartOfAFrame) {
    const i18n::Language* japanese = i18n::language_by_code("ja");
    ASSERT_NE(japanese, nullptr);
    if (load_cjk_font(*japanese) == nullptr) {
        // The Windows program looks for the system's own CJK faces, which wine lacks.
        if (testing::running_under_wine()) GTEST_SKIP() << "wine has no CJK system face";
        MAROVELA_FONT_PACKAGE_MISSING("fonts-noto-cjk");
    }
    testing::FakeTextures textures;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    upload_font_atlas();
    ImGui::NewFrame();
    install_fonts(m_context, japanese);
    ImGui::Begin("fonts");
    ImFont* font = font_for(FontFamily::Proportional, 14);
    EXPECT_EQ(font->FontSize, 14);
    EXPECT_NE(font->FindGlyphNoFallback(0x3042), nullptr);  // あ
    ImGui::TextUnformatted("\u3042\u30A2");
    // The window draws from the texture just made.
    EXPECT_EQ(ImGui::GetWindowDrawList()->_TextureIdStack.back(), atlas->TexID);
    ImGui::End();
    ImGui::Render();
    EXPECT_EQ(textures.creations, 2);
    EXPECT_EQ(textures.destructions, 1);
    EXPECT_NE(textures.find(atlas->TexID), nullptr);
}

}  // namespace
}  // namespace marovela::ui
