// Palette visuals, style metrics and the theme preference.
#include "ui/kit/theme.hpp"

#include <imgui.h>

namespace marovela::ui {
namespace {

// Keeps a ready-made dark and light style and copies the one in effect into the toolkit context.
// apply_theme builds both and records the choice; set_system_theme only stores what the system
// reports. use_effective_style then compares the wanted style with the one last installed and
// copies only on a difference. Widgets that paint for themselves take their colours from
// effective_palette, which makes the same dark or light decision.
struct ThemeState {
    bool built = false;
    ImGuiStyle dark;
    ImGuiStyle light;
    ThemeChoice choice = ThemeChoice::System;
    std::optional<bool> system_dark;
    // Empty after apply_theme resets it, which forces the next install. One value serves the whole
    // process, not one for each context.
    std::optional<bool> installed_dark;  // which style the context holds
};

ThemeState& theme_state() {
    static ThemeState state;
    return state;
}

// Goes through the packed form because the toolkit's style table holds four floats from 0 to 1.
ImVec4 colour(Rgba rgba) { return ImGui::ColorConvertU32ToFloat4(to_packed(rgba)); }

bool effective_is_dark() {
    const ThemeState& state = theme_state();
    switch (state.choice) {
    case ThemeChoice::Dark: return true;
    case ThemeChoice::Light: return false;
    // Only this choice looks at the reported theme, so a report changes nothing while Dark or
    // Light is chosen.
    case ThemeChoice::System: return state.system_dark.value_or(true);
    }
    return true;
}

}  // namespace

TextStyleFont text_style_font(TextStyle style) {
    switch (style) {
    case TextStyle::Small: return {FontFamily::Proportional, 12};
    case TextStyle::Body: return {FontFamily::Proportional, 14};
    case TextStyle::Monospace: return {FontFamily::Monospace, 13};
    case TextStyle::Button: return {FontFamily::Medium, 13.5f};
    case TextStyle::Heading: return {FontFamily::Display, 24};
    }
    // Reached only for a value outside the enum; it gives the same font as Body.
    return {FontFamily::Proportional, 14};
}

ImGuiStyle palette_visuals(const Palette& p) {
    ImGuiStyle style;
    // The base fills what is not set below, such as the plot colours, so those still suit a dark
    // or a light window.
    if (p.dark) {
        ImGui::StyleColorsDark(&style);
    } else {
        ImGui::StyleColorsLight(&style);
    }
    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = colour(p.text);
    c[ImGuiCol_TextDisabled] = colour(p.text_muted);
    c[ImGuiCol_WindowBg] = colour(p.window_fill);
    c[ImGuiCol_ChildBg] = colour(p.window_fill);
    c[ImGuiCol_PopupBg] = colour(p.window_fill);
    c[ImGuiCol_MenuBarBg] = colour(p.window_fill);
    c[ImGuiCol_TitleBg] = colour(p.window_fill);
    c[ImGuiCol_TitleBgActive] = colour(p.window_fill);
    c[ImGuiCol_TitleBgCollapsed] = colour(p.window_fill);
    // One border colour serves windows and widget frames in this toolkit; the
    // window stroke's colour is used so that dialogs and menus keep their edge.
    c[ImGuiCol_Border] = colour(p.border);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = colour(p.surface);
    c[ImGuiCol_FrameBgHovered] = colour(p.surface);
    c[ImGuiCol_FrameBgActive] = colour(p.surface);
    c[ImGuiCol_Button] = colour(p.window_fill);
    c[ImGuiCol_ButtonHovered] = colour(p.surface);
    c[ImGuiCol_ButtonActive] = colour(p.surface);
    // A selected row shows the accent, but hovering or pressing it replaces that with the surface
    // colour.
    c[ImGuiCol_Header] = colour(p.accent);
    c[ImGuiCol_HeaderHovered] = colour(p.surface);
    c[ImGuiCol_HeaderActive] = colour(p.surface);
    c[ImGuiCol_CheckMark] = colour(p.text);
    c[ImGuiCol_SliderGrab] = colour(p.accent);
    c[ImGuiCol_SliderGrabActive] = colour(p.accent);
    c[ImGuiCol_Separator] = colour(p.hairline);
    c[ImGuiCol_SeparatorHovered] = colour(p.border);
    c[ImGuiCol_SeparatorActive] = colour(p.border);
    c[ImGuiCol_ResizeGrip] = colour(p.hairline);
    c[ImGuiCol_ResizeGripHovered] = colour(p.border);
    c[ImGuiCol_ResizeGripActive] = colour(p.border);
    c[ImGuiCol_ScrollbarBg] = colour(p.surface);
    c[ImGuiCol_ScrollbarGrab] = colour(p.hairline);
    c[ImGuiCol_ScrollbarGrabHovered] = colour(p.border);
    c[ImGuiCol_ScrollbarGrabActive] = colour(p.text_muted);
    c[ImGuiCol_Tab] = colour(p.window_fill);
    c[ImGuiCol_TabHovered] = colour(p.surface);
    c[ImGuiCol_TabActive] = colour(p.surface);
    c[ImGuiCol_TabUnfocused] = colour(p.window_fill);
    c[ImGuiCol_TabUnfocusedActive] = colour(p.surface);
    c[ImGuiCol_TableHeaderBg] = colour(p.window_fill);
    c[ImGuiCol_TableBorderStrong] = colour(p.hairline);
    c[ImGuiCol_TableBorderLight] = colour(p.hairline);
    // Plain rows are transparent and alternate rows get a faded surface colour, so striping lets
    // the window fill show through.
    c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_TableRowBgAlt] = colour(fade(p.surface, 0.4f));
    // The toolkit draws selected text over this fill, so the accent stays solid.
    c[ImGuiCol_TextSelectedBg] = colour(p.accent);
    c[ImGuiCol_NavHighlight] = colour(p.accent_text);
    c[ImGuiCol_DragDropTarget] = colour(p.accent_text);
    // The dimming is black at about 55 percent behind a dialog in the dark theme and about 14
    // percent in the light one.
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, p.dark ? 140.0f / 255 : 36.0f / 255);

    style.WindowRounding = 0;
    style.ChildRounding = 0;
    style.FrameRounding = 0;
    style.PopupRounding = 0;
    style.ScrollbarRounding = 0;
    style.GrabRounding = 0;
    style.TabRounding = 0;
    style.WindowBorderSize = 1;
    style.PopupBorderSize = 1;
    style.FrameBorderSize = 1;
    return style;
}

