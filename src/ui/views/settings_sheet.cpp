// The settings window's frame: header, body, footer and the section card.
#include "ui/views/settings_sheet.hpp"

#include "build_config.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/arrows.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/scrollbars.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/views/brand_art.hpp"
#include "ui/views/settings_controls.hpp"
#include "ui/views/settings_general.hpp"
#include "ui/views/settings_system.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::ui {
namespace {

using i18n::t;

Rgba header_tint(const Palette& palette) {
    return translucent(palette.accent.r, palette.accent.g, palette.accent.b, palette.dark ? 23 : 18);
}

// The header row; returns how far the layout cursor moved.
float settings_header(const Palette& palette, float width, float padding) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    ImDrawList* draw = window->DrawList;
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);

    const StyledText title = text_job(t("Settings"), 26, palette.text_strong);
    const std::string version =
        build::kVersion.empty() ? std::string() : "Marovela Launcher " + std::string(build::kVersion);
    // The title and the version beside the mark, each broken between words onto
    // further lines where the sheet is narrow (a small window zoomed far in);
    // where a word of theirs is wider than the room beside the mark, both go
    // under it, in the sheet's whole width.
    const float whole = std::max(1.0f, width - 2 * padding);
    const float beside = std::max(1.0f, whole - 44 - 6);
    const float widest = std::max(widest_word(title.family, title.size, title.text, title.letter_spacing),
                                  widest_word(FontFamily::Monospace, 11, version, 1.65f));
    const bool under = widest > beside;
    const float room = under ? whole : beside;
    const std::vector<Galley> title_lines =
        wrapped_lines(title.family, title.size, title.text, title.letter_spacing, room);
    const std::vector<Galley> version_lines = wrapped_lines(FontFamily::Monospace, 11, version, 1.65f, room);
    float title_height = 0;
    float version_height = 0;
    float column_width = 0;
    for (const Galley& line : title_lines) {
        title_height += line.size.y;
        column_width = std::max(column_width, line.size.x);
    }
    for (const Galley& line : version_lines) {
        version_height += line.size.y;
        column_width = std::max(column_width, line.size.x);
    }
    const float column_height = title_height + (version.empty() ? 0 : 4 + version_height);

    ImGui::SetCursorScreenPos(ImVec2(top_left.x + padding, top_left.y + 18));
    {
        AreaLimits inner(top_left.x + padding, top_left.x + width - padding);
        const ImTextureID mark = brand_mark_texture(44);
        const auto draw_mark = [&] {
            if (mark != nullptr)
                ImGui::Image(mark, ImVec2(44, 44));
            else
                ImGui::Dummy(ImVec2(44, 44));
        };
        if (under) draw_mark();
        begin_row(under ? column_height : std::max(44.0f, column_height), false);
        if (!under) {
            place_in_row(ImVec2(44, 44));
            draw_mark();
            place_in_row(ImVec2(6, 0));
        }
        const Response column = allocate(ImVec2(column_width, column_height), widget_id("settings-header"), Sense::Hover);
        float y = column.min.y;
        for (const Galley& line : title_lines) {
            paint_galley(draw, line, ImVec2(column.min.x, y), palette.text_strong);
            y += line.size.y;
        }
        report_access(AccessRole::Label, title.text, Response{column.min, {column.min.x + column_width, y}});
        if (!version.empty()) {
            const ImVec2 at(column.min.x, y + 4);
            y = at.y;
            for (const Galley& line : version_lines) {
                paint_galley(draw, line, ImVec2(column.min.x, y), palette.text_faint);
                y += line.size.y;
            }
            report_access(AccessRole::Label, version, Response{at, {at.x + column_width, y}});
        }
        end_row();
    }
    const float bottom = ImGui::GetCursorScreenPos().y - ImGui::GetStyle().ItemSpacing.y + 18;
    ImGui::SetCursorScreenPos(top_left);
    ImGui::Dummy(ImVec2(width, bottom - top_left.y));
    const float height = ImGui::GetCursorScreenPos().y - top_left.y;

    draw->ChannelsSetCurrent(0);
    draw->AddRectFilled(top_left, ImVec2(top_left.x + width, bottom), to_packed(header_tint(palette)));
    draw->ChannelsMerge();
    // The strip lies on the sheet's top edge, where the window's clipping starts.
    draw->PushClipRectFullScreen();
    draw->AddRectFilled(top_left, ImVec2(top_left.x + width, top_left.y + 2), to_packed(palette.accent));
    draw->PopClipRect();
    hairline_h(draw, top_left.x, top_left.x + width, bottom - 1, palette.hairline);
    return height;
}

