// Drawing the apps table through the toolkit's table with the kit's widgets.
#include "ui/list/apps_table.hpp"

#include "native/model/catalogue.hpp"
#include "ui/app/app_entry.hpp"
#include "ui/i18n/languages.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/requests.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/action_button.hpp"
#include "ui/list/app_icons.hpp"
#include "ui/list/list_layout.hpp"
#include "ui/list/table_cells.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>

namespace marovela::ui {
namespace {

using i18n::t;

constexpr float kHeaderHeight = 42;
constexpr float kRowHeight62 = 62;
constexpr float kIconSide = 38;
constexpr float kActionWidth = 204;
// The App column takes what the fixed columns leave, but never less than this.
constexpr float kAppColumnLeast = 220;
constexpr float kFixedColumns = 176 + 150 + 104 + 206;

struct Column {
    std::string_view title;
    std::optional<SortKey> key;
};

Rgba ink_colour(CellInk ink, const Palette& palette, const CatalogueEntry& entry) {
    switch (ink) {
    case CellInk::Text: return palette.text;
    case CellInk::Faint: return palette.text_faint;
    case CellInk::AppAccent: return app_theme_accent(entry, palette);
    }
    return palette.text;
}

// A 1-point line across the whole table at y, over the column clipping.
void row_divider(float y, const Palette& palette) {
    ImGuiTable* table = ImGui::GetCurrentTable();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImRect clip = table->InnerClipRect;
    draw->PushClipRect(clip.Min, clip.Max, false);
    hairline_h(draw, table->WorkRect.Min.x, table->WorkRect.Max.x, y, palette.hairline);
    draw->PopClipRect();
}

// The text of a cell: one line in the row's middle, sensed for its hover text.
Response cell_text(const Galley& galley, float row_height, Rgba colour, std::string_view kind) {
    begin_row(row_height, false);
    // Known by its place in the row: a status cell's words change while it stands.
    const Response r = allocate(galley.size, place_id(kind), Sense::Hover);
    paint_galley(ImGui::GetWindowDrawList(), galley, r.min, colour);
    end_row();
    report_access(AccessRole::Label, galley.text, r);
    return r;
}

// A sortable header title: the whole cell is the button. Returns true when clicked.
bool sortable_title(const Settings& settings, const Column& column, const Palette& palette) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 end(origin.x + available_width(), origin.y + kHeaderHeight);
    const Response r = interact(origin, end, widget_id("sort-header", column.title), Sense::Click);
    ImGui::ItemSize(ImVec2(end.x - origin.x, kHeaderHeight));
    const bool current = settings.sort == *column.key;
    const Galley galley = text_galley(FontFamily::Monospace, 11, column.title, 1.65f);
    const float centre_y = (origin.y + end.y) * 0.5f;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // A title whose cell starts at the edge of what the table shows (the App
    // column's, at the list's left edge) starts the keyboard ring's width in
    // from it: clipped there, the ring moves inwards and would lie over the
    // title's first letter.
    constexpr float kRingRoom = kFocusRingGap + kFocusRingWidth + 1;
    const float text_x = origin.x + (origin.x - draw->GetClipRectMin().x < kRingRoom ? kRingRoom : 0.0f);
    paint_galley(draw, galley, ImVec2(text_x, centre_y - galley.size.y * 0.5f),
                 r.hovered || current ? palette.text_strong : palette.text_faint);
    const SortMarker marker = sort_marker(settings, *column.key, r.hovered);
    if (marker.shown) {
        const Triangle tri = sort_marker_triangle(text_x + galley.size.x + 8, centre_y, marker.down);
        draw->AddTriangleFilled(ImVec2(tri.ax, tri.ay), ImVec2(tri.bx, tri.by), ImVec2(tri.cx, tri.cy),
                                to_packed(marker.current ? palette.accent_text : palette.text_faint));
    }
    tooltip_on_hover(r, current ? t("Click to reverse the order") : t("Click to sort by this column"));
    hand_cursor_on_hover(r);
    report_access(AccessRole::Button, column.title, r);
    return r.clicked;
}

void app_cell(UiApp& app, const AppEntry& entry, AppStatus status, bool divider, ImU32 text_muted,
              const Palette& palette) {
    const CatalogueEntry& row = *entry.catalogue;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = available_width();
    if (divider) row_divider(origin.y + kRowHeight62, palette);

    if (app_details_for(row.id) != nullptr) {
        const Response r = interact(origin, ImVec2(origin.x + width, origin.y + kRowHeight62),
                                    widget_id("app-cell", row.id), Sense::Click);
        hand_cursor_on_hover(r);
        report_access(AccessRole::Button, i18n::fill_placeholders(t("{name} details"), {{"name", row.name}}), r);
        if (r.clicked) app.selected_app = std::string(row.id);
    }

    const bool installed = is_installed_status(status);
    float x = origin.x;
    // Without an icon the name block starts after the same 4 points.
    if (ImTextureID icon = app_icon(row.id, installed)) {
        const ImVec2 at(x, origin.y + (kRowHeight62 - kIconSide) * 0.5f);
        ImGui::GetWindowDrawList()->AddImage(icon, at, ImVec2(at.x + kIconSide, at.y + kIconSide));
        x += kIconSide;
    }
    x += 4;

    const float display_line = text_galley(FontFamily::Display, 16, "Ag", 0).size.y;
    const float body_line = text_galley(FontFamily::Proportional, 12, "Ag", 0).size.y;
    const float top = std::max(0.0f, (kRowHeight62 - (display_line + 2 + body_line)) * 0.5f);
    const float block_width = std::max(0.0f, origin.x + width - x);

    ImGui::SetCursorScreenPos(ImVec2(x, origin.y + top));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2));
    ImGui::BeginGroup();
    app_title(row.name, {opaque(row.accent_light.r, row.accent_light.g, row.accent_light.b),
                         opaque(row.accent_dark.r, row.accent_dark.g, row.accent_dark.b)},
              16, installed);
    const std::string_view tagline = i18n::tr_ctx(i18n::current_language(), row.id, row.tagline);
    bool cut = false;
    const Galley galley = clip_galley(text_galley(FontFamily::Proportional, 12, tagline, 0), block_width, cut);
    const Response tag = allocate(galley.size, widget_id("tagline", row.id), Sense::Hover);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddText(galley.font, galley.font_size, tag.min, text_muted, galley.text.c_str());
    if (cut) tooltip_on_hover(tag, tagline);
    ImGui::EndGroup();
    ImGui::PopStyleVar();
    ImGui::SetCursorScreenPos(origin);
    ImGui::ItemSize(ImVec2(width, kRowHeight62));
}

