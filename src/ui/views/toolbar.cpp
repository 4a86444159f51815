// The toolbar.
#include "ui/views/toolbar.hpp"

#include "ui/app/app_actions.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/views/toolbar_controls.hpp"
#include "ui/views/bar_glyphs.hpp"

#include <imgui_internal.h>

#include <algorithm>

namespace marovela::ui {
namespace {

using i18n::t;

constexpr std::string_view kRangePrefix = "marovela-";

// `captioned`: the same words stand beside the square, so a tooltip would only
// cover them.
void update_check_square(UiApp& app, const Palette& palette, bool captioned) {
    const bool running = app.check_running;
    const std::string_view name = t("Check for updates");
    const Response r = allocate(ImVec2(kRowHeight, kRowHeight), widget_id("toolbar", "check"),
                                running ? Sense::Hover : Sense::Click);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const bool hot = r.hovered && !running;
    if (hot) draw->AddRectFilled(r.min, r.max, to_packed(palette.surface));
    hairline_rect(draw, r.min, r.max, palette.hairline);
    const ImVec2 c((r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f);
    if (running)
        paint_spinner(draw, c, 16, palette.text_muted, ImGui::GetTime());
    else
        paint_refresh_arrow(draw, c, 17, hot ? palette.text_strong : palette.text_muted);
    report_access(AccessRole::Button, name, r);
    if (!captioned) tooltip_on_hover(r, name);
    if (hot) hand_cursor_on_hover(r);
    if (r.clicked && !running) check_now(app);
}

// No wider than the row's line.
void hidden_apps_toggle(UiApp& app, float line) {
    if (app.settings.hidden.empty()) return;
    const std::string label = std::string(t("Hidden Apps")) + " " + std::to_string(app.settings.hidden.size());
    const bool on = app.settings.filter == Filter::Hidden;
    const Response r =
        styled_button(label, on ? ButtonStyle::Primary : ButtonStyle::Secondary, 0, "hidden-apps", line);
    tooltip_on_hover(r, t("Apps you hid"));
    if (r.clicked) app.settings.filter = on ? Filter::All : Filter::Hidden;
}

// The gap between the search field and the view switch.
constexpr float kSwitchGap = 4;
// The switch's two square buttons.
constexpr float kViewSwitchWidth = 2 * kRowHeight;
// The least of the compact caption worth showing cut: a letter and the "…".
constexpr float kLeastCaption = 24;

// A plain text of the proportional face in the row, cut with "…" to `max_width`;
// the whole text is its name and, when cut, its tooltip.
void row_text(std::string_view text, float size, Rgba colour, float max_width) {
    bool cut = false;
    const Galley galley = clip_galley(text_galley(FontFamily::Proportional, size, text, 0), max_width, cut);
    const Response r = allocate(galley.size, place_id("toolbar-text"), Sense::Hover);
    paint_galley(ImGui::GetWindowDrawList(), galley, r.min, colour);
    if (cut) tooltip_on_hover(r, text);
    report_access(AccessRole::Label, text, r);
}

// The outline around the switch's buttons and the dividers between them.
void outline_switch(const std::vector<ImRect>& drawn, bool right_to_left, Rgba hairline) {
    if (drawn.empty()) return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImRect group = drawn.front();
    group.Add(drawn.back());
    hairline_rect(draw, group.Min, group.Max, hairline);
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        // Along the edge facing the previous button, inside this one.
        const float left = right_to_left ? drawn[i].Max.x - 1 : drawn[i].Min.x;
        hairline_v(draw, left, group.Min.y, group.Max.y, hairline);
    }
}

// What the full form's group at the right end of the row holds. It is decided
// as the row is filled from its right edge (the view switch, the search field,
// the sort menu, its caption while it fits, the update-all button) and then
// drawn from its left end, as it reads, so that Tab goes along it left to right.
struct ControlsRow {
    float search = kSearchFieldWidth;
    bool sort_menu = false;
    bool sort_caption = false;
    bool update_all = false;
    float width = 0;
};

ControlsRow controls_row(const UiApp& app, std::size_t update_count, bool narrow, float room) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    ControlsRow row;
    const float view_switch_and_gap = 2 * kRowHeight + kSwitchGap;
    row.search = std::clamp(room - view_switch_and_gap, kLeastSearchWidth, kSearchFieldWidth);
    row.width = view_switch_and_gap + row.search;
    float used = row.width + spacing;
    if (app.settings.view == ViewMode::Grid && !narrow) {
        row.sort_menu = true;
        const float menu = sort_menu_width(app.settings) + spacing;
        used += menu;
        row.width += menu;
        const float caption = text_galley(FontFamily::Monospace, 11, t("Sort"), 1.65f).size.x + spacing;
        row.sort_caption = caption <= std::max(0.0f, room - used);
        if (row.sort_caption) row.width += caption;
    }
    row.update_all = !narrow && app.capabilities.installs_apps && update_count > 0;
    if (row.update_all) row.width += update_all_width(update_count) + spacing;
    return row;
}

void cards_and_table(UiApp& app) {
    const Palette& palette = effective_palette();
    // The cards button left of the table button.
    const std::vector<ViewEntry> entries{{ViewMode::Grid, std::string(t("Show apps as cards"))},
                                         {ViewMode::Table, std::string(t("Show apps as a table"))}};
    const ViewSwitchColours colours{palette.inverse_fill, palette.inverse_text, palette.surface, palette.text_strong,
                                    palette.text_muted};
    std::vector<ImRect> drawn;
    view_switch(entries, app.settings.view, colours, drawn);
    outline_switch(drawn, false, palette.hairline);
}

// The search field `width` wide, then the view switch, at the end of the row.
void search_and_switch(UiApp& app, float width) {
    begin_row_at_end(kRowHeight, width + kSwitchGap + kViewSwitchWidth);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, ImGui::GetStyle().ItemSpacing.y));
    search_field(app.search_text, width);
    ImGui::PopStyleVar();
    row_space(kSwitchGap);
    cards_and_table(app);
    end_row();
}

