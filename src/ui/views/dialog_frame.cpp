// The dialog frame and header.
#include "ui/views/dialog_frame.hpp"

#include "ui/kit/context_state.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/views/toast_layer.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace marovela::ui {

namespace {

// The dialog opening, until the control the keyboard starts on showed.
struct DialogStart {
    ImGuiID modal = 0;
    int drawn_frame = -1;  // the last frame it was drawn in
    double opened = 0;     // the toolkit's time of the frame it opened in
    bool shown = false;
};

}  // namespace

void show_keyboard_start(ImGuiWindow& modal, bool settled) {
    const ImGuiContext& g = *GImGui;
    DialogStart& start = context_state<DialogStart>();
    // A dialog not drawn in the frame before opens anew.
    if (start.modal != modal.ID || start.drawn_frame != g.FrameCount - 1) start = DialogStart{modal.ID, -1, g.Time, false};
    start.drawn_frame = g.FrameCount;
    if (start.shown) return;
    // A key that went down since the dialog opened (not the one that opened
    // it, still held), the wheel or a click: the user takes over (a page key
    // held as the settings open scrolls them as it will).
    const ImGuiIO& io = g.IO;
    bool input = io.MouseWheel != 0 || io.MouseWheelH != 0 || ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    const double after_opening = start.opened + 0.5 * io.DeltaTime;  // past the rounding of the held times
    for (const float held : io.KeysDownDuration) input = input || (held >= 0 && g.Time - held > after_opening);
    if (input) {
        start.shown = true;
        return;
    }
    // The keyboard lands on the dialog's control a frame or two after it opens.
    if (g.NavWindow == nullptr || g.NavWindow->RootWindow != &modal || g.NavId == 0 || g.NavDisableHighlight) return;
    const KeyboardStop* held = nullptr;
    for (const KeyboardStop& stop : stops_of_this_frame())
        if (stop.id == g.NavId) held = &stop;
    if (held == nullptr) return;
    ImRect ring = held->rect;
    ring.Expand(kFocusRingGap + kFocusRingWidth);
    if (!held->clip.Contains(ring)) {
        scroll_ring_into_view(*held->window, ring);
        request_frame_at_once();
    }
    // Once the dialog keeps its size the user's scrolling is left alone.
    if (settled) start.shown = true;
}

float dialog_width(float widest) {
    // A minimised window reports no width at all. The toolkit reads a width of 0
    // as "fill the rest" and a wrap position left of the text as "don't wrap", so
    // the width stays a real one.
    return std::max(kNarrowestDialog, std::min(widest, ImGui::GetIO().DisplaySize.x - 80));
}

void begin_dialog_buttons(std::span<const float> widths, float width) {
    const float together = row_width(widths);
    if (together <= width)
        begin_row_at_end(kRowHeight, together);
    else
        begin_wrapping_row(kRowHeight);
}

void claim_dialog_width(float width) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float right = window->DC.CursorStartPos.x + width;
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, right);
    // The body lays itself out in the width it claims, never in the window's:
    // an auto-sized window has the size of its last frame's content (next to none
    // in the frame that measures a new one), so a row or a wrapped text that
    // filled the window's width would keep a window that ought to shrink at its
    // old width, and make a new one as tall as a column one word wide.
    window->WorkRect.Max.x = right;
    window->ContentRegionRect.Max.x = right;
}

void paint_dialog_frame(const Palette& palette) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* draw = window->DrawList;
    const ImVec2 min = window->Pos;
    const ImVec2 max(min.x + window->Size.x, min.y + window->Size.y);
    // The window's own background is the fill, under its scroll bar: the shadow
    // goes only round it, a side at a time, never over what the window drew.
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const ImRect around[] = {{ImVec2(0, 0), ImVec2(screen.x, min.y)},
                             {ImVec2(0, max.y), screen},
                             {ImVec2(0, min.y), ImVec2(min.x, max.y)},
                             {ImVec2(max.x, min.y), ImVec2(screen.x, max.y)}};
    for (const ImRect& side : around) {
        if (side.GetWidth() <= 0 || side.GetHeight() <= 0) continue;
        draw->PushClipRect(side.Min, side.Max, false);
        draw_drop_shadow(draw, min, max, palette.dark);
        draw->PopClipRect();
    }
    draw->PushClipRectFullScreen();
    hairline_rect(draw, min, max, palette.border);
    draw->PopClipRect();
}

