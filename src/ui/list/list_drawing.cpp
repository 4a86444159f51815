// Shared drawing pieces of the app card and the range cell.
#include "ui/list/list_drawing.hpp"

#include "ui/kit/access.hpp"
#include "ui/kit/repaint.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace marovela::ui {

// Saves the window's layout state before the body overwrites it. m_window is declared first in the
// class, so it is already set when the later initialisers read through it.
ListArea::ListArea(ImVec2 min, float width, ImVec2 clip_min, ImVec2 clip_max)
    : m_window(ImGui::GetCurrentWindow()),
      m_cursor(m_window->DC.CursorPos),
      m_cursor_max(m_window->DC.CursorMaxPos),
      m_prev_line(m_window->DC.CursorPosPrevLine),
      m_indent(m_window->DC.Indent.x),
      m_content_max_x(m_window->ContentRegionRect.Max.x),
      m_work_max_x(m_window->WorkRect.Max.x),
      m_prev_line_size_y(m_window->DC.PrevLineSize.y),
      m_curr_line_size_y(m_window->DC.CurrLineSize.y) {
    // ImGui starts each following line at the window's position plus this indent and the column
    // offset, so both are subtracted here. Without it only the first item would stand at min.x and
    // the next would fall back to the window's own left edge.
    m_window->DC.Indent.x = min.x - m_window->Pos.x - m_window->DC.ColumnsOffset.x;
    m_window->DC.CursorPos = min;
    m_window->DC.CurrLineSize.y = 0;
    // Both right edges move together, because ImGui takes the available width from one and the
    // wrap edge from the other. A negative width counts as 0, so the edge never lies left of
    // min.x.
    m_window->ContentRegionRect.Max.x = min.x + std::max(0.0f, width);
    m_window->WorkRect.Max.x = min.x + std::max(0.0f, width);
    ImGui::PushClipRect(clip_min, clip_max, /*intersect_with_current_clip_rect=*/true);
}

// Must run while the same window is current, as PopClipRect acts on the current window. Putting
// CursorMaxPos back keeps the area's items from growing the window's content size.
ListArea::~ListArea() {
    ImGui::PopClipRect();
    m_window->DC.CursorPos = m_cursor;
    m_window->DC.CursorMaxPos = m_cursor_max;
    m_window->DC.CursorPosPrevLine = m_prev_line;
    m_window->DC.Indent.x = m_indent;
    m_window->ContentRegionRect.Max.x = m_content_max_x;
    m_window->WorkRect.Max.x = m_work_max_x;
    m_window->DC.PrevLineSize.y = m_prev_line_size_y;
    m_window->DC.CurrLineSize.y = m_curr_line_size_y;
}

// Breaks the text into lines first, because the line count gives the height to allocate, and
// paints only then. Lines stand exactly `size` apart, and a max_lines of 0 sets no limit.
Response wrapped_text(std::string_view text, FontFamily family, float size, Rgba colour, float width, int max_lines) {
    ImFont* font = font_for(family, size);
    const float scale = size / font->FontSize;
    width = std::max(1.0f, width);
    struct Line {
        const char* begin;
        const char* end;
    };
    std::vector<Line> lines;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    bool cut = false;
    while (at < end) {
        // Tested only while text remains, so text that fills exactly max_lines lines isn't marked
        // as cut.
        if (max_lines > 0 && static_cast<int>(lines.size()) == max_lines) {
            cut = true;
            break;
        }
        const char* newline = std::find(at, end, '\n');
        const char* line_end = font->CalcWordWrapPositionA(scale, at, newline, width);
        if (line_end == at)  // a character wider than the line still takes one
            line_end = at + 1;
        lines.push_back({at, line_end});
        at = line_end;
        while (at < end && (*at == ' ' || *at == '\t')) ++at;
        // Blanks at the break are dropped before the newline that ended the line is consumed.
        // Blanks after that newline stay and indent the next line.
        if (at < end && *at == '\n') ++at;
    }
    std::string last;  // the last kept line with "…" when the text goes on
    if (cut && !lines.empty()) {
        bool clipped = false;
        // Lays out everything from the last line's start to the end of the text, so that clipping
        // at the width, not the word wrap, decides where the line ends. When nothing was clipped,
        // the ellipsis is added below.
        const Galley rest = text_galley(family, size, std::string_view(lines.back().begin, end), 0);
        last = clip_galley(rest, width, clipped).text;
        if (!clipped)
            last += "…";
    }
    const float height = static_cast<float>(lines.size()) * size;
    const Response r = allocate(ImVec2(width, height), place_id("wrapped"), Sense::Hover);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImU32 packed = to_packed(colour);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ImVec2 pos(r.min.x, r.min.y + static_cast<float>(i) * size);
        if (cut && i + 1 == lines.size())
            draw->AddText(font, size, pos, packed, last.data(), last.data() + last.size());
        else
            draw->AddText(font, size, pos, packed, lines[i].begin, lines[i].end);
    }
    // Reports the whole text, even when the painted lines were cut.
    report_access(AccessRole::Label, text, r);
    return r;
}

// Keeps the value in the current window's storage, where -1 marks an id not seen before. With
// `seconds` 0.2 and passes 0.05 s apart, each pass moves it by 0.25, so the whole way takes four.
float animate_flag(ImGuiID id, bool on, float seconds) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    float* value = storage->GetFloatRef(id, -1.0f);
    const float target = on ? 1.0f : 0.0f;
    // The negated test also catches NaN, and it keeps a zero duration away from the division
    // below.
    if (*value < 0 || !(seconds > 0)) {
        *value = target;
        return *value;
    }
    const float step = ImGui::GetIO().DeltaTime / seconds;
    *value = on ? std::min(1.0f, *value + step) : std::max(0.0f, *value - step);
    // The exact comparison works because min and max land on precisely 0 or 1, so the requests for
    // frames end.
    if (*value != target) request_frame_at_once();
    return *value;
}

Rgba blend(Rgba a, Rgba b, float t) {
    const auto mix = [t](std::uint8_t x, std::uint8_t y) {
        // Adding 0.5 makes the truncation round to nearest: 10 and 21 at t = 0.5 give 15.5, then
        // 16. The clamp comes before the cast, since converting a float outside the byte's range
        // is undefined.
        const float v = static_cast<float>(x) * (1 - t) + static_cast<float>(y) * t + 0.5f;
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

void wrapped_paragraph(std::string_view text, Rgba colour, FontFamily family, float size) {
    ImGui::PushFont(font_for(family, size));
    ImGui::PushStyleColor(ImGuiCol_Text, to_packed(colour));
    // 0 wraps at the right edge of the window's work area, which a ListArea narrows to its own
    // width.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

}  // namespace marovela::ui