void settings_body(UiApp& app, HostServices& host, bool two_columns) {
    const float left = ImGui::GetCursorScreenPos().x;
    const float width = available_width();
    // Up and Down walk the controls in the order they are drawn, each row's from
    // its first to its last: none is passed by.
    const KeyboardColumns order;
    if (!two_columns) {
        settings_general_sections(app, host);
        settings_system_sections(app, host);
        return;
    }
    const float column = std::floor((width - 32) * 0.5f);
    const float top = ImGui::GetCursorScreenPos().y;
    float bottom = top;
    // The left column is drawn whole before the right one, so the right one sees
    // its changes in the same frame, and Up and Down walk down the left and on
    // to the top of the right.
    for (int side = 0; side < 2; ++side) {
        const float x = left + side * (column + 32);
        ImGui::SetCursorScreenPos(ImVec2(x, top));
        AreaLimits limits(x, x + column);
        ImGui::BeginGroup();
        if (side == 0)
            settings_general_sections(app, host);
        else
            settings_system_sections(app, host);
        ImGui::EndGroup();
        bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    ImGui::SetCursorScreenPos(ImVec2(left, top));
    ImGui::Dummy(ImVec2(width, bottom - top));
}

bool settings_footer(UiApp& app, HostServices& host, bool stacked, float width, float padding) {
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(top_left.x + padding, top_left.y + 16));
    bool done = false;
    {
        // Down from Quit goes on to Done beside it, so that a held Down ends on
        // Done, the sheet's last control, as Up from Done comes back by Quit.
        const KeyboardColumns order;
        AreaLimits inner(top_left.x + padding, top_left.x + width - padding);
        const ImVec2 row_origin = ImGui::GetCursorScreenPos();
        begin_row(kRowHeight, false);
        // Never wider than the footer's line: a long label goes on over lines.
        if (app.capabilities.installs_apps &&
            styled_button(t("Quit Marovela Launcher"), ButtonStyle::Secondary, 0, {}, available_width()).clicked)
            host.request_quit();
        end_row();
        if (!stacked) ImGui::SetCursorScreenPos(row_origin);
        begin_row(kRowHeight, true);
        done = styled_button(t("Done"), ButtonStyle::Primary, 90, {}, available_width()).clicked;
        ImGui::SetItemDefaultFocus();
        end_row();
    }
    const float bottom = ImGui::GetCursorScreenPos().y - ImGui::GetStyle().ItemSpacing.y + 16;
    ImGui::SetCursorScreenPos(top_left);
    ImGui::Dummy(ImVec2(width, bottom - top_left.y));
    return done;
}

}  // namespace

AreaLimits::AreaLimits(float left, float right) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    m_work_min = window->WorkRect.Min.x;
    m_work_max = window->WorkRect.Max.x;
    m_content_min = window->ContentRegionRect.Min.x;
    m_content_max = window->ContentRegionRect.Max.x;
    m_indent = window->DC.Indent.x;
    window->WorkRect.Min.x = window->ContentRegionRect.Min.x = left;
    window->WorkRect.Max.x = window->ContentRegionRect.Max.x = right;
    window->DC.Indent.x = left - window->Pos.x - window->DC.ColumnsOffset.x;
}

AreaLimits::~AreaLimits() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->WorkRect.Min.x = m_work_min;
    window->WorkRect.Max.x = m_work_max;
    window->ContentRegionRect.Min.x = m_content_min;
    window->ContentRegionRect.Max.x = m_content_max;
    window->DC.Indent.x = m_indent;
}

