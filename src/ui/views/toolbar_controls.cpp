// The view switch, the sort menu and the update-all button.
#include "ui/views/toolbar_controls.hpp"

#include "ui/app/app_actions.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/menu_keys.hpp"
#include "ui/kit/popup_placement.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/text/display_texts.hpp"

#include <algorithm>
#include <cfloat>

namespace marovela::ui {
namespace {

using i18n::t;

// Each control draws itself and applies its own click: the view switch and the sort menu write
// straight into the settings they are handed, while the update-all button sends commands to the
// backend. card_sort reduces the stored sort to one of the menu's four choices, and the button
// label, its measured width and the marked popup entry all go through it, so they agree. The width
// functions measure the same labels the buttons draw, which lets the toolbar reserve room before
// drawing anything.
constexpr float kSortMenuWidth = 190;
constexpr float kSortTextSize = 13;
// OpenPopup, place_popup and BeginPopup must all get this one string at the same ID stack level,
// or the opened popup is never shown.
constexpr const char* kSortPopup = "##sort-menu";
// What the button keeps beside its label: the margin at the left and the
// chevron's room at the right.
constexpr float kSortLabelRoom = 32;

// Draws around the centre `c`: three bars 15 wide and 5 apart for the table, otherwise four
// 6-point squares with a 1.5-point gap, 13.5 across in all.
void view_icon(ImDrawList* draw, ViewMode mode, ImVec2 c, ImU32 colour) {
    if (mode == ViewMode::Table) {
        for (const float y : {c.y - 5, c.y, c.y + 5})
            draw->AddRectFilled(ImVec2(c.x - 7.5f, y - 1.25f), ImVec2(c.x + 7.5f, y + 1.25f), colour);
        return;
    }
    for (const ImVec2 at : {ImVec2(c.x - 3.75f, c.y - 3.75f), ImVec2(c.x + 3.75f, c.y - 3.75f),
                            ImVec2(c.x - 3.75f, c.y + 3.75f), ImVec2(c.x + 3.75f, c.y + 3.75f)})
        draw->AddRectFilled(ImVec2(at.x - 3, at.y - 3), ImVec2(at.x + 3, at.y + 3), colour);
}

}  // namespace

void view_switch(std::span<const ViewEntry> entries, ViewMode& view, const ViewSwitchColours& colours,
                 std::vector<ImRect>& drawn) {
    // Without horizontal spacing the squares touch, which the single outline the toolbar draws
    // around them relies on.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, ImGui::GetStyle().ItemSpacing.y));
    for (const ViewEntry& entry : entries) {
        // Any other mode ends the switch here: entries after it are not drawn either, and the
        // style is still popped below.
        if (entry.mode != ViewMode::Grid && entry.mode != ViewMode::Table) break;
        const Response r = allocate(ImVec2(kRowHeight, kRowHeight),
                                    widget_id("view-switch", entry.mode == ViewMode::Grid ? "grid" : "table"),
                                    Sense::Click);
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const bool selected = view == entry.mode;
        std::optional<Rgba> fill;
        Rgba icon = colours.idle_icon;
        if (selected) {
            fill = colours.selected_fill;
            icon = colours.selected_icon;
        } else if (r.hovered) {
            fill = colours.hover_fill;
            icon = colours.hover_icon;
        }
        if (fill) draw->AddRectFilled(r.min, r.max, to_packed(*fill));
        view_icon(draw, entry.mode, ImVec2((r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f), to_packed(icon));
        // Applied after the square is painted, so its selected fill appears on the next frame.
        if (r.clicked) view = entry.mode;
        report_access(AccessRole::Button, entry.hover_text, r);
        tooltip_on_hover(r, entry.hover_text);
        hand_cursor_on_hover(r);
        drawn.emplace_back(r.min, r.max);
    }
    ImGui::PopStyleVar();
}

// Leaves the settings untouched. Released with sort_descending false still yields (Released,
// true), and a key the cards don't offer yields (Name, false).
std::pair<SortKey, bool> card_sort(const Settings& settings) {
    switch (settings.sort) {
    case SortKey::Released:
    case SortKey::Frequent: return {settings.sort, true};
    case SortKey::Name: return {SortKey::Name, settings.sort_descending};
    default: return {SortKey::Name, false};
    }
}

void sort_menu_items(Settings& settings) {
    constexpr std::pair<SortKey, bool> kChoices[] = {
        {SortKey::Name, false}, {SortKey::Name, true}, {SortKey::Released, true}, {SortKey::Frequent, true}};
    // Compared as a pair, so exactly one entry is marked, and the two Name entries differ by
    // direction alone.
    const auto current = card_sort(settings);
    MenuEnds ends;
    for (const auto& choice : kChoices) {
        const std::string label = sort_key_label(choice.first, choice.second);
        bool chosen = ImGui::Selectable(label.c_str(), choice == current);
        ends.entry();
        const Response item = toolkit_item_response();
        report_access(AccessRole::Button, label, item);
        // An invocation from an accessibility client is no mouse click, so Selectable neither
        // returns true nor closes the popup for it.
        if (!chosen && take_access_invocation(item.id)) {
            chosen = true;
            ImGui::CloseCurrentPopup();  // as the toolkit closes the menu on a click
        }
        if (chosen) {
            settings.sort = choice.first;
            settings.sort_descending = choice.second;
        }
    }
    ends.finish();
}

float sort_menu_least_width(const Settings& settings) {
    const auto [key, descending] = card_sort(settings);
    const Galley galley = text_galley(FontFamily::Proportional, kSortTextSize, sort_key_label(key, descending), 0);
    return galley.size.x + kSortLabelRoom;
}

float sort_menu_width(const Settings& settings) { return std::max(kSortMenuWidth, sort_menu_least_width(settings)); }

void sort_menu(UiApp& app, float max_width) {
    const Palette& palette = effective_palette();
    const auto [key, descending] = card_sort(app.settings);
    const std::string label = sort_key_label(key, descending);
    // The floor of two row heights wins over `max_width`. A label 170 wide asks for 202; a
    // `max_width` of 150 gives 150 and leaves the label 118, while 50 still gives 68.
    const float width = std::max(2 * kRowHeight, std::min(sort_menu_width(app.settings), max_width));
    bool cut = false;
    const Galley galley =
        clip_galley(text_galley(FontFamily::Proportional, kSortTextSize, label, 0), width - kSortLabelRoom, cut);
    const Response r = allocate(ImVec2(width, kRowHeight), widget_id("sort-menu", "button"), Sense::Click);
    if (cut) tooltip_on_hover(r, label);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (r.hovered) draw->AddRectFilled(r.min, r.max, to_packed(palette.surface));
    hairline_rect(draw, r.min, r.max, palette.hairline);
    // The left margin of 12 is part of kSortLabelRoom; the other 20 hold the chevron, which begins
    // 18 from the right edge.
    paint_galley(draw, galley, ImVec2(r.min.x + 12, (r.min.y + r.max.y - galley.size.y) * 0.5f), palette.text);
    // A small chevron pointing down at the right end.
    const ImVec2 c(r.max.x - 14, (r.min.y + r.max.y) * 0.5f);
    draw->AddLine(ImVec2(c.x - 4, c.y - 2), ImVec2(c.x, c.y + 2), to_packed(palette.text_muted), 1.2f);
    draw->AddLine(ImVec2(c.x, c.y + 2), ImVec2(c.x + 4, c.y - 2), to_packed(palette.text_muted), 1.2f);
    report_access(AccessRole::Button, label, r);
    hand_cursor_on_hover(r);
    if (r.clicked) ImGui::OpenPopup(kSortPopup);
    // Equal minimum and maximum pin the popup's width even under a narrowed button, while its
    // height follows the entries. This applies to the next window only, so it must precede
    // BeginPopup.
    ImGui::SetNextWindowSizeConstraints(ImVec2(kSortMenuWidth, 0), ImVec2(kSortMenuWidth, FLT_MAX));
    place_popup(kSortPopup, r, 2);
    if (ImGui::BeginPopup(kSortPopup, ImGuiWindowFlags_AlwaysAutoResize)) {
        // The button is already painted, so a new choice shows in its label on the next frame.
        sort_menu_items(app.settings);
        ImGui::EndPopup();
    }
}

std::string update_all_label(std::size_t count) {
    if (count == 1) return std::string(t("Update 1 app"));
    return i18n::fill_placeholders(t("Update all ({count})"), {{"count", std::to_string(count)}});
}

float update_all_width(std::size_t count) { return text_width(update_all_label(count), 0); }

void update_all_button(UiApp& app, std::size_t count, float max_width) {
    if (!styled_button(update_all_label(count), ButtonStyle::Primary, 0, "update-all", max_width).clicked) return;
    // `count` only words the label; the apps are picked at the click. The ids are copied out
    // first, so no command is submitted while app.apps is being walked.
    std::vector<std::string> ids;
    for (const AppEntry& entry : app.apps)
        if (!entry.job && app_in_state(app, entry, Filter::Updates)) ids.emplace_back(entry.id());
    for (std::string& id : ids) app.backend->submit(commands::Install{std::move(id)});
}

}  // namespace marovela::ui
