// The settings window's frame: header, body, footer and the section card.
#include "ui/views/settings_sheet.hpp"

#include "build_config.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/arrows.hpp"
#include "ui/kit/keyboard/reading.hpp"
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

// The header's texts laid out in a sheet `width` wide: the title and the
// version beside the mark, each broken between words onto further lines where
// the sheet is narrow (a small window zoomed far in); where a word of theirs is
// wider than the room beside the mark, both go under it, in the sheet's whole
// width.
struct HeaderText {
    StyledText title;
    std::string version;
    std::vector<Galley> title_lines;
    std::vector<Galley> version_lines;
    bool mark = true;
    bool under = false;
    float margin = 18;  // above and below the mark and the column
    float column_width = 0;
    float column_height = 0;
    float height = 0;  // how far the layout cursor moves past the header
};

// How the header is set: the title's size, whether the mark shows, the
// margins above and below, and whether the version keeps to one line (cut
// with "…", whole in its tooltip).
struct HeaderStep {
    float title_size;
    bool mark;
    float margin;
    bool version_on_one_line;
};

// The header steps down where it would stand more than a third of what shows
// of the sheet (a small window zoomed far in, where the sheet scrolls as a
// whole and the header would fill its view): the mark goes, the title gets
// smaller and the margins narrower, and last the version keeps to a line, so
// that the body's first line shows under it as the sheet opens.
constexpr HeaderStep kHeaderSteps[] = {{26, true, 18, false}, {20, false, 12, false}, {16, false, 6, true}};

HeaderText header_at_step(const Palette& palette, float width, float padding, const HeaderStep& step) {
    HeaderText header;
    header.title = text_job(t("Settings"), step.title_size, palette.text_strong);
    header.mark = step.mark;
    header.margin = step.margin;
    const StyledText& title = header.title;
    header.version = build::kVersion.empty() ? std::string() : "Marovela Launcher " + std::string(build::kVersion);
    const float whole = std::max(1.0f, width - 2 * padding);
    const float beside = header.mark ? std::max(1.0f, whole - 44 - 6) : whole;
    const float widest = std::max(widest_word(title.family, title.size, title.text, title.letter_spacing),
                                  widest_word(FontFamily::Monospace, 11, header.version, 1.65f));
    header.under = header.mark && widest > beside;
    const float room = header.under ? whole : beside;
    header.title_lines = wrapped_lines(title.family, title.size, title.text, title.letter_spacing, room);
    if (step.version_on_one_line && !header.version.empty()) {
        Galley line = text_galley(FontFamily::Monospace, 11, header.version, 1.65f);
        bool cut = false;
        header.version_lines = {clip_galley(line, room, cut)};
    } else {
        header.version_lines = wrapped_lines(FontFamily::Monospace, 11, header.version, 1.65f, room);
    }
    float title_height = 0;
    float version_height = 0;
    for (const Galley& line : header.title_lines) {
        title_height += line.size.y;
        header.column_width = std::max(header.column_width, line.size.x);
    }
    for (const Galley& line : header.version_lines) {
        version_height += line.size.y;
        header.column_width = std::max(header.column_width, line.size.x);
    }
    header.column_height = title_height + (header.version.empty() ? 0 : 4 + version_height);
    // The margins above and below the mark and the column (the mark over the
    // column where they go under it), then the item spacing after the header.
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float mark = header.mark ? 44.0f : 0.0f;
    const float rows = header.under ? mark + spacing + header.column_height : std::max(mark, header.column_height);
    header.height = header.margin + rows + header.margin + spacing;
    return header;
}

// The header at the first step that stands within a third of `view`, the
// height of what shows of the sheet, or else at the last.
HeaderText lay_out_header(const Palette& palette, float width, float padding, float view) {
    HeaderText header;
    for (const HeaderStep& step : kHeaderSteps) {
        header = header_at_step(palette, width, padding, step);
        if (header.height <= view / 3) break;
    }
    return header;
}

