// The palettes' premultiplied colours, fade, the toolkit visuals and the theme choice.
#include "ui/kit/palette.hpp"

#include "ui/kit/imgui_harness.hpp"
#include "ui/kit/theme.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace marovela::ui {
namespace {

// Colour channels are already multiplied by alpha. The light muted text is the text colour 16, 16,
// 20 at alpha 158: 16 × 158 / 255 = 9.9, stored as 10, and 20 × 158 / 255 = 12.4, stored as 12. A
// role with alpha 255 keeps its plain channels, so changing an opaque text colour means
// recomputing the translucent roles derived from it.
TEST(Palette, RolesAreStoredPremultiplied) {
    const std::pair<Rgba, Rgba> cases[] = {
        {kLightPalette.text_muted, {10, 10, 12, 158}},  {kLightPalette.text_faint, {7, 7, 8, 107}},
        {kLightPalette.hairline, {3, 3, 3, 41}},        {kLightPalette.border, {6, 6, 8, 102}},
        {kDarkPalette.text_muted, {145, 145, 143, 153}}, {kDarkPalette.text_faint, {92, 92, 91, 97}},
        {kDarkPalette.hairline, {36, 36, 35, 38}},      {kDarkPalette.border, {97, 96, 95, 102}},
        // The opaque roles, light then dark.
        {kLightPalette.window_fill, {248, 246, 242, 255}}, {kLightPalette.surface, {238, 232, 246, 255}},
        {kLightPalette.text, {16, 16, 20, 255}},           {kLightPalette.text_strong, {0, 0, 0, 255}},
        {kLightPalette.accent, {121, 84, 214, 255}},       {kLightPalette.accent_text, {98, 64, 181, 255}},
        {kLightPalette.inverse_fill, {16, 16, 20, 255}},   {kLightPalette.inverse_text, {242, 241, 238, 255}},
        {kLightPalette.positive, {10, 117, 99, 255}},      {kLightPalette.attention, {138, 88, 0, 255}},
        {kLightPalette.danger, {179, 38, 30, 255}},        {kLightPalette.on_accent, {255, 253, 248, 255}},
        {kLightPalette.ink, {41, 35, 53, 255}},
        {kDarkPalette.window_fill, {25, 24, 30, 255}},     {kDarkPalette.surface, {37, 33, 50, 255}},
        {kDarkPalette.text, {242, 241, 238, 255}},         {kDarkPalette.text_strong, {255, 255, 255, 255}},
        {kDarkPalette.accent, {121, 84, 214, 255}},        {kDarkPalette.accent_text, {199, 181, 255, 255}},
        {kDarkPalette.inverse_fill, {255, 255, 255, 255}}, {kDarkPalette.inverse_text, {11, 11, 12, 255}},
        {kDarkPalette.positive, {63, 214, 184, 255}},      {kDarkPalette.attention, {255, 193, 77, 255}},
        {kDarkPalette.danger, {255, 98, 89, 255}},         {kDarkPalette.on_accent, {255, 253, 248, 255}},
        {kDarkPalette.ink, {41, 35, 53, 255}},
    };
    // The pairs carry no name, so a failure gives the zero-based place in the table; case 8 is the
    // light window_fill.
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
    EXPECT_TRUE(kDarkPalette.dark);
    EXPECT_FALSE(kLightPalette.dark);
}

// Alpha is scaled along with the colour, which keeps the result premultiplied. Products round to
// the nearest whole, halves up: 121 × 0.5 = 60.5 gives 61, and 255 × 0.5 = 127.5 gives 128.
TEST(Palette, FadeScalesEveryChannel) {
    EXPECT_EQ(fade({121, 84, 214, 255}, 0.88f), (Rgba{106, 74, 188, 224}));
    EXPECT_EQ(fade({121, 84, 214, 255}, 0.5f), (Rgba{61, 42, 107, 128}));
    // The limit applies to each product, not to the factor: 10 × 100 = 1000 stops at 255, whereas
    // a factor held to 1 would return the colour unchanged.
    EXPECT_EQ(fade({10, 20, 30, 40}, 100.0f), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(fade({10, 20, 30, 40}, -1.0f), (Rgba{0, 0, 0, 0}));
    // NaN needs its own rule because converting it to an integer is undefined in C++; it fades to
    // fully transparent.
    EXPECT_EQ(fade({10, 20, 30, 40}, std::nanf("")), (Rgba{0, 0, 0, 0}));
}

TEST(Palette, PackedColoursAreStraightAlpha) {
    EXPECT_EQ(to_packed({16, 32, 64, 255}), IM_COL32(16, 32, 64, 255));
    EXPECT_EQ(to_packed({10, 10, 12, 158}), IM_COL32(16, 16, 19, 158));
    EXPECT_EQ(to_packed({0, 0, 0, 0}), IM_COL32(0, 0, 0, 0));
}

TEST(Theme, VisualsAndMetrics) {
    // The colours come first and the metrics are then written into the same local style, so no
    // ImGui context is needed.
    ImGuiStyle style = palette_visuals(kLightPalette);
    apply_style_metrics(style);
    // ImGui keeps style colours as floats, so both sides are compared in packed 8-bit form.
    const auto packed = [](const ImVec4& c) { return ImGui::ColorConvertFloat4ToU32(c); };
    EXPECT_EQ(packed(style.Colors[ImGuiCol_Text]), to_packed(kLightPalette.text));
    EXPECT_EQ(packed(style.Colors[ImGuiCol_FrameBg]), to_packed(kLightPalette.surface));
    EXPECT_EQ(packed(style.Colors[ImGuiCol_WindowBg]), to_packed(kLightPalette.window_fill));
    EXPECT_EQ(packed(style.Colors[ImGuiCol_TextSelectedBg]), to_packed(kLightPalette.accent));
    EXPECT_EQ(packed(style.Colors[ImGuiCol_ButtonHovered]), packed(style.Colors[ImGuiCol_ButtonActive]));
    EXPECT_EQ(style.FrameRounding, 0);
    EXPECT_EQ(style.ItemSpacing.x, 8);
    EXPECT_EQ(style.ItemSpacing.y, 6);
    EXPECT_EQ(style.ItemInnerSpacing.x, 10);
    EXPECT_EQ(style.FramePadding.x, 12);
    // ImGui makes a framed widget as tall as its font size plus twice FramePadding.y, so
    // kRowHeight and the padding have to change together.
    EXPECT_EQ(14 + 2 * style.FramePadding.y, kRowHeight);
}

TEST(Theme, PreferenceAndSystemTheme) {
    testing::ImGuiHarness harness(ThemeChoice::System);
    // Reads the live style at each call, so it shows whether the style has caught up with the
    // palette.
    const auto window_fill = [] { return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_WindowBg]); };
    set_system_theme(false);
    use_effective_style();
    // Addresses are compared: effective_palette must hand out the constant itself, not an equal
    // copy.
    EXPECT_EQ(&effective_palette(), &kLightPalette);
    EXPECT_EQ(window_fill(), to_packed(kLightPalette.window_fill));
    set_system_theme(true);  // the system turned dark: no new apply_theme needed
    use_effective_style();
    EXPECT_EQ(&effective_palette(), &kDarkPalette);
    EXPECT_EQ(window_fill(), to_packed(kDarkPalette.window_fill));
    set_system_theme(std::nullopt);
    EXPECT_EQ(&effective_palette(), &kDarkPalette);
    // A light system makes the next check meaningful: the dark palette can then come only from the
    // explicit choice.
    set_system_theme(false);
    apply_theme(ImGui::GetCurrentContext(), ThemeChoice::Dark);
    EXPECT_EQ(&effective_palette(), &kDarkPalette);
    apply_theme(ImGui::GetCurrentContext(), ThemeChoice::Light);
    EXPECT_EQ(&effective_palette(), &kLightPalette);
    // No use_effective_style comes between, so apply_theme itself has to refresh the context's
    // style.
    EXPECT_EQ(window_fill(), to_packed(kLightPalette.window_fill));
    apply_theme(ImGui::GetCurrentContext(), ThemeChoice::Dark);
    set_system_theme(std::nullopt);
}

TEST(TextStyles, FontsAndSizes) {
    EXPECT_EQ(text_style_font(TextStyle::Small).size, 12);
    EXPECT_EQ(text_style_font(TextStyle::Button).family, FontFamily::Medium);
    // 13.5 is exact in binary floating point, so plain equality holds.
    EXPECT_EQ(text_style_font(TextStyle::Button).size, 13.5f);
    EXPECT_EQ(text_style_font(TextStyle::Heading).family, FontFamily::Display);
    EXPECT_EQ(text_style_font(TextStyle::Monospace).size, 13);
}

}  // namespace
}  // namespace marovela::ui