void apply_style_metrics(ImGuiStyle& style) {
    // The vertical padding set below works out as (34 - 14) / 2 = 10 above and below the text. A
    // change to the Body size changes the padding, and the row stays 34 tall.
    style.ItemSpacing = ImVec2(8, 6);
    // The toolkit's frames are the font's height plus twice the vertical padding;
    // that padding makes one interactive row 34 tall with the 14-point body text.
    style.FramePadding = ImVec2(12, (kRowHeight - text_style_font(TextStyle::Body).size) / 2);
    style.WindowPadding = ImVec2(4, 4);
    // Only the horizontal part is replaced; the vertical one stays as the style had it.
    style.ItemInnerSpacing = ImVec2(10, style.ItemInnerSpacing.y);
}

void apply_theme(ImGuiContext* context, ThemeChoice choice) {
    ThemeState& state = theme_state();
    state.dark = palette_visuals(kDarkPalette);
    state.light = palette_visuals(kLightPalette);
    state.choice = choice;
    apply_style_metrics(state.dark);
    apply_style_metrics(state.light);
    // Must be set before use_effective_style runs below, which returns at once while nothing is
    // built.
    state.built = true;
    // Without this, applying the same theme again, or to a new context, would look already
    // installed and be skipped.
    state.installed_dark.reset();
    // The style is written to whichever context is current, so the target is made current for the
    // call and the earlier one, possibly null, is put back.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    use_effective_style();
    ImGui::SetCurrentContext(previous);
}

// effective_palette follows this at once; the toolkit's style waits for the next
// use_effective_style.
void set_system_theme(std::optional<bool> dark) { theme_state().system_dark = dark; }

const Palette& effective_palette() { return effective_is_dark() ? kDarkPalette : kLightPalette; }

void use_effective_style() {
    ThemeState& state = theme_state();
    const bool dark = effective_is_dark();
    // An empty installed_dark equals neither true nor false, so the first call after apply_theme
    // always copies.
    if (!state.built || state.installed_dark == dark) return;
    // The whole style is replaced, so changes made directly to the context's style are lost when
    // the theme switches.
    ImGui::GetStyle() = dark ? state.dark : state.light;
    state.installed_dark = dark;
}

}  // namespace marovela::ui