void dialog_header_body(ImTextureID picture, std::string_view title, std::string_view subtitle) {
    const Palette& palette = effective_palette();
    // The column's room beside the picture, 4 points in from the frame's edge: a
    // title longer than that (a long name in a small window zoomed far in) goes
    // on over further lines rather than past the dialog's edge, and where even
    // one of its words is wider than that room, the column goes under the
    // picture, where it has the dialog's whole width. The title is set at 22,
    // or at 18 or 14 where at 22 the header would stand more than a third of the
    // window's height (a small window zoomed far in, where the dialog scrolls as
    // a whole and a title of a word a line would fill what shows of it); there
    // a picture that would stand above the title is left out.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float whole = std::max(1.0f, available_width() - 4);
    const float most = ImGui::GetIO().DisplaySize.y / 3;
    bool under = false;
    bool short_window = false;
    float room = whole;
    StyledText head = text_job(title, 22, palette.text_strong);
    std::vector<Galley> head_lines;
    float head_width = 0;
    float head_height = 0;
    for (float size = 22; size >= 14; size -= 4) {
        head = text_job(title, size, palette.text_strong);
        const float beside = std::max(1.0f, whole - (picture != nullptr ? 40 + spacing : 0));
        under = picture != nullptr && widest_word(head.family, head.size, head.text, head.letter_spacing) > beside;
        if (under && short_window) {
            picture = nullptr;
            under = false;
        }
        room = under || picture == nullptr ? whole : beside;
        head_lines = wrapped_lines(head.family, head.size, head.text, head.letter_spacing, room);
        head_width = head_height = 0;
        for (const Galley& line : head_lines) {
            head_width = std::max(head_width, line.size.x);
            head_height += line.size.y;
        }
        const float stands = head_height + (under ? 40 : 0);
        if (stands <= most) break;
        short_window = true;
    }
    // A title that at 14 still stands more than a third of the window's height
    // (a long one in a dialog a word or two wide) keeps to the lines that stand
    // within it, the last ending in "…", whole in its tooltip.
    if (!head_lines.empty() && head_height + (under ? 40 : 0) > most) {
        const float line = head_lines.front().size.y;
        const float lines = std::floor((most - (under ? 40 : 0)) / std::max(1.0f, line));
        head_lines = wrapped_lines_at_most(head.family, head.size, head.text, head.letter_spacing, room,
                                           static_cast<std::size_t>(std::max(1.0f, lines)));
        head_width = head_height = 0;
        for (const Galley& kept : head_lines) {
            head_width = std::max(head_width, kept.size.x);
            head_height += kept.size.y;
        }
    }
    bool sub_cut = false;
    const Galley sub_galley = clip_galley(text_galley(FontFamily::Monospace, 11, subtitle, 1.65f), room, sub_cut);
    if (head_lines.empty()) head_height = text_galley(head.family, head.size, "", head.letter_spacing).size.y;
    const float column_height = head_height + (subtitle.empty() ? 0 : 4 + sub_galley.size.y);
    if (under) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(at.x + 4, at.y));
        ImGui::Image(picture, ImVec2(40, 40), ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1));
        ImGui::SetCursorScreenPos(ImVec2(at.x, ImGui::GetCursorScreenPos().y));
    }
    begin_row(under ? column_height : std::max(picture != nullptr ? 40.0f : 0.0f, column_height), false);
    if (picture != nullptr && !under) {
        place_in_row(ImVec2(40, 40));
        ImGui::Image(picture, ImVec2(40, 40), ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1));
    }
    // 4 points in from the frame's edge, also without a picture.
    place_in_row(ImVec2(4 - spacing, 0));
    const float column_width = std::max(head_width, subtitle.empty() ? 0 : sub_galley.size.x);
    const Response column = allocate(ImVec2(column_width, column_height), widget_id("dialog-header", title), Sense::Hover);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    float y = column.min.y;
    for (const Galley& line : head_lines) {
        paint_galley(draw, line, ImVec2(column.min.x, y), palette.text_strong);
        y += line.size.y;
    }
    // A title or subtitle cut with "…" (a word wider than the dialog) offers its
    // whole text as its tooltip; its name is the whole text either way.
    Response head_part{column.min, column.max};
    head_part.max = ImVec2(column.min.x + head_width, column.min.y + head_height);
    head_part.hovered = column.hovered && ImGui::IsMouseHoveringRect(head_part.min, head_part.max);
    report_access(AccessRole::Label, title, head_part);
    if (lines_cut(head_lines, title)) tooltip_on_hover(head_part, title);
    if (!subtitle.empty()) {
        const ImVec2 at(column.min.x, column.min.y + head_height + 4);
        paint_galley(draw, sub_galley, at, palette.text_faint);
        Response sub_part{column.min, column.max};
        sub_part.min = at;
        sub_part.max = ImVec2(at.x + sub_galley.size.x, at.y + sub_galley.size.y);
        sub_part.hovered = column.hovered && ImGui::IsMouseHoveringRect(sub_part.min, sub_part.max);
        report_access(AccessRole::Label, subtitle, sub_part);
        if (sub_cut) tooltip_on_hover(sub_part, subtitle);
    }
    end_row();
    ImGui::Dummy(ImVec2(0, 14));
}

void wrapped_label(std::string_view text, Rgba colour) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(to_packed(colour)));
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    report_access(AccessRole::Label, text, Response{at, ImGui::GetItemRectMax()});
}

}  // namespace marovela::ui