// The header row; returns how far the layout cursor moved. Its tint and its
// accent strip span `lane` more to the right, the lane of the bar of a sheet
// that scrolls as a whole, so that they reach the sheet's edge as they do
// where only the body scrolls.
float settings_header(const HeaderText& header, const Palette& palette, float width, float padding, float lane) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    ImDrawList* draw = window->DrawList;
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);

    const bool under = header.under;
    const float column_width = header.column_width;
    const float column_height = header.column_height;
    ImGui::SetCursorScreenPos(ImVec2(top_left.x + padding, top_left.y + header.margin));
    {
        AreaLimits inner(top_left.x + padding, top_left.x + width - padding);
        const ImTextureID mark = header.mark ? brand_mark_texture(44) : nullptr;
        const auto draw_mark = [&] {
            if (mark != nullptr)
                ImGui::Image(mark, ImVec2(44, 44));
            else
                ImGui::Dummy(ImVec2(44, 44));
        };
        if (under) draw_mark();
        begin_row(under || !header.mark ? column_height : std::max(44.0f, column_height), false);
        if (!under && header.mark) {
            place_in_row(ImVec2(44, 44));
            draw_mark();
            place_in_row(ImVec2(6, 0));
        }
        const Response column = allocate(ImVec2(column_width, column_height), widget_id("settings-header"), Sense::Hover);
        float y = column.min.y;
        for (const Galley& line : header.title_lines) {
            paint_galley(draw, line, ImVec2(column.min.x, y), palette.text_strong);
            y += line.size.y;
        }
        // The title or the version cut with "…" (a word wider than the sheet)
        // offers its whole text as its tooltip; its name is the whole text
        // either way.
        Response title_part{column.min, column.max};
        title_part.max = ImVec2(column.min.x + column_width, y);
        title_part.hovered = column.hovered && ImGui::IsMouseHoveringRect(title_part.min, title_part.max);
        report_access(AccessRole::Label, header.title.text, title_part);
        if (lines_cut(header.title_lines, header.title.text)) tooltip_on_hover(title_part, header.title.text);
        if (!header.version.empty()) {
            const ImVec2 at(column.min.x, y + 4);
            y = at.y;
            for (const Galley& line : header.version_lines) {
                paint_galley(draw, line, ImVec2(column.min.x, y), palette.text_faint);
                y += line.size.y;
            }
            Response version_part{column.min, column.max};
            version_part.min = at;
            version_part.max = ImVec2(at.x + column_width, y);
            version_part.hovered = column.hovered && ImGui::IsMouseHoveringRect(version_part.min, version_part.max);
            report_access(AccessRole::Label, header.version, version_part);
            if (lines_cut(header.version_lines, header.version)) tooltip_on_hover(version_part, header.version);
        }
        end_row();
    }
    const float bottom = ImGui::GetCursorScreenPos().y - ImGui::GetStyle().ItemSpacing.y + header.margin;
    ImGui::SetCursorScreenPos(top_left);
    ImGui::Dummy(ImVec2(width, bottom - top_left.y));
    const float height = ImGui::GetCursorScreenPos().y - top_left.y;

    // The bar's lane lies outside the clipping of the window the sheet scrolls
    // in: there the tint is drawn behind that window, in the one around it.
    ImDrawList* backdrop = lane > 0 && window->ParentWindow != nullptr ? window->ParentWindow->DrawList : draw;
    const float right = top_left.x + width + (backdrop == draw ? 0 : lane);
    draw->ChannelsSetCurrent(0);
    if (backdrop != draw)
        backdrop->PushClipRect(window->Rect().Min, window->Rect().Max, /*intersect_with_current_clip_rect=*/true);
    backdrop->AddRectFilled(top_left, ImVec2(right, bottom), to_packed(header_tint(palette)));
    if (backdrop != draw) backdrop->PopClipRect();
    draw->ChannelsMerge();
    // The strip lies on the top edge of the window the sheet is drawn in, where
    // its clipping starts: it is clipped by the window's frame instead (a sheet
    // that scrolls as a whole scrolls it away with the header).
    backdrop->PushClipRect(window->Rect().Min, window->Rect().Max, /*intersect_with_current_clip_rect=*/false);
    backdrop->AddRectFilled(top_left, ImVec2(right, top_left.y + 2), to_packed(palette.accent));
    backdrop->PopClipRect();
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
    // Likewise a window too short for the margins above and below the sheet:
    // below 288 points they narrow, to 8 each, so that what shows of a sheet
    // that scrolls as a whole holds its header and a line of its body.
    const float margin_y = std::clamp(content.y - 240, 16.0f, 48.0f);
    layout.min_height = std::min(std::max(content.y - margin_y, 1.0f), 820.0f);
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

