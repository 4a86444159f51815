// The release-notes dialog body.
#include "ui/list/notes_dialog.hpp"

#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/reading.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/scrollbars.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/app_icons.hpp"
#include "ui/list/notes_view.hpp"
#include "ui/text/local_date.hpp"
#include "ui/views/dialog_frame.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace marovela::ui {
namespace {

using i18n::t;

constexpr Rgba kAccent = opaque(121, 84, 214);

// The least height the notes keep between header and footer before the dialog
// gives up its fixed header and footer and scrolls as one (a small window
// zoomed far in): a few lines of the notes with their margins.
constexpr float kLeastNotesHeight = 120;

// The space above and below the header's title row, and above the notes; less
// in the short header of a dialog that scrolls as a whole.
constexpr float kHeaderPadding = 18;
constexpr float kNotesTop = 24;
constexpr float kShortHeaderPadding = 8;
// What the first line of the notes takes at a notes zoom of 1, a heading with
// the space above it, which the short header leaves as the dialog opens.
constexpr float kFirstNotesLine = 30;
constexpr float kNoBound = std::numeric_limits<float>::infinity();

// The header's title and date: the title beside the icon, broken between words; where a word of it is wider than
// the room beside the icon, under the icon in the header's whole width.
struct NotesHeading {
    std::vector<Galley> title;
    std::vector<Galley> date;
    bool icon = false;  // drawn: left out of a short header where the title goes under it
    bool under_icon = false;
    float title_height = 0;
    float height = 0;  // of the header row: icon and text column
};

// The header's title and date laid out for a header `inner` points wide. The
// title is set at 26, or at 22 or 18 where at 26 it would stand more than
// `most` points tall (a narrow dialog in a small window zoomed far in, where a
// few words at 26 would fill the pane and no scroll would show them whole), or
// where the whole header row would stand more than `most_row` points tall.
// Where `icon_above` is false, a title too wide to go beside the icon leaves
// the icon out rather than standing under it.
NotesHeading lay_out_heading(std::string_view title, std::string_view subtitle, bool icon, float inner, float most,
                             float most_row, bool icon_above) {
    NotesHeading heading;
    float room = 1;
    bool under = false;
    for (float size = 26; size >= 18; size -= 4) {
        const float spacing = -0.03f * size;
        const float beside = inner - (icon ? 44 + 6 : 0);
        under = icon && widest_word(FontFamily::Display, size, title, spacing) > beside;
        heading.icon = icon && (!under || icon_above);
        heading.under_icon = heading.icon && under;
        room = std::max(1.0f, heading.icon && !under ? beside : inner);
        heading.title = wrapped_lines(FontFamily::Display, size, title, spacing, room);
        heading.title_height = 0;
        for (const Galley& line : heading.title) heading.title_height += line.size.y;
        heading.date = wrapped_lines(FontFamily::Monospace, 11, subtitle, 1.65f, room);
        float date_height = 0;
        for (const Galley& line : heading.date) date_height += line.size.y;
        const float column = heading.title_height + (subtitle.empty() ? 0 : 4 + date_height);
        heading.height = heading.under_icon ? 44 + 6 + column : std::max(heading.icon ? 44.0f : 0.0f, column);
        if (heading.title_height <= most && heading.height <= most_row) break;
    }
    return heading;
}

// The header row at the layout cursor: the icon at 44 x 44, 6 points, then the
// title in the Display role at 26 and the date below it (or both under the icon).
void sheet_header(ImTextureID icon, std::string_view title, std::string_view subtitle, const NotesHeading& heading,
                  const Palette& palette) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    if (!heading.icon) icon = nullptr;
    if (icon != nullptr) {
        const Response picture = allocate(ImVec2(44, 44), widget_id("notes-icon", title), Sense::Hover);
        ImGui::GetWindowDrawList()->AddImage(icon, picture.min, picture.max);
    }
    const ImVec2 at = heading.under_icon || icon == nullptr ? ImVec2(top.x, top.y + (icon != nullptr ? 50.0f : 0.0f))
                                                            : ImVec2(top.x + 44 + 6, top.y);
    float width = 0;
    for (const Galley& line : heading.title) width = std::max(width, line.size.x);
    for (const Galley& line : heading.date) width = std::max(width, line.size.x);
    const float column = heading.height - (at.y - top.y);
    ImGui::SetCursorScreenPos(at);
    const Response r = allocate(ImVec2(width, column), widget_id("notes-header", title), Sense::Hover);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    float y = r.min.y;
    float title_width = 0;
    for (const Galley& line : heading.title) {
        paint_galley(draw, line, ImVec2(r.min.x, y), palette.text_strong);
        title_width = std::max(title_width, line.size.x);
        y += line.size.y;
    }
    report_access(AccessRole::Label, title, Response{r.min, ImVec2(r.min.x + title_width, y)});
    if (!subtitle.empty()) {
        const ImVec2 date_at(r.min.x, y + 4);
        float date_width = 0;
        y = date_at.y;
        for (const Galley& line : heading.date) {
            paint_galley(draw, line, ImVec2(r.min.x, y), palette.text_faint);
            date_width = std::max(date_width, line.size.x);
            y += line.size.y;
        }
        report_access(AccessRole::Label, subtitle, Response{date_at, ImVec2(date_at.x + date_width, y)});
    }
    ImGui::SetCursorScreenPos(ImVec2(top.x, top.y + heading.height));
    ImGui::Dummy(ImVec2(0, 0));
}