void status_cell(const UiApp& app, const AppEntry& entry, AppStatus status, const Palette& palette) {
    const StatusLabel label = table_status(app, entry, status);
    begin_row(kRowHeight62, false);
    const Response chip = mono_chip(label.text, tone_colour(label.tone, palette));
    if (const std::optional<std::string> hover = table_status_hover(entry)) tooltip_on_hover(chip, *hover);
    end_row();
}

void version_cell_draw(const AppEntry& entry, AppStatus status, const Palette& palette) {
    const VersionCell cell = version_cell(entry, status);
    const float size = text_style_font(TextStyle::Monospace).size;
    cell_text(text_galley(FontFamily::Monospace, size, cell.text, 0), kRowHeight62,
              ink_colour(cell.ink, palette, *entry.catalogue), "version-cell");
}

void released_cell_draw(const AppEntry& entry, std::int64_t now, ImU32 text_muted) {
    const ReleasedCell cell = released_cell(entry, now);
    const Galley galley = text_galley(FontFamily::Proportional, text_style_font(TextStyle::Body).size, cell.text, 0);
    begin_row(kRowHeight62, false);
    const Response r = allocate(galley.size, place_id("released-cell"), Sense::Hover);
    ImGui::GetWindowDrawList()->AddText(galley.font, galley.font_size, r.min, text_muted, galley.text.c_str());
    end_row();
    report_access(AccessRole::Label, cell.text, r);
    if (cell.hover) tooltip_on_hover(r, *cell.hover);
}

void action_cell(UiApp& app, const AppEntry& entry, AppStatus status) {
    begin_row(kRowHeight62, false);
    action_button(app, entry, status, kActionWidth, /*with_website_item=*/true);
    end_row();
}

}  // namespace