namespace {

// Where the window leaves the body less room than this between the sheet's
// header and footer (a small window zoomed far in), what shows of the body
// holds a control or two at most, and no key could show a taller one whole
// there: the whole sheet, header, body and footer, scrolls as one instead.
constexpr float kLeastScrolledBodyHeight = 160;

// The toolkit lays nothing out in a child window wholly scrolled out of its
// parent's view, which then keeps the content it had. The body of a sheet that
// scrolls as a whole takes its content's height, which a zoom or a resize
// changes also where it lies out of view: there it is laid out, undrawn, so
// that the sheet's range and the places of its footer's buttons are never
// those of an earlier layout. Call before the body's BeginChild, `size` its
// size.
void lay_out_out_of_view(ImVec2 size) {
    ImGuiWindow* sheet = ImGui::GetCurrentWindow();
    const ImGuiID id = ImGui::GetID("settings-body");
    // The name the toolkit gives the child window.
    char name[256];
    ImFormatString(name, sizeof name, "%s/%s_%08X", sheet->Name, "settings-body", id);
    ImGuiWindow* body = ImGui::FindWindowByName(name);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImRect rect(at, ImVec2(at.x + size.x, at.y + size.y));
    const ImRect& view = sheet->ClipRect;
    const bool out_of_view = rect.Min.x >= view.Max.x || rect.Max.x <= view.Min.x || rect.Min.y >= view.Max.y ||
                             rect.Max.y <= view.Min.y;
    // Hidden for the one frame, which the toolkit counts down as it begins
    // the window: it draws nothing, and lays out everything.
    if (body != nullptr && out_of_view) body->HiddenFramesCannotSkipItems = 2;
}

// The sheet's header, body and footer, `width` wide, in the current window.
// Where `whole` the sheet scrolls as a whole around them and the body takes the
// height of its content; else the body scrolls between the header and the
// footer in what the sheet's least height leaves it.
bool settings_parts(UiApp& app, HostServices& host, const SettingsLayout& layout, const HeaderText& header,
                    float width, bool whole) {
    const Palette& palette = effective_palette();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    ImGui::PushOverrideID(ImHashStr("settings-sheet-parts"));
    const float header_height =
        settings_header(header, palette, width, layout.body_padding, whole ? layout.width - width : 0);
    const float body_height = std::max(layout.min_height - header_height - layout.footer_height - 2, 1.0f);

    // The body shrinks to its content when that is shorter, and in a sheet that
    // scrolls as a whole takes its content's height; the content's height is
    // known from the frame before.
    const float content_height = app.settings_content_height;
    const float shown_height = content_height > 0 && (whole || content_height < body_height) ? content_height : body_height;
    const ScrollbarStyle previous =
        thin_scrollbars(ImGui::GetID("settings-body"), palette.window_fill, palette.dark, palette.accent);
    // The body's padding narrows with the sheet on every side.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(layout.body_padding, layout.body_padding));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    open_pane_at_top(ImGui::GetID("settings-body"));
    // Inside a sheet that scrolls as a whole the body never scrolls itself, nor
    // keeps a lane for a bar of its own, which would narrow its rows in the
    // frame it is a point too short.
    const ImGuiWindowFlags own_scroll = whole ? ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse : 0;
    if (whole) lay_out_out_of_view(ImVec2(width, shown_height));
    const bool shows = ImGui::BeginChild("settings-body", ImVec2(width, shown_height), false,
                                         ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoSavedSettings |
                                             ImGuiWindowFlags_NavFlattened | own_scroll);
    if (shows) {
        ImGui::PopStyleColor();
        ImGui::PopStyleVar();
        // The controls' identities are the same whether the body scrolls
        // between the header and the footer or with the whole sheet, so that
        // a zoom or a resize from the one to the other keeps the keyboard on
        // its control.
        ImGui::PushOverrideID(ImHashStr("settings-body-controls"));
        const float content_top = ImGui::GetCursorScreenPos().y;
        settings_body(app, host, layout.two_columns);
        ImGui::PopID();
        app.settings_content_height = ImGui::GetCursorScreenPos().y - style.ItemSpacing.y - content_top +
                                       2 * layout.body_padding;
    } else {
        ImGui::PopStyleColor();
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    restore_scrollbars(previous);

    const float line_y = ImGui::GetCursorScreenPos().y;
    hairline_h(ImGui::GetWindowDrawList(), top_left.x, top_left.x + width, line_y, palette.hairline);
    ImGui::Dummy(ImVec2(width, 1));
    // The footer stacks its buttons where they don't fit side by side in the
    // width it is drawn in (beside a bar's lane narrower than the layout's).
    const bool stacked = app.capabilities.installs_apps && text_width(t("Quit Marovela Launcher"), 0) +
                                                                   text_width(t("Done"), 90) + style.ItemSpacing.x +
                                                                   2 * layout.body_padding >
                                                               width;
    const bool done = settings_footer(app, host, stacked, width, layout.body_padding);
    // The sheet is at least min_height tall.
    const float used = ImGui::GetCursorScreenPos().y - top_left.y;
    if (!whole && used < layout.min_height)
        ImGui::Dummy(ImVec2(width, layout.min_height - used - style.ItemSpacing.y));
    ImGui::PopID();
    return done;
}

}  // namespace

bool settings_sheet(UiApp& app, HostServices& host) {
    const Palette& palette = effective_palette();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float quit_width = text_width(t("Quit Marovela Launcher"), 0);
    const float done_width = text_width(t("Done"), 90);
    const SettingsLayout layout = settings_layout(ImGui::GetIO().DisplaySize, quit_width, done_width,
                                                  app.capabilities.installs_apps, style.ItemSpacing);
    const HeaderText header = lay_out_header(palette, layout.width, layout.body_padding, layout.min_height);
    const float body_room = layout.min_height - header.height - layout.footer_height - 2;
    if (body_room >= kLeastScrolledBodyHeight)
        return settings_parts(app, host, layout, header, layout.width, /*whole=*/false);

    // The sheet scrolls as a whole, the window's height less its margins tall,
    // with its bar shown at rest: a small window zoomed far in shows but a part
    // of it. Its parts are laid out beside the bar's lane, which is there
    // whether the sheet is taller than its view or not, so that the rows of its
    // controls never change with the bar.
    const ImGuiID pane = ImGui::GetID("settings-sheet");
    const ScrollbarStyle previous =
        thin_scrollbars(pane, palette.window_fill, palette.dark, palette.accent, /*shown_at_rest=*/true);
    const float width = std::max(1.0f, layout.width - style.ScrollbarSize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    open_pane_at_top(pane);
    bool done = false;
    const bool shows = ImGui::BeginChild("settings-sheet", ImVec2(layout.width, layout.min_height), false,
                                         ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoSavedSettings |
                                             ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_AlwaysVerticalScrollbar);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (shows) {
        // Its view is shorter than a card's caption and sentence together with
        // the control under them: an arrow whose next control lies past more
        // than a view of them scrolls by a line towards it, so that the keys
        // show every text on the way whole.
        read_as_text();
        const HeaderText narrowed = lay_out_header(palette, width, layout.body_padding, layout.min_height);
        done = settings_parts(app, host, layout, narrowed, width, /*whole=*/true);
    }
    ImGui::EndChild();
    restore_scrollbars(previous);
    return done;
}

void settings_dialog_body(bool& close, UiApp& app, HostServices& host) {
    if (settings_sheet(app, host)) close = true;
}

}  // namespace marovela::ui
