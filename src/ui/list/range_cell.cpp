// Drawing one cell of the range view.
#include "ui/list/range_cell.hpp"

#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/theme.hpp"
#include "ui/list/action_button.hpp"
#include "ui/list/action_row.hpp"
#include "ui/list/list_drawing.hpp"
#include "ui/list/table_cells.hpp"
#include "ui/text/display_texts.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <optional>

namespace marovela::ui {
namespace {

// Draws one range cell in immediate mode, content first and panel second, because the panel's
// height is known only once the content is laid out. range_cell puts the content on the upper of
// two draw channels, measures it, then fills the panel on the lower one. For an app of the list it
// hands a clone of the entry to app_part, which works out status and label facts once for the
// status line, version line and action button. A click on "Learn more" leaves the app's id in
// app.selected_app.
constexpr float kPanelRadius = 20.0f;
constexpr float kPanelMargin = 20.0f;
constexpr float kActionRowHeight = 44.0f;

void cell_space(float points) { ImGui::Dummy(ImVec2(0, points)); }

void illustration(const RangeEntry& entry, float width, const Palette& palette) {
    const Response r = allocate(ImVec2(width, kRangeIllustrationHeight), widget_id("range-art", entry.app_id),
                                Sense::Hover);
    const Rgba m = range_member_colour(palette, entry.member);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Most members are drawn at fixed offsets from the centre, so in a narrow cell they could
    // reach past the box without this clip.
    draw->PushClipRect(r.min, r.max, true);
    draw->AddRectFilled(r.min, r.max, to_packed(translucent(m.r, m.g, m.b, 26)), 14);
    const ImVec2 centre((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    // The disc is 124 points across, which leaves 9 above and below it in the 142 point box.
    draw->AddCircleFilled(centre, 62, to_packed(translucent(m.r, m.g, m.b, 31)), 64);
    paint_range_member(draw, entry.member, centre, width, palette);
    draw->PopClipRect();
}

// The dot of the status tone and the status text, on one line.
void cell_status_line(const StatusLabel& label, const Palette& palette) {
    // The row is as high as the taller of the 10 point dot and the 14 point text.
    begin_row(std::max(10.0f, 14.0f), /*right_to_left=*/false);
    // Known by their place in the card, not by the status's words.
    const Response dot = allocate(ImVec2(10, 10), place_id("status-dot"), Sense::Hover);
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2((dot.min.x + dot.max.x) / 2, (dot.min.y + dot.max.y) / 2), 4,
                                                to_packed(tone_colour(label.tone, palette)), 16);
    // Cut with "…" where the cell is narrower, whole in its tooltip.
    bool cut = false;
    const Galley text =
        clip_galley(text_galley(FontFamily::Proportional, 14, label.text, 0), available_width(), cut);
    const Response r = allocate(text.size, place_id("status"), Sense::Hover);
    paint_galley(ImGui::GetWindowDrawList(), text, r.min, palette.text);
    // Accessibility gets the full label, even when the painted text is cut.
    report_access(AccessRole::Label, label.text, r);
    if (cut)
        tooltip_on_hover(r, label.text);
    end_row();
}

void app_part(UiApp& app, const AppEntry& entry, const AppDetails* details, float width, const Palette& palette) {
    const AppStatus status = entry_status(app, entry);
    const AppLabelFacts facts = label_facts(entry);
    cell_status_line(job_progress_label(facts, status, app.capabilities.installs_apps), palette);
    std::string line = version_line(facts, status);
    // A blank version line becomes a single space, so wrapped_text still has a character to lay
    // out.
    if (line.find_first_not_of(" \t\r\n") == std::string::npos)
        line = " ";
    wrapped_text(line, FontFamily::Proportional, 12, palette.text_muted, width);
    if (entry.release.kind == UiReleaseState::Kind::CheckFailed)
        wrapped_text(i18n::fill_placeholders(i18n::t("Couldn't check for updates: {f}"), {{"f", entry.release.message}}),
                     FontFamily::Proportional, 12, palette.text_muted, width);
    cell_space(16);
    begin_row(kActionRowHeight, /*right_to_left=*/false);
    action_button(app, entry, status, width, /*with_website_item=*/true);
    end_row();
    cell_space(12);
    // Without details the button isn't drawn at all, as the && stops before it. The id is stored
    // as a string of its own because the entry is a local of range_cell and ends with it.
    if (details != nullptr && styled_button(i18n::t("Learn more"), ButtonStyle::Secondary, 0).clicked)
        app.selected_app = std::string(entry.id());
}

}  // namespace

float narrowest_range_cell(float spacing) { return 2 * kPanelMargin + narrowest_action_row(spacing); }

void range_cell(UiApp& app, const RangeEntry& cell) {
    const Palette& palette = effective_palette();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float outer = std::max(0.0f, ImGui::GetContentRegionAvail().x);
    // An available width of 300 leaves 260 for the content; below 40 the content width stays at 0
    // instead of going negative.
    const float width = std::max(0.0f, outer - 2 * kPanelMargin);
    const AppEntry* found = app.find_app(cell.app_id);
    // The clone doesn't depend on the pointer from find_app, so the entry stays the same through
    // the whole cell although app_part passes the mutable app on to action_button.
    const std::optional<AppEntry> entry = found ? std::optional<AppEntry>(clone_app_entry(*found)) : std::nullopt;
    const AppDetails* details = entry ? app_details_for(cell.app_id) : nullptr;

    // The app id on the id stack keeps Dear ImGui ids made in this cell apart from the same ones
    // in other cells.
    ImGui::PushID(cell.app_id.c_str());
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImDrawListSplitter splitter;
    splitter.Split(draw, 2);
    // Content goes to channel 1 so that the panel, drawn later into channel 0, ends up behind it.
    splitter.SetCurrentChannel(draw, 1);
    float content_height = 0;
    {
        const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
        const ImVec2 origin(start.x + kPanelMargin, start.y + kPanelMargin);
        const ListArea content(origin, width, clip.Min, clip.Max);
        // With no vertical item spacing, the gaps between items are exactly those that cell_space
        // adds.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
        illustration(cell, width, palette);
        cell_space(16);
        wrapped_text(cell.name, FontFamily::Semibold, 25, palette.text_strong, width);
        cell_space(8);
        const float headline_top = ImGui::GetCursorScreenPos().y;
        if (details != nullptr) {
            // The headline gets a fixed slot of 74 points: longer text is clipped, and the cursor
            // is then set to the slot's end. A short or missing headline therefore doesn't move
            // what follows, and the status lines of neighbouring cells stay level if their names
            // take equally many lines.
            ImGui::PushClipRect(ImVec2(origin.x, headline_top), ImVec2(origin.x + width, headline_top + 74), true);
            wrapped_text(i18n::t(details->headline), FontFamily::Proportional, 15, palette.text, width);
            ImGui::PopClipRect();
        }
        ImGui::SetCursorScreenPos(ImVec2(origin.x, headline_top + 74));
        if (entry) {
            app_part(app, *entry, details, width, palette);
        } else {
            wrapped_text(i18n::t("Coming soon"), FontFamily::Semibold, 14, palette.text_muted, width);
            cell_space(108);
        }
        ImGui::PopStyleVar();
        // Extra lines, such as the failed update check, can push the content past the minimum, and
        // the panel then grows with it. At the minimum of 432 the panel is 432 + 40 = 472 points
        // high.
        content_height = std::max(kRangeCellMinContentHeight, ImGui::GetCursorScreenPos().y - origin.y);
    }
    const ImVec2 end(start.x + outer, start.y + content_height + 2 * kPanelMargin);
    splitter.SetCurrentChannel(draw, 0);
    draw->AddRectFilled(start, end, to_packed(palette.surface), kPanelRadius);
    // Merging puts channel 0 before channel 1 in the draw list, and has to happen before anything
    // else draws outside the cell.
    splitter.Merge(draw);
    ImGui::PopID();
    // Going back to the start and placing one item of the panel's full size makes the layout count
    // the margins too and leaves the cursor below the panel.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(outer, end.y - start.y));
}

}  // namespace marovela::ui