SettingsLayout settings_layout(ImVec2 content, float quit_width, float done_width, bool installs_apps,
                               ImVec2 spacing) {
    SettingsLayout layout;
    // A window too narrow for the sheet's margins and its body's padding (a
    // small one zoomed far in) gives them up first, so that the controls keep a
    // width: at 144 points the full margins would leave the body none.
    const float margin = std::clamp(content.x - 240, 16.0f, 64.0f);
    layout.width = std::min(std::max(content.x - margin, 1.0f), 1000.0f);
    // Whole points, so that the body's content ends on a whole point too.
    layout.body_padding = std::floor(std::clamp(8 + (layout.width - 128) / 7, 8.0f, 24.0f));
    layout.min_height = std::min(std::max(content.y - 48, 1.0f), 820.0f);
    layout.two_columns = layout.width >= kTwoColumnWidth;
    layout.stacked_footer = installs_apps && quit_width + done_width + spacing.x + 2 * layout.body_padding > layout.width;
    layout.footer_height = layout.stacked_footer ? spacing.y + 100 : 66;
    return layout;
}

void section_card(std::string_view title, const Palette& palette, const std::function<void()>& rows) {
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const float width = available_width();
    ImGui::SetCursorScreenPos(ImVec2(top_left.x + 14, top_left.y + 12));
    {
        AreaLimits inner(top_left.x + 14, top_left.x + width - 14);
        ImGui::BeginGroup();
        // Broken between words where the card is narrower than its title.
        wrapped_text(title, FontFamily::Monospace, 11, 1.65f, palette.text_faint);
        ImGui::Dummy(ImVec2(0, 8));
        rows();
        ImGui::EndGroup();
    }
    const float bottom = ImGui::GetItemRectMax().y + 12;
    hairline_rect(ImGui::GetWindowDrawList(), top_left, ImVec2(top_left.x + width, bottom), palette.hairline);
    ImGui::SetCursorScreenPos(top_left);
    ImGui::Dummy(ImVec2(width, bottom - top_left.y));
    ImGui::Dummy(ImVec2(0, 14));
}

bool settings_sheet(UiApp& app, HostServices& host) {
    const Palette& palette = effective_palette();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float quit_width = text_width(t("Quit Marovela Launcher"), 0);
    const float done_width = text_width(t("Done"), 90);
    const SettingsLayout layout = settings_layout(ImGui::GetIO().DisplaySize, quit_width, done_width,
                                                  app.capabilities.installs_apps, style.ItemSpacing);
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const float header_height = settings_header(palette, layout.width, layout.body_padding);
    // However little room the window leaves (a small window zoomed far in), the
    // body shows a row of its controls with the keyboard's ring around it; the
    // sheet is then taller than the window and scrolls as a whole.
    const float least_body = kRowHeight + 2 * (kFocusRingGap + kFocusRingWidth + 1) + 2 * style.ItemSpacing.y;
    const float body_height =
        std::max(layout.min_height - header_height - layout.footer_height - 2, least_body);

    // The body shrinks to its content when that is shorter; the content's height
    // is known from the frame before.
    const float shown_height =
        app.settings_content_height > 0 ? std::min(body_height, app.settings_content_height) : body_height;
    const ScrollbarStyle previous =
        thin_scrollbars(ImGui::GetID("settings-body"), palette.window_fill, palette.dark, palette.accent);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(layout.body_padding, 24));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    open_pane_at_top(ImGui::GetID("settings-body"));
    if (ImGui::BeginChild("settings-body", ImVec2(layout.width, shown_height), false,
                          ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoSavedSettings |
                              ImGuiWindowFlags_NavFlattened)) {
        ImGui::PopStyleColor();
        ImGui::PopStyleVar();
        const float content_top = ImGui::GetCursorScreenPos().y;
        settings_body(app, host, layout.two_columns);
        app.settings_content_height = ImGui::GetCursorScreenPos().y - style.ItemSpacing.y - content_top + 48;
    } else {
        ImGui::PopStyleColor();
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    restore_scrollbars(previous);

    const float line_y = ImGui::GetCursorScreenPos().y;
    hairline_h(ImGui::GetWindowDrawList(), top_left.x, top_left.x + layout.width, line_y, palette.hairline);
    ImGui::Dummy(ImVec2(layout.width, 1));
    const bool done = settings_footer(app, host, layout.stacked_footer, layout.width, layout.body_padding);
    // The sheet is at least min_height tall.
    const float used = ImGui::GetCursorScreenPos().y - top_left.y;
    if (used < layout.min_height) ImGui::Dummy(ImVec2(layout.width, layout.min_height - used - style.ItemSpacing.y));
    return done;
}

void settings_dialog_body(bool& close, UiApp& app, HostServices& host) {
    if (settings_sheet(app, host)) close = true;
}

}  // namespace marovela::ui
