// Language, updates and appearance.
#include "ui/views/settings_general.hpp"

#include "ui/app/app_actions.hpp"
#include "ui/i18n/languages.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/text/display_texts.hpp"
#include "ui/views/settings_controls.hpp"
#include "ui/views/settings_sheet.hpp"

#include <imgui.h>

#include <array>
#include <utility>

namespace marovela::ui {
namespace {

using i18n::t;

// The language to show for a Language setting: its effective language, or
// English when that needs a CJK face the system lacks.
bool lacks_font(const i18n::Language& language) {
    return language.cjk_script != i18n::CjkScript::None && load_cjk_font(language) == nullptr;
}

}  // namespace

void language_section(const UiApp& app, std::string& edited) {
    const std::string closed = i18n::language_choice_label(app.settings.language, app.cjk_language);
    if (!begin_long_choice("settings-language", t("Language"), closed, available_width())) return;
    if (choice_item(t("Auto"), edited == "auto") && edited != "auto") edited = "auto";
    for (const i18n::Language& language : i18n::languages()) {
        const bool selected = edited == language.code;
        if (choice_item(i18n::language_choice_label(language.code, app.cjk_language), selected) && !selected)
            edited = std::string(language.code);
    }
    end_choice();
}

void apply_language_choice(UiApp& app, const std::string& edited) {
    if (edited != app.settings.language) {
        app.settings.language = edited;
        const i18n::Language& language = i18n::effective_language(edited);
        // A Chinese or Japanese face is installed only between frames: until it
        // is, the frame function keeps the language shown so far, since the
        // letters of the new one would all be drawn as "?".
        const bool face_installed = app.cjk_language != nullptr && app.cjk_language->code == language.code;
        if (lacks_font(language))
            i18n::set_current_language(i18n::languages()[0]);
        else if (language.cjk_script == i18n::CjkScript::None || face_installed)
            i18n::set_current_language(language);
    }
    if (!lacks_font(i18n::effective_language(app.settings.language))) return;
    // Always in English: the interface cannot show the chosen language.
    const std::string_view notice =
        "No font for this language was found on this system, so the interface stays in English. Installing one (for "
        "example Noto Sans CJK) and restarting fixes it.";
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushFont(font_for(FontFamily::Proportional, 12));
    ImGui::PushStyleColor(ImGuiCol_Text, to_packed(effective_palette().attention));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(notice.data(), notice.data() + notice.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
    report_access(AccessRole::Label, notice, Response{at, ImGui::GetItemRectMax()});
    ImGui::Dummy(ImVec2(0, 14));
}

void updates_section(UiApp& app) {
    Settings& settings = app.settings;
    setting_row(t("Check for updates"), 150, [&] {
        if (!begin_choice("settings-check-every", t("Check for updates"), check_every_label(settings.check_every), 150))
            return;
        for (const CheckEvery every : {CheckEvery::Hour, CheckEvery::Never}) {
            const bool selected = settings.check_every == every;
            const std::string_view label = every == CheckEvery::Hour ? t("Automatically") : t("Only when I ask");
            if (choice_item(label, selected) && !selected) settings.check_every = every;
        }
        end_choice();
    });
    if (app.capabilities.installs_apps &&
        check_box(t("Automatically download and install updates"), settings.auto_update_v2) && settings.auto_update_v2)
        queue_auto_updates(app);
    check_box(t("Notify me when an installed app has an update"), settings.notify);
    check_box(t("Include pre-releases (betas and release candidates)"), settings.prereleases);
}

void theme_selector(ThemeChoice& theme, const Palette& palette) {
    const std::array<std::pair<ThemeChoice, std::string_view>, 3> segments = {{
        {ThemeChoice::System, t("Match system")},
        {ThemeChoice::Dark, t("Dark")},
        {ThemeChoice::Light, t("Light")},
    }};
    // The segments wrap onto further lines where the card is too narrow for
    // them side by side (a small window zoomed far in), each line outlined as
    // a group of its own; a label wider than the card's line is cut with "…",
    // its tooltip saying it whole.
    const float line = std::max(1.0f, available_width());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, ImGui::GetStyle().ItemSpacing.y));
    begin_wrapping_row(kRowHeight);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    std::array<Response, 3> rects{};
    ThemeChoice picked = theme;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& [value, label] = segments[i];
        bool cut = false;
        const Galley galley =
            clip_galley(text_galley(FontFamily::Monospace, 11, label, 1.65f), std::max(0.0f, line - 24), cut);
        const Response r = allocate(ImVec2(galley.size.x + 24, kRowHeight), widget_id("theme", label), Sense::Click);
        const bool selected = value == theme;
        Rgba text = palette.text_muted;
        if (selected) {
            draw->AddRectFilled(r.min, r.max, to_packed(palette.inverse_fill));
            text = palette.inverse_text;
        } else if (r.hovered) {
            draw->AddRectFilled(r.min, r.max, to_packed(palette.surface));
            text = palette.text_strong;
        }
        paint_galley(draw, galley, ImVec2(r.min.x + 12, (r.min.y + r.max.y - galley.size.y) * 0.5f), text);
        hand_cursor_on_hover(r);
        tooltip_on_hover(r, label);
        report_access(AccessRole::Selectable, label, r, selected);
        if (r.clicked && !selected) picked = value;
        rects[i] = r;
    }
    end_row();
    ImGui::PopStyleVar();
    // One outline around the segments of each line, a divider between two.
    std::size_t first = 0;
    for (std::size_t i = 1; i <= rects.size(); ++i) {
        if (i < rects.size() && rects[i].min.y == rects[first].min.y) {
            hairline_v(draw, rects[i].min.x, rects[i].min.y, rects[i].max.y, palette.hairline);
            continue;
        }
        hairline_rect(draw, rects[first].min, rects[i - 1].max, palette.hairline);
        first = i;
    }
    theme = picked;
}

void appearance_section(UiApp& app) { theme_selector(app.settings.theme, effective_palette()); }

void settings_general_sections(UiApp& app, HostServices&) {
    const Palette& palette = effective_palette();
    std::string edited = app.settings.language;
    section_card(t("Language"), palette, [&] { language_section(app, edited); });
    apply_language_choice(app, edited);
    section_card(t("Updates"), palette, [&] { updates_section(app); });
    section_card(t("Appearance"), palette, [&] { appearance_section(app); });
}

}  // namespace marovela::ui