// The view switch alone at the end of the row.
void switch_at_end(UiApp& app) {
    begin_row_at_end(kRowHeight, kViewSwitchWidth);
    cards_and_table(app);
    end_row();
}

// The search field over the whole of a line of its own.
void search_line(UiApp& app) {
    break_row_line();
    search_field(app.search_text, available_width());
}

void toolbar_controls(UiApp& app, std::size_t update_count, Rgba sort_caption, bool narrow) {
    const float room = available_width();
    if (room >= kViewSwitchWidth + kSwitchGap + kLeastSearchWidth) {
        const ControlsRow row = controls_row(app, update_count, narrow, room);
        begin_row_at_end(kRowHeight, row.width);
        if (row.update_all) update_all_button(app, update_count);
        if (row.sort_caption) mono_label(t("Sort"), sort_caption);
        if (row.sort_menu) sort_menu(app);
        search_and_switch(app, row.search);
        end_row();
        return;
    }
    // Where the row is too narrow for the field beside the switch (a small
    // window zoomed far in), the field would be squeezed past use: the row
    // wraps, the switch staying at its right end while it fits there and the
    // field taking a line of its own under it, as wide as the line.
    if (room >= kViewSwitchWidth) {
        switch_at_end(app);
        search_line(app);
        return;
    }
    break_row_line();
    if (available_width() >= kViewSwitchWidth + kSwitchGap + kLeastSearchWidth) {
        search_and_switch(app, available_width() - kSwitchGap - kViewSwitchWidth);
        return;
    }
    switch_at_end(app);
    search_line(app);
}

// The compact form's caption and search field share what the row leaves after
// the square and the toggle: the field keeps its width while it can, the caption
// is cut with "…" (or left out) first, and only then does the field narrow.
struct CompactRow {
    float search = kSearchFieldWidth;
    bool search_below = false;  // the field on a line of its own, as wide as the line
    float caption = 0;          // the caption's room; 0 for none
    bool caption_whole = true;
};