// Sets the current window's right edge of rows and wrapped text for a block.
class NotesRightEdge {
public:
    explicit NotesRightEdge(float right) : m_window(ImGui::GetCurrentWindow()) {
        m_work = m_window->WorkRect.Max.x;
        m_region = m_window->ContentRegionRect.Max.x;
        m_window->WorkRect.Max.x = m_window->ContentRegionRect.Max.x = right;
    }
    ~NotesRightEdge() {
        m_window->WorkRect.Max.x = m_work;
        m_window->ContentRegionRect.Max.x = m_region;
    }
    NotesRightEdge(const NotesRightEdge&) = delete;
    NotesRightEdge& operator=(const NotesRightEdge&) = delete;

private:
    ImGuiWindow* m_window;
    float m_work = 0;
    float m_region = 0;
};

// Whether "What's new" and Close share the footer's line in `inner` points.
bool notes_footer_on_one_line(float inner) {
    return text_link_width(t("What's new")) + ImGui::GetStyle().ItemSpacing.x + text_width(t("Close"), 90) <= inner;
}

float notes_footer_height(float inner) {
    return 16 + kRowHeight + (notes_footer_on_one_line(inner) ? 0 : 8 + kRowHeight) + 16;
}

// The footer at `left`, `top`: "What's new" at its left, Close at its right
// end, on one line where both fit, else Close on a line under the link. Close
// starts the keyboard where `starts` says.
void notes_footer(bool& close, const Release& release, float left, float top, float inner, bool starts) {
    const bool one_line = notes_footer_on_one_line(inner);
    NotesRightEdge edge(left + inner);
    ImGui::SetCursorScreenPos(ImVec2(left, top + 16));
    begin_row(kRowHeight, false);
    text_link(t("What's new"), release.html_url);
    end_row();
    ImGui::SetCursorScreenPos(ImVec2(left, top + 16 + (one_line ? 0 : kRowHeight + 8)));
    begin_row(kRowHeight, true);
    if (styled_button(t("Close"), ButtonStyle::Secondary, 90, {}, inner).clicked) close = true;
    if (starts) ImGui::SetItemDefaultFocus();
    end_row();
}

}  // namespace

NotesDialogSize notes_dialog_size(float window_width, float window_height) {
    // A small window (zoomed far in) gives up the margins around the dialog
    // first, down to 8 points a side, so that the notes keep some width.
    const float side = std::clamp(window_width - 240, 16.0f, 64.0f);
    const float ends = std::clamp(window_height - 240, 16.0f, 48.0f);
    return {std::min(std::max(window_width - side, 1.0f), 880.0f),
            std::min(std::max(window_height - ends, 1.0f), 760.0f)};
}

