// Drawing an app card.
#include "ui/list/app_card.hpp"

#include "build_config.hpp"
#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/list/action_button.hpp"
#include "ui/list/app_icons.hpp"
#include "ui/list/list_drawing.hpp"
#include "ui/list/table_cells.hpp"
#include "ui/text/display_texts.hpp"
#include "ui/text/local_date.hpp"

#include <imgui_internal.h>

#include <algorithm>

namespace marovela::ui {
namespace {

constexpr float kHoverSeconds = 0.3f;

// Hands the pointer back to the card after a label on it took the hover, so that
// a click on a plain text of the card still opens the details.
void give_hover_back(ImGuiID card) {
    ImGuiContext& g = *GImGui;
    if (card == 0 || g.HoveredId == 0 || g.HoveredId != g.LastItemData.ID || g.HoveredId == card)
        return;
    ImGui::SetHoveredID(card);
    g.HoveredIdAllowOverlap = true;
}

// A soft shadow under the icon: rounded rectangles that grow and fade outwards.
void paint_shadow(ImDrawList* draw, ImVec2 min, ImVec2 max) {
    constexpr int kLayers = 7;
    constexpr float kBlur = 14.0f;
    for (int i = kLayers; i >= 1; --i) {
        const float grow = kBlur * 0.5f * static_cast<float>(i) / kLayers;
        const auto alpha = static_cast<std::uint8_t>(71.0f / kLayers * 1.6f * (1.0f - 0.1f * static_cast<float>(i)));
        draw->AddRectFilled(ImVec2(min.x - grow, min.y - grow), ImVec2(max.x + grow, max.y + grow),
                            IM_COL32(0, 0, 0, alpha), 12 + grow);
    }
}

// A one-line text in the Body role cut with "…"; the whole text shows on hover.
void clipped_body_text(std::string_view text, float size, Rgba colour, float width) {
    bool cut = false;
    const Galley galley = clip_galley(text_galley(FontFamily::Proportional, size, text, 0), width, cut);
    const Response r = allocate(galley.size, place_id("tagline"), Sense::Hover);
    paint_galley(ImGui::GetWindowDrawList(), galley, r.min, colour);
    report_access(AccessRole::Label, text, r);
    if (cut)
        tooltip_on_hover(r, text);
}

void card_space(float points) { ImGui::Dummy(ImVec2(0, points)); }

}  // namespace

std::optional<std::string> card_version_text(const AppEntry& entry, AppStatus status) {
    std::optional<std::string> installed;
    if (entry.installed && entry.installed->version)
        installed = to_string(*entry.installed->version);
    std::optional<std::string> latest;
    if (const Release* release = entry.release.as_release())
        latest = release_version_text(*release);
    if (status == AppStatus::UpdateAvailable && installed && latest)
        return *installed + " \u2192 " + *latest;
    if (installed)
        return "v" + *installed;
    if (latest)
        return "v" + *latest;
    return std::nullopt;
}

Rgba card_accent(const Palette& palette, const AppEntry& entry, bool installed, float t) {
    const Rgb accent = entry.catalogue->accent;
    if (installed)
        return opaque(accent.r, accent.g, accent.b);
    return blend(palette.text_muted, opaque(accent.r, accent.g, accent.b), t);
}

void app_card(UiApp& app, std::string_view app_id, ImVec2 min, ImVec2 max) {
    const AppEntry* found = app.find_app(app_id);
    if (found == nullptr)
        return;
    const AppEntry entry = clone_app_entry(*found);
    const std::string id(entry.id());
    const CatalogueEntry& row = *entry.catalogue;
    const Palette& palette = effective_palette();
    const float width = max.x - min.x;

    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect area_clip = window->ClipRect;
    const bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                         ImGui::IsMouseHoveringRect(min, max, /*clip=*/true);
    ImGui::PushID("card-hover");
    const float t = animate_flag(ImGui::GetID(id.c_str()), hovered, app.reduced_motion ? 0.0f : kHoverSeconds);
    ImGui::PopID();
    const AppStatus status = entry_status(app, entry);
    const bool installed = is_installed_status(status);
    const bool accent_on = installed || hovered;
    const Rgba accent = card_accent(palette, entry, installed, t);
    const Rgb shade_rgb = palette.dark ? row.accent_dark : row.accent_light;
    const Rgba shade = opaque(shade_rgb.r, shade_rgb.g, shade_rgb.b);
    const std::optional<std::string> version = card_version_text(entry, status);
    const AppDetails* details = app_details_for(id);

    ImGui::PushID(id.c_str());
    // The click area lies under every control of the card and lets them take
    // their own clicks.
    ImGuiID card_id = 0;
    if (details != nullptr) {
        card_id = widget_id("card-open", id);
        const ImRect rect(min, max);
        ImRect visible = rect;
        visible.ClipWithFull(area_clip);
        // The keyboard knows the whole card, as it knows every control, so that
        // an arrow finds a card scrolled out of view and scrolls it back.
        note_keyboard_stop(card_id, min, max);
        const bool added = ImGui::ItemAdd(visible, card_id, &rect);
        bool over = false;
        bool held = false;
        // Accessibility clients know the card also while it is scrolled out of
        // view, and may open it from there, as from any control.
        const bool clicked =
            (added && ImGui::ButtonBehavior(visible, card_id, &over, &held, ImGuiButtonFlags_AllowItemOverlap)) ||
            take_access_invocation(card_id);
        if (added)
            ImGui::SetItemAllowOverlap();
        const std::string label = i18n::fill_placeholders(i18n::t("{name} details"), {{"name", row.name}});
        Response response{min, max, over, clicked, added && has_keyboard_focus(card_id), card_id};
        if (response.focused)
            focus_ring(min, max);
        report_access(AccessRole::Button, label, response);
        hand_cursor_on_hover(response);
        if (clicked)
            app.selected_app = id;
    }

    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(ImVec2(min.x - 16, min.y - 16), ImVec2(max.x + 16, max.y + 16), true);
    draw->AddRectFilled(min, max, to_packed(blend(palette.window_fill, accent, 0.05f * t)));
    hairline_rect(draw, min, max, palette.hairline);
    if (t > 0)
        draw->AddRectFilled(ImVec2(min.x + 1, min.y + 1), ImVec2(min.x + 1 + (width - 2) * t, min.y + 3),
                            to_packed(accent));
    hairline_h(draw, min.x, max.x, min.y + 39, palette.hairline);
    draw->PopClipRect();

    ImRect card_clip(min, max);
    card_clip.ClipWithFull(area_clip);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float pad = std::clamp((width - narrowest_action_row(spacing)) / 2, kLeastCardPadding, kCardPadding);
    const float inner = std::max(0.0f, width - 2 * pad);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));

    // Header strip: the version on the left, the website link on the right.
    {
        const ListArea header(ImVec2(min.x + pad, min.y), inner, card_clip.Min, card_clip.Max);
        if (version) {
            const std::string link = std::string(i18n::t("Website")) + " \u2197";
            const float link_width = text_galley(FontFamily::Monospace, 11, link, 1.65f).size.x;
            begin_row(kCardHeaderHeight, /*right_to_left=*/false);
            // Cut with "…" where the link leaves it less than its width, and
            // left out where not even a letter and the "…" would show.
            const float room = available_width() - link_width - 16;
            if (room >= text_galley(FontFamily::Monospace, 11, "v\u2026", 1.65f).size.x) {
                mono_label_clipped(*version, accent_on ? shade : palette.text_muted, room);
                give_hover_back(card_id);
            }
            end_row();
            ImGui::SetCursorScreenPos(ImVec2(min.x + pad, min.y));
        }
        begin_row(kCardHeaderHeight, /*right_to_left=*/true);
        text_link(i18n::t("Website"), build::kWebsiteRoot);
        end_row();
    }

    // Body.
    {
        const ListArea body(ImVec2(min.x + pad, min.y + 58), inner, card_clip.Min, card_clip.Max);
        // The title goes on over further lines where it is wider than its room
        // beside the icon; where even its widest word isn't (a narrow card
        // zoomed far in), the icon is left out and the title takes the width.
        constexpr float kTitleSize = 22;
        constexpr float kTitleSpacing = -0.03f * kTitleSize;
        const float beside_icon = std::max(0.0f, inner - kCardIconSide - 6);
        const bool with_icon = widest_word(FontFamily::Display, kTitleSize, row.name, kTitleSpacing) <= beside_icon;
        const float title_width = with_icon ? beside_icon : inner;
        const std::size_t title_lines = std::max<std::size_t>(
            1, wrapped_lines(FontFamily::Display, kTitleSize, row.name, kTitleSpacing, std::max(1.0f, title_width))
                   .size());
        const float title_height = kTitleSize * static_cast<float>(title_lines) + 4 + 13.5f;
        const float cell_height = with_icon ? std::max(kCardIconSide, title_height) : title_height;
        // The icon cell and the title block beside it, 6 points apart.
        const ImVec2 cell = ImGui::GetCursorScreenPos();
        const float centre_y = cell.y + cell_height / 2;
        if (with_icon) {
            report_access(AccessRole::Image, app_icon_label(row.name),
                          Response{cell, ImVec2(cell.x + kCardIconSide, cell.y + cell_height)});
            const ImVec2 square_min(cell.x, centre_y - 28 - 4 * t);
            const ImVec2 square_max(cell.x + kCardIconSide, square_min.y + kCardIconSide);
            paint_shadow(draw, ImVec2(square_min.x + 4, square_min.y + 10),
                         ImVec2(square_max.x - 4, square_max.y + 2));
            if (ImTextureID icon = app_icon(id, accent_on))
                draw->AddImage(icon, square_min, square_max);
        }
        const float title_x = with_icon ? cell.x + kCardIconSide + 6 : cell.x;
        {
            const ListArea title(ImVec2(title_x, centre_y - title_height / 2), title_width, card_clip.Min,
                                 card_clip.Max);
            const AppAccent accents{opaque(row.accent_light.r, row.accent_light.g, row.accent_light.b),
                                    opaque(row.accent_dark.r, row.accent_dark.g, row.accent_dark.b)};
            app_title(row.name, accents, kTitleSize, accent_on, title_width);
            give_hover_back(card_id);
            card_space(4);
            clipped_body_text(i18n::tr_ctx(i18n::current_language(), id, row.tagline), 13.5f, palette.text_muted,
                              title_width);
            give_hover_back(card_id);
        }
        ImGui::SetCursorScreenPos(cell);
        ImGui::Dummy(ImVec2(inner, cell_height));
        card_space(14);

        const AppLabelFacts facts = label_facts(entry);
        if (status != AppStatus::UpToDate && status != AppStatus::Installed) {
            const StatusLabel label = job_progress_label(facts, status, app.capabilities.installs_apps);
            begin_row(20, /*right_to_left=*/false);
            const Response chip = mono_chip(label.text, tone_colour(label.tone, palette));
            if (entry.release.kind == UiReleaseState::Kind::CheckFailed)
                tooltip_on_hover(chip, i18n::fill_placeholders(i18n::t("Couldn't check for updates: {f}"),
                                                               {{"f", entry.release.message}}));
            give_hover_back(card_id);
            end_row();
            card_space(8);
        }
        if (!version) {
            const std::string line = version_line(facts, status);
            if (line.find_first_not_of(" \t\r\n") != std::string::npos) {
                wrapped_text(line, FontFamily::Proportional, 12.5f, palette.text_muted, inner);
                card_space(8);
            }
        }
        if (details != nullptr)
            wrapped_text(details->headline, FontFamily::Proportional, 13, palette.text_muted, inner, 4);
        if (const Release* release = entry.release.as_release(); release && release->published_at) {
            card_space(6);
            wrapped_text(i18n::fill_placeholders(i18n::t("Last updated: {date}"),
                                                 {{"date", format_local_date(*release->published_at)}}),
                         FontFamily::Proportional, 12.5f, palette.text_faint, inner);
        }
    }

    // The action row sits on the body's bottom edge.
    {
        const ListArea actions(ImVec2(min.x + pad, max.y - kCardPadding - kRowHeight), inner, card_clip.Min,
                               card_clip.Max);
        begin_row(kRowHeight, /*right_to_left=*/false);
        action_button(app, entry, status, inner, /*with_website_item=*/true);
        end_row();
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
}

}  // namespace marovela::ui
