// Drawing the app list view: the range view, the split card grid, the table and
// the empty state.
#include "ui/list/app_list_view.hpp"

#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/list/action_row.hpp"
#include "ui/list/app_card.hpp"
#include "ui/list/apps_table.hpp"
#include "ui/list/list_drawing.hpp"
#include "ui/list/list_layout.hpp"
#include "ui/list/range_cell.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace marovela::ui {
namespace {

void space(float points) { ImGui::Dummy(ImVec2(0, points)); }

// The space every layout ends with.
constexpr float kListEndSpace = 16.0f;

// A colour handed over packed (straight alpha) in the palette's stored form.
Rgba from_packed(ImU32 packed) {
    return translucent(static_cast<std::uint8_t>(packed >> IM_COL32_R_SHIFT),
                       static_cast<std::uint8_t>(packed >> IM_COL32_G_SHIFT),
                       static_cast<std::uint8_t>(packed >> IM_COL32_B_SHIFT),
                       static_cast<std::uint8_t>(packed >> IM_COL32_A_SHIFT));
}

void range_view(UiApp& app, std::span<const std::string_view> visible) {
    const Palette& palette = effective_palette();
    // The heading goes on over further lines where the list is narrower than
    // it (a small window zoomed far in), broken between its words.
    const std::string_view heading = i18n::t("Marovela range");
    const std::vector<Galley> lines =
        wrapped_lines(FontFamily::Semibold, 32, heading, 0, std::max(1.0f, ImGui::GetContentRegionAvail().x));
    ImVec2 size(0, 0);
    for (const Galley& line : lines) size = ImVec2(std::max(size.x, line.size.x), size.y + line.size.y);
    const Response r = allocate(size, widget_id("range-heading"), Sense::Hover);
    float y = r.min.y;
    for (const Galley& line : lines) {
        paint_galley(ImGui::GetWindowDrawList(), line, ImVec2(r.min.x, y), palette.text_strong);
        y += line.size.y;
    }
    report_access(AccessRole::Label, heading, r);
    space(20);
    const std::vector<RangeEntry> entries = range_entries(app, visible);
    if (entries.empty()) {
        const std::string_view none = i18n::t("No apps match");
        ImGui::TextUnformatted(none.data(), none.data() + none.size());
        report_access(AccessRole::Label, none, Response{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
        return;
    }
    // A cell keeps room for its app's action row, as a card does: in a
    // narrower list the cells reach past its view, which scrolls sideways.
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const float width = std::max(ImGui::GetContentRegionAvail().x, narrowest_range_cell(gap));
    const int columns = range_columns(width);
    const float column_width = std::max(0.0f, (width - gap * static_cast<float>(columns - 1)) / columns);
    const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
    for (std::size_t first = 0; first < entries.size(); first += static_cast<std::size_t>(columns)) {
        const ImVec2 top = ImGui::GetCursorScreenPos();
        float bottom = top.y;
        for (int column = 0; column < columns; ++column) {
            const std::size_t index = first + static_cast<std::size_t>(column);
            if (index >= entries.size())
                break;
            const float x = top.x + static_cast<float>(column) * (column_width + gap);
            const ListArea cell(ImVec2(x, top.y), column_width, clip.Min, clip.Max);
            range_cell(app, entries[index]);
            bottom = std::max(bottom, ImGui::GetCursorScreenPos().y);
        }
        ImGui::SetCursorScreenPos(top);
        ImGui::Dummy(ImVec2(width, bottom - top.y));
        space(16);
    }
}

void empty_state(ImU32 text_muted) {
    space(40);
    const std::string_view text = i18n::t("No apps match");
    const float label_width = text_galley(FontFamily::Monospace, 11, text, 1.65f).size.x;
    const float width = std::max(0.0f, ImGui::GetContentRegionAvail().x);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - label_width) / 2));
    mono_label(text, from_packed(text_muted));
}