void apps_table(UiApp& app, std::span<const std::size_t> visible, ImU32 text_muted, float height) {
    const Palette& palette = effective_palette();
    const Column columns[] = {
        {t("App"), SortKey::Name},
        {t("Status"), SortKey::Status},
        {i18n::tr_ctx(i18n::current_language(), "column", "Version"), std::nullopt},
        {i18n::tr_ctx(i18n::current_language(), "column", "Released"), SortKey::Released},
        {"", std::nullopt},
    };
    const std::int64_t now = app.backend ? app.backend->now_secs() : 0;

    // Where the App column would get less than its least width, the table lays
    // its columns out in the width they need and scrolls sideways; the toolkit
    // would otherwise squeeze the stretching column to nothing. Between two
    // columns the table leaves the cell padding on either side, and the body's
    // vertical scroll bar takes its width from the columns too.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float narrowest = kAppColumnLeast + kFixedColumns + 4 * 2 * style.CellPadding.x;
    const float shown_height = height > 0 ? height : ImGui::GetContentRegionAvail().y;
    const bool rows_overflow = kHeaderHeight + static_cast<float>(visible.size()) * kRowHeight62 > shown_height;
    const float room = ImGui::GetContentRegionAvail().x - (rows_overflow ? style.ScrollbarSize : 0);
    const bool sideways = room < narrowest;
    const ImGuiTableFlags flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_NoSavedSettings |
                                  ImGuiTableFlags_NoPadOuterX | (sideways ? ImGuiTableFlags_ScrollX : 0);
    // A table of which nothing shows (scrolled out of sight, or in a list
    // whose own view is squeezed to nothing) is only its room: where it still
    // shows across, the toolkit's table stops the program as it lays out its
    // columns.
    const ImVec2 asked(0, std::max(0.0f, height));
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImVec2 size = ImGui::CalcItemSize(asked, std::max(avail.x, 1.0f), std::max(avail.y, 1.0f));  // as the table
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImRect shows(at, ImVec2(at.x + size.x, at.y + size.y));
    shows.ClipWith(ImGui::GetCurrentWindow()->ClipRect);
    if (shows.Min.y >= shows.Max.y || shows.Min.x >= shows.Max.x) {
        ImGui::Dummy(size);
        return;
    }
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(style.CellPadding.x, 0));
    ImGui::PushStyleColor(ImGuiCol_TableHeaderBg, ImVec4(0, 0, 0, 0));
    const bool open = ImGui::BeginTable("apps-table", 5, flags, asked, sideways ? narrowest : 0);
    if (!open) {
        ImGui::PopStyleColor();
        ImGui::PopStyleVar();
        return;
    }
    flatten_current_area_for_keyboard();  // the arrows reach the titles and cells from the toolbar
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("app", ImGuiTableColumnFlags_WidthStretch | ImGuiTableColumnFlags_NoResize);
    ImGui::TableSetupColumn("status", ImGuiTableColumnFlags_WidthFixed | ImGuiTableColumnFlags_NoResize, 176);
    ImGui::TableSetupColumn("version", ImGuiTableColumnFlags_WidthFixed | ImGuiTableColumnFlags_NoResize, 150);
    ImGui::TableSetupColumn("released", ImGuiTableColumnFlags_WidthFixed | ImGuiTableColumnFlags_NoResize, 104);
    ImGui::TableSetupColumn("action", ImGuiTableColumnFlags_WidthFixed | ImGuiTableColumnFlags_NoResize, 206);

    std::optional<SortKey> clicked;
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, kHeaderHeight);
    for (int c = 0; c < 5; ++c) {
        ImGui::TableSetColumnIndex(c);
        const Column& column = columns[c];
        if (c == 0) row_divider(ImGui::GetCursorScreenPos().y + kHeaderHeight, palette);
        if (column.key) {
            if (sortable_title(app.settings, column, palette)) clicked = column.key;
        } else if (!column.title.empty()) {
            begin_row(kHeaderHeight, false);
            mono_label(column.title, palette.text_faint);
            end_row();
        }
    }

    for (std::size_t n = 0; n < visible.size(); ++n) {
        if (visible[n] >= app.apps.size()) continue;
        // A copy, so that the action button may change the list while the row draws.
        const AppEntry entry = clone_app_entry(app.apps[visible[n]]);
        const AppStatus status = entry_status(app, entry);
        ImGui::PushID(entry.catalogue->id.data(), entry.catalogue->id.data() + entry.catalogue->id.size());
        ImGui::TableNextRow(ImGuiTableRowFlags_None, kRowHeight62);
        ImGui::TableSetColumnIndex(0);
        app_cell(app, entry, status, n + 1 < visible.size(), text_muted, palette);
        ImGui::TableSetColumnIndex(1);
        status_cell(app, entry, status, palette);
        ImGui::TableSetColumnIndex(2);
        version_cell_draw(entry, status, palette);
        ImGui::TableSetColumnIndex(3);
        released_cell_draw(entry, now, text_muted);
        ImGui::TableSetColumnIndex(4);
        action_cell(app, entry, status);
        ImGui::PopID();
    }
    ImGui::EndTable();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();

    if (clicked) apply_header_click(app.settings, *clicked);
}

}  // namespace marovela::ui