void notes_dialog(bool& close, UiApp& app, std::string_view app_id) {
    const AppEntry* found = app.find_app(app_id);
    if (found == nullptr || found->release.as_release() == nullptr) {
        close = true;
        return;
    }
    const AppEntry entry = clone_app_entry(*found);
    const Release& release = *entry.release.as_release();
    const Palette& palette = effective_palette();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const NotesDialogSize size = notes_dialog_size(display.x, display.y);
    const float zoom = std::isfinite(app.zoom) ? std::clamp(app.zoom, 0.5f, 3.0f) : 1.0f;

    const std::string subtitle =
        release.published_at
            ? i18n::fill_placeholders(t("Released {date}"), {{"date", format_local_date(*release.published_at)}})
            : std::string();
    const std::string title = std::string(entry.catalogue->name) + " " + release_version_text(release);
    const ImTextureID icon = app_icon_source(entry.catalogue->id);
    // The margins inside the dialog: 24, less in a dialog under 240 wide.
    const float margin = std::clamp(size.width * 0.1f, 8.0f, 24.0f);
    const float inner = std::max(1.0f, size.width - 2 * margin);
    const float footer = notes_footer_height(inner) + 2;  // with the hairline above it
    // Too short for header, footer and a few lines of the notes between them
    // (a small window zoomed far in), the header scrolls away with the notes;
    // where even the footer leaves them too little, the footer scrolls too.
    // Close then no longer starts the keyboard, which would open the dialog
    // scrolled to its end.
    const NotesHeading roomy = lay_out_heading(title, subtitle, icon != nullptr, inner, size.height / 3, kNoBound, true);
    const bool header_scrolls = size.height - (2 * kHeaderPadding + roomy.height) - footer < kLeastNotesHeight;
    const bool footer_scrolls = size.height - footer < kLeastNotesHeight;
    // The header that scrolls with the notes is a short one, so that the
    // dialog opens showing the first line of the notes below it: less space
    // around the title, a smaller title where it would leave the notes no line,
    // and no icon where the title would go under it.
    const float padding = header_scrolls ? kShortHeaderPadding : kHeaderPadding;
    const float notes_top = header_scrolls ? kShortHeaderPadding : kNotesTop;
    const float shown = size.height - (footer_scrolls ? 0.0f : footer);
    const NotesHeading heading =
        header_scrolls ? lay_out_heading(title, subtitle, icon != nullptr, inner, size.height / 3,
                                         shown - 2 * padding - notes_top - kFirstNotesLine * zoom, false)
                       : roomy;
    const float header_height = padding + heading.height + padding;
    const float scroll_top_height = header_scrolls ? 0.0f : header_height;
    const float scroll_height = std::max(0.0f, shown - scroll_top_height);

    claim_dialog_width(size.width);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    const ScrollbarStyle previous =
        thin_scrollbars(ImGui::GetID("notes-dialog-scroll"), palette.window_fill, palette.dark, kAccent);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    const auto begin_scroll = [&] {
        open_pane_at_top(ImGui::GetID("notes-dialog-scroll"));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::BeginChild("notes-dialog-scroll", ImVec2(size.width, scroll_height), false,
                          ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NavFlattened);
        read_as_text();
        ImGui::PopStyleVar();
    };
    const float left = ImGui::GetCursorScreenPos().x;
    if (header_scrolls) begin_scroll();

    // Header: the tint, the accent strip and the hairline under the title row,
    // to the dialog's edges. Scrolling with the notes, they go in the dialog's
    // own drawing under the pane, clipped to what the pane shows, so that they
    // also span the scroll bar's lane, under the bar.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 header_max(origin.x + size.width, origin.y + header_height);
    ImGuiWindow* pane = ImGui::GetCurrentWindow();
    ImDrawList* draw = pane->DrawList;
    if (header_scrolls && pane->ParentWindow != nullptr) {
        draw = pane->ParentWindow->DrawList;
        draw->PushClipRect(ImVec2(pane->Pos.x, pane->InnerClipRect.Min.y),
                           ImVec2(pane->Pos.x + pane->Size.x, pane->InnerClipRect.Max.y), true);
    }
    draw->AddRectFilled(origin, header_max, to_packed(palette.dark ? Rgba{11, 8, 19, 23} : Rgba{9, 6, 15, 18}));
    draw->AddRectFilled(origin, ImVec2(header_max.x, origin.y + 2), to_packed(kAccent));
    hairline_h(draw, origin.x, header_max.x, header_max.y - 1, palette.hairline);
    if (draw != pane->DrawList) draw->PopClipRect();
    ImGui::SetCursorScreenPos(ImVec2(origin.x + margin, origin.y + padding));
    {
        NotesRightEdge edge(origin.x + margin + inner);
        sheet_header(icon, title, subtitle, heading, palette);
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x, header_max.y));
    if (!header_scrolls) begin_scroll();

    // Body: the notes, inside the margins, in the scrolled area.
    const ImVec2 body_origin = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(body_origin.x + margin, body_origin.y + notes_top));
    ImGui::BeginGroup();
    {
        NotesRightEdge edge(body_origin.x + margin + inner);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
        if (release.notes.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, to_packed(palette.text_muted));
            ImGui::PushTextWrapPos(0);
            const std::string_view sentence =
                t("These notes weren't fetched (GitHub's request limit was reached). They're on the release page.");
            ImGui::TextUnformatted(sentence.data(), sentence.data() + sentence.size());
            report_access(AccessRole::Label, sentence, Response{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
            ImGui::PopTextWrapPos();
            ImGui::PopStyleColor();
        } else {
            scoped_notes_view(release.notes, zoom);
        }
        ImGui::Dummy(ImVec2(0, 20));  // the bottom margin inside the scrolled content
        ImGui::PopStyleVar();
    }
    ImGui::EndGroup();
    const float notes_bottom = ImGui::GetItemRectMax().y + 24;
    ImGui::SetCursorScreenPos(ImVec2(body_origin.x, notes_bottom));
    ImGui::Dummy(ImVec2(0, 0));
    if (!footer_scrolls) {
        ImGui::EndChild();
        ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y));
    }

    // Footer.
    const float footer_top = ImGui::GetCursorScreenPos().y;
    hairline_h(ImGui::GetWindowDrawList(), left, left + size.width, footer_top, palette.hairline);
    notes_footer(close, release, left + margin, footer_top, inner, !footer_scrolls);
    ImGui::SetCursorScreenPos(ImVec2(left, footer_top));
    ImGui::Dummy(ImVec2(0, footer - 1));
    if (footer_scrolls) ImGui::EndChild();
    ImGui::PopStyleColor();
    restore_scrollbars(previous);
    ImGui::PopStyleVar();
}

}  // namespace marovela::ui