// The apps table in a frame: square corners, 16 points of margin left and right.
void table_view(UiApp& app, std::span<const std::size_t> visible, ImU32 text_muted) {
    constexpr float kMargin = 16.0f;
    constexpr float kShortestTable = 42.0f + 62.0f;
    const Palette& palette = effective_palette();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = std::max(0.0f, ImGui::GetContentRegionAvail().x);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The fill goes under the table, so it takes the height the table had in the
    // last pass; the outline is drawn over it with this pass's height.
    float* last_height = ImGui::GetStateStorage()->GetFloatRef(ImGui::GetID("apps-table-frame"), 0.0f);
    draw->AddRectFilled(start, ImVec2(start.x + width, start.y + *last_height), to_packed(palette.window_fill));
    float height = 0;
    {
        const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
        const ListArea inner(ImVec2(start.x + kMargin, start.y), std::max(0.0f, width - 2 * kMargin), clip.Min,
                             clip.Max);
        // The table ends where the scroll area's height runs out, less the item
        // spacing after the table and after the frame and the space every layout
        // ends with, so that its frame closes above the status line and its body
        // scrolls below the header; in a very short window it keeps its header
        // and one row, and the scroll area scrolls.
        const float room = ImGui::GetContentRegionAvail().y - 2 * ImGui::GetStyle().ItemSpacing.y - kListEndSpace;
        apps_table(app, visible, text_muted, std::max(kShortestTable, room));
        height = ImGui::GetCursorScreenPos().y - start.y;
    }
    *last_height = height;
    hairline_rect(draw, start, ImVec2(start.x + width, start.y + height), palette.hairline);
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(width, height));
}

void split_grid(UiApp& app, std::span<const std::string_view> visible) {
    const std::size_t installed = leading_installed_count(app, visible);
    card_grid(app, visible.first(installed));
    if (installed > 0 && installed < visible.size()) {
        space(28);
        mono_label(i18n::t("Not installed"), effective_palette().text_faint);
        space(12);
    }
    card_grid(app, visible.subspan(installed));
    space(24);
}

}  // namespace

void card_grid(UiApp& app, std::span<const std::string_view> ids) {
    if (ids.empty())
        return;
    // A card keeps room for its action row's squares within its least padding:
    // in a narrower list (a small window zoomed far in) the cards reach past
    // the list's view, where the row's last buttons would lie beyond its end.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    float narrowest = 0;
    for (const std::string_view id : ids)
        if (const AppEntry* entry = app.find_app(id))
            narrowest = std::max(narrowest, least_action_row(action_row(app, *entry, entry_status(app, *entry), 0,
                                                                        spacing),
                                                             spacing));
    narrowest += 2 * kLeastCardPadding;
    const float width = std::max(ImGui::GetContentRegionAvail().x, narrowest);
    const CardGridLayout layout = card_grid_layout(width, ids.size());
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, layout.reserved_height));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const CardRect rect = layout.card(i, origin.x, origin.y);
        app_card(app, ids[i], ImVec2(rect.x, rect.y), ImVec2(rect.x + rect.width, rect.y + rect.height));
    }
}

void app_list_view(UiApp& app, std::span<const std::size_t> visible, ImU32 text_muted) {
    std::vector<std::string_view> ids;
    ids.reserve(visible.size());
    for (std::size_t index : visible)
        if (index < app.apps.size())
            ids.push_back(app.apps[index].id());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    switch (choose_list_layout(app, ids)) {
    case ListLayout::Range:
        range_view(app, ids);
        break;
    case ListLayout::Empty:
        empty_state(text_muted);
        break;
    case ListLayout::Table:
        ImGui::PopStyleVar();
        table_view(app, visible, text_muted);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
        break;
    case ListLayout::SplitGrid:
        split_grid(app, ids);
        break;
    }
    space(kListEndSpace);
    ImGui::PopStyleVar();
}

}  // namespace marovela::ui