CompactRow compact_row(const UiApp& app, float room) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    float rest = room - (kRowHeight + spacing);
    if (!app.settings.hidden.empty()) {
        const std::string label = std::string(t("Hidden Apps")) + " " + std::to_string(app.settings.hidden.size());
        rest -= text_width(label, 0) + spacing;
    }
    CompactRow row;
    row.search = std::clamp(rest, 0.0f, kSearchFieldWidth);
    // Narrower than that, the field goes under the row and leaves the caption
    // the whole rest.
    row.search_below = row.search < kLeastSearchWidth;
    const float caption_room = row.search_below ? rest : rest - row.search - spacing;
    const float whole = text_galley(FontFamily::Proportional, 13, t("Check for updates"), 0).size.x;
    row.caption_whole = whole <= caption_room;
    row.caption = row.caption_whole ? whole : (caption_room >= kLeastCaption ? caption_room : 0);
    return row;
}

}  // namespace

bool compact_toolbar(const UiApp& app) {
    if (app.apps.empty() || app.settings.view != ViewMode::Grid) return false;
    return std::ranges::all_of(app.apps, [](const AppEntry& entry) {
        return entry.id().size() >= kRangePrefix.size() && entry.id().starts_with(kRangePrefix);
    });
}

void search_field(std::string& text, float width) {
    const float font = ImGui::GetFontSize();
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10, std::max(0.0f, (kRowHeight - font) * 0.5f)));
    width = std::max(1.0f, width);
    place_in_row(ImVec2(width, kRowHeight));
    ImGui::SetNextItemWidth(width);
    const std::string hint(t("Search apps"));
    // A client's text goes in as typing would, and the list filters by it alike.
    (void)take_access_text(ImGui::GetID("##search"), text, kTextFieldLimit);
    ImGui::InputTextWithHint(
        "##search", hint.c_str(), text.data(), text.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
        [](ImGuiInputTextCallbackData* data) {
            auto* target = static_cast<std::string*>(data->UserData);
            if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
                target->resize(static_cast<std::size_t>(data->BufTextLen));
                data->Buf = target->data();
            }
            return 0;
        },
        &text);
    // Tab reaches the field like any control. It never takes the keyboard from
    // a control that went: at the toolbar's right end it lies nearest to a
    // dismissed banner's cross, and the keyboard goes on to the toolbar's
    // buttons, which come next.
    note_toolkit_stop();
    mark_no_stand_in(ImGui::GetItemID());
    report_text_field(hint, toolkit_item_response(), text);
    ImGui::PopStyleVar();
}

void toolbar(UiApp& app, std::size_t update_count, Rgba caption, Rgba sort_caption, bool& narrow_toolbar) {
    const bool compact = compact_toolbar(app);
    const float line = available_width();
    const CompactRow compact_room = compact_row(app, line);
    // The square's name shows as its tooltip unless its caption shows whole.
    update_check_square(app, effective_palette(), /*captioned=*/compact && compact_room.caption_whole);
    hidden_apps_toggle(app, line);
    if (compact) {
        narrow_toolbar = false;
        if (compact_room.caption > 0) {
            row_text(t("Check for updates"), 13, caption, compact_room.caption);
            // The words beside the square are its name, which it already carries.
            mark_last_text_as_control_label();
        }
        if (compact_room.search_below) {
            search_line(app);
            return;
        }
        // The search field at the right end of the row.
        begin_row(kRowHeight, true);
        search_field(app.search_text, compact_room.search);
        end_row();
        return;
    }
    narrow_toolbar = available_width() < kNarrowToolbarWidth;
    // The rest of the row: a group at its right end.
    toolbar_controls(app, update_count, sort_caption, narrow_toolbar);
}

void toolbar_second_row(UiApp& app, Rgba sort_caption, std::size_t update_count) {
    // The row wraps where its controls don't fit side by side: the menu stays
    // beside its caption, narrower, while its label shows whole there, else it
    // goes under it, no wider than the line; the update-all button goes to the
    // right end of a line of its own.
    const float line = available_width();
    if (app.settings.view == ViewMode::Grid) {
        mono_label(t("Sort"), sort_caption);
        const float beside = available_width();
        sort_menu(app, beside >= sort_menu_least_width(app.settings) ? beside : line);
    }
    if (update_count == 0 || !app.capabilities.installs_apps) return;
    const float update_all = std::min(update_all_width(update_count), line);
    if (available_width() < update_all) break_row_line();
    // At the right end of its line.
    row_space(available_width() - update_all);
    update_all_button(app, update_count, line);
}

}  // namespace marovela::ui
