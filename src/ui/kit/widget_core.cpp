// Galleys, allocation, rows, responses and accessibility records.
#include "ui/kit/widget_core.hpp"

#include "ui/kit/access.hpp"
#include "ui/kit/context_state.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/keyboard/frame.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/line_breaks.hpp"
#include "ui/kit/popup_placement.hpp"
#include "ui/kit/theme.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <vector>

namespace marovela::ui {
namespace {

struct Row {
    ImVec2 origin;
    float width = 0;
    float height = 0;
    float used = 0;  // from the leading edge
    bool right_to_left = false;
    float saved_spacing = 0;
    bool nested = false;  // inside another row, whose rest it fills
    ImVec2 area_origin;    // where the row's area starts: the row's own start but for a group at its end
    float area_width = 0;  // the width the row takes from its area
    bool wraps = false;    // an item past the right end starts a new line under the others
    float wrapped = 0;     // the height of the lines above the current one
    float tallest = 0;     // the tallest item on the current line, where taller than the row
};

struct RowStack {
    std::vector<Row> rows;
};

std::vector<Row>& rows() { return context_state<RowStack>().rows; }

// Rings that lie partly inside their control, drawn as the frame ends, over the
// control's own painting.
struct LateRings {
    bool installed = false;
    struct Ring {
        ImDrawList* draw;
        ImVec2 min;
        ImVec2 max;
        ImVec2 clip_min;
        ImVec2 clip_max;
        ImU32 colour;
    };
    std::vector<Ring> rings;
    int frame = -1;
};

void stroke_ring(ImDrawList* draw, ImVec2 min, ImVec2 max, ImU32 colour) {
    draw->AddRect(min, max, colour, 12 + kFocusRingWidth * 0.5f, ImDrawFlags_RoundCornersAll, kFocusRingWidth);
}

void draw_late_rings(ImGuiContext*, ImGuiContextHook* hook) {
    auto* late = static_cast<LateRings*>(hook->UserData);
    for (const LateRings::Ring& ring : late->rings) {
        ring.draw->PushClipRect(ring.clip_min, ring.clip_max);
        stroke_ring(ring.draw, ring.min, ring.max, ring.colour);
        ring.draw->PopClipRect();
    }
    late->rings.clear();
}

std::function<void(std::string_view)>& link_opener() {
    static std::function<void(std::string_view)> opener;
    return opener;
}

// Decodes one UTF-8 character the way the toolkit does.
unsigned int next_char(const char*& at, const char* end) {
    unsigned int c = 0;
    at += ImTextCharFromUtf8(&c, at, end);
    return c;
}

float char_advance(const Galley& galley, unsigned int c) {
    const ImFontGlyph* glyph = galley.font->FindGlyph(static_cast<ImWchar>(c));
    const float scale = galley.font_size / galley.font->FontSize;
    return (glyph != nullptr ? glyph->AdvanceX : galley.font->FallbackAdvanceX) * scale + galley.spacing;
}

Galley with_text(const Galley& galley, std::string text) {
    Galley out = galley;
    out.text = std::move(text);
    float width = 0;
    const char* at = out.text.data();
    const char* end = at + out.text.size();
    while (at < end) width += char_advance(out, next_char(at, end));
    out.size = ImVec2(width, galley.font_size);
    return out;
}

}  // namespace

Galley text_galley(FontFamily family, float size, std::string_view text, float letter_spacing) {
    Galley galley;
    galley.font = font_for(family, size);
    galley.font_size = size;
    galley.spacing = letter_spacing;
    return with_text(galley, std::string(text));
}

float widest_word(FontFamily family, float size, std::string_view text, float letter_spacing) {
    float widest = 0;
    for (const TextPiece& piece : line_pieces(text))
        widest = std::max(widest, text_galley(family, size, piece.text, letter_spacing).size.x);
    return widest;
}

Galley clip_galley(const Galley& galley, float max_width, bool& cut) {
    max_width = std::max(0.0f, max_width);
    cut = galley.size.x > max_width;
    if (!cut) return galley;
    const float ellipsis = char_advance(galley, 0x2026);
    std::string kept;
    float width = 0;
    const char* at = galley.text.data();
    const char* end = at + galley.text.size();
    while (at < end) {
        const char* start = at;
        const float advance = char_advance(galley, next_char(at, end));
        if (width + advance + ellipsis > max_width) break;
        width += advance;
        kept.append(start, at);
    }
    Galley out = with_text(galley, kept + "…");
    if (text_records_kept()) {
        if (out.source.empty()) out.source = galley.text;
        out.fit = TextFit::Cut;
    }
    return out;
}

void paint_galley(ImDrawList* draw, const Galley& galley, ImVec2 top_left, Rgba colour) {
    const ImU32 packed = to_packed(colour);
    if (text_records_kept())
        note_drawn_line(galley.text, galley.source, galley.fit, top_left,
                        ImVec2(top_left.x + galley.size.x, top_left.y + galley.size.y), draw->GetClipRectMin(),
                        draw->GetClipRectMax());
    float x = top_left.x;
    const char* at = galley.text.data();
    const char* end = at + galley.text.size();
    while (at < end) {
        const unsigned int c = next_char(at, end);
        if (c != ' ' && c != '\t') galley.font->RenderChar(draw, galley.font_size, ImVec2(x, top_left.y), packed, static_cast<ImWchar>(c));
        x += char_advance(galley, c);
    }
}

ImGuiID widget_id(std::string_view text) { return ImGui::GetID(text.data(), text.data() + text.size()); }

ImGuiID widget_id(std::string_view kind, std::string_view text) {
    ImGui::PushID(kind.data(), kind.data() + kind.size());
    const ImGuiID id = widget_id(text);
    ImGui::PopID();
    return id;
}

float available_width() {
    if (!rows().empty()) {
        const Row& row = rows().back();
        return std::max(0.0f, row.width - row.used);
    }
    return std::max(0.0f, ImGui::GetContentRegionAvail().x);
}

namespace {

// Pushes a row over the rest of the current row, or of the area when none is
// open; `group` is the width of a left-to-right group at that rest's right end,
// or below 0 for a row over the whole rest.
void push_row(float height, bool right_to_left, float group) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    ImVec2 origin;
    float width = 0;
    bool nested = false;
    if (!rows().empty()) {
        // A row inside a row takes the rest of its parent, centred in its height.
        const Row& parent = rows().back();
        width = std::max(0.0f, parent.width - parent.used);
        const float x = parent.right_to_left ? parent.origin.x : parent.origin.x + parent.used;
        origin = ImVec2(x, parent.origin.y + (parent.height - height) * 0.5f);
        nested = true;
    } else {
        origin = ImGui::GetCursorScreenPos();
        width = std::max(0.0f, ImGui::GetContentRegionAvail().x);
    }
    Row row;
    row.origin = origin;
    row.width = width;
    row.height = height;
    row.right_to_left = right_to_left;
    row.saved_spacing = spacing;
    row.nested = nested;
    row.area_origin = origin;
    row.area_width = width;
    if (group >= 0) {
        // Wider than the rest, it still ends at the rest's right end, and
        // reaches past its left one as a right-to-left row would.
        row.origin.x += width - group;
        row.width = group;
    }
    rows().push_back(row);
}

}  // namespace

void begin_row(float height, bool right_to_left) { push_row(height, right_to_left, -1); }

void begin_row_at_end(float height, float width) { push_row(height, false, std::max(0.0f, width)); }

void begin_wrapping_row(float height) {
    push_row(height, false, -1);
    rows().back().wraps = true;
}

float row_width(std::span<const float> item_widths) {
    float total = 0;
    for (const float width : item_widths) total += std::max(0.0f, width);
    if (item_widths.size() > 1) total += ImGui::GetStyle().ItemSpacing.x * static_cast<float>(item_widths.size() - 1);
    return total;
}

void end_row() {
    if (rows().empty()) return;
    const Row row = rows().back();
    rows().pop_back();
    if (row.nested) {
        // A nested row that grew makes the row around it grow as far.
        Row& parent = rows().back();
        parent.used = parent.width;
        if (row.tallest > row.height)
            parent.tallest = std::max(parent.tallest, row.origin.y - parent.origin.y + row.wrapped + row.tallest);
        return;
    }
    ImGui::SetCursorScreenPos(row.area_origin);
    ImGui::ItemSize(ImVec2(row.area_width, row.wrapped + std::max(row.height, row.tallest)));
}

void row_space(float points) {
    if (rows().empty()) return;
    rows().back().used += std::max(0.0f, points);
}

RowEndKept::RowEndKept(float points) {
    if (rows().empty() || rows().back().right_to_left) return;
    Row& row = rows().back();
    m_kept = std::clamp(points, 0.0f, row.width);
    row.width -= m_kept;
}

RowEndKept::~RowEndKept() {
    if (!rows().empty() && m_kept > 0) rows().back().width += m_kept;
}

void vertical_space(float points) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + std::max(0.0f, points)));
}

bool row_is_right_to_left() { return !rows().empty() && rows().back().right_to_left; }

bool inside_one_line_row() { return !rows().empty() && !rows().back().wraps; }

float widest_item() {
    if (!rows().empty() && rows().back().wraps) return std::max(0.0f, rows().back().width);
    return available_width();
}

namespace {

// The next line of a wrapping row, below the current line's tallest item as
// far as the column's items lie apart.
void next_line(Row& row) {
    const float down = std::max(row.height, row.tallest) + ImGui::GetStyle().ItemSpacing.y;
    row.origin.y += down;
    row.wrapped += down;
    row.used = 0;
    row.tallest = 0;
}

}  // namespace

void break_row_line() {
    if (rows().empty()) return;
    Row& row = rows().back();
    if (row.wraps && row.used > 0) next_line(row);
}

void place_in_row(ImVec2 size) {
    if (rows().empty()) return;
    Row& row = rows().back();
    if (row.wraps && row.used > 0 && row.used + size.x > row.width) next_line(row);
    float y = row.origin.y + (row.height - size.y) * 0.5f;
    if (size.y > row.height) {
        // Taller than the row (a button whose words took two lines), it starts
        // at the line's top, and the line grows to hold it: what comes below
        // the row goes below it.
        y = row.origin.y;
        row.tallest = std::max(row.tallest, size.y);
    }
    const float x = row.right_to_left ? row.origin.x + row.width - row.used - size.x : row.origin.x + row.used;
    row.used += size.x + ImGui::GetStyle().ItemSpacing.x;
    ImGui::SetCursorScreenPos(ImVec2(x, y));
}

void watch_keyboard_navigation() {
    install_keyboard_frame();
    LateRings& late = context_state<LateRings>();
    call_at_frame_end(late.installed, draw_late_rings, &late);
}

bool has_keyboard_focus(ImGuiID id) {
    const ImGuiContext& g = *GImGui;
    // The toolkit draws no ring for its own widget scrolled out of view.
    if (id == g.LastItemData.ID && !ImGui::IsItemVisible()) return false;
    return id != 0 && g.NavId == id && !g.NavDisableHighlight && g.NavWindow != nullptr &&
           (g.IO.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) != 0;
}

void focus_ring(ImVec2 min, ImVec2 max) {
    watch_keyboard_navigation();
    // The toolkit strokes a rectangle half a point inside its corners, centred on
    // the path: a 2-point stroke on the path 4 points out covers 3 to 5 points
    // outside the control.
    constexpr float kOut = kFocusRingGap + kFocusRingWidth * 0.5f + 0.5f;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImU32 colour = to_packed(effective_palette().accent_text);
    const ImVec2 out_min(min.x - kOut, min.y - kOut);
    const ImVec2 out_max(max.x + kOut, max.y + kOut);
    // A control against the edge of its area (the settings button in the window's
    // corner, a card's button scrolled half out of the list) would lose the ring's
    // sides there to the area's clipping: on those sides the ring moves inwards,
    // whole stroke and its soft edge, so that it still shows all round. Lying
    // over the control then, it is drawn as the frame ends, after the control
    // has painted its fill.
    constexpr float kStroke = kFocusRingWidth;
    const ImVec2 clip_min = draw->GetClipRectMin();
    const ImVec2 clip_max = draw->GetClipRectMax();
    const ImVec2 ring_min(std::max(out_min.x, clip_min.x + kStroke), std::max(out_min.y, clip_min.y + kStroke));
    const ImVec2 ring_max(std::min(out_max.x, clip_max.x - kStroke), std::min(out_max.y, clip_max.y - kStroke));
    if (ring_min.x >= ring_max.x || ring_min.y >= ring_max.y) return;
    if (ring_min.x == out_min.x && ring_min.y == out_min.y && ring_max.x == out_max.x && ring_max.y == out_max.y) {
        stroke_ring(draw, ring_min, ring_max, colour);
        return;
    }
    // A frame that never ended leaves none behind.
    LateRings& late = context_state<LateRings>();
    if (late.frame != ImGui::GetFrameCount()) late.rings.clear();
    late.frame = ImGui::GetFrameCount();
    late.rings.push_back({draw, ring_min, ring_max, clip_min, clip_max, colour});
}

Response interact(ImVec2 min, ImVec2 max, ImGuiID id, Sense sense) {
    watch_keyboard_navigation();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The toolkit picks the control an arrow moves to, and scrolls it into view,
    // by the rectangle it is given for the keyboard: the whole control, also
    // where the area shows part of it or none. Only the part that shows is
    // pointed at and clicked.
    const ImRect whole(min, max);
    ImRect rect = whole;
    rect.ClipWithFull(window->ClipRect);
    Response response{min, max};
    response.id = id;
    if (sense == Sense::Click) note_keyboard_stop(id, min, max);
    // A client's invocation reaches a control scrolled out of sight as well.
    const bool invoked = sense != Sense::Hover && take_access_invocation(id);
    // An item the arrows skip must not be the control an area's keyboard starts
    // on either: the toolkit takes the first item of an area for that unless it
    // is marked as no default.
    const ImGuiItemFlags skipped = ImGuiItemFlags_NoNav | ImGuiItemFlags_NoNavDefaultFocus;
    if (!ImGui::ItemAdd(rect, id, &whole, sense == Sense::Click ? 0 : skipped)) {
        response.clicked = invoked;
        return response;
    }
    if (sense != Sense::Hover) {
        bool hovered = false;
        bool held = false;
        response.clicked = ImGui::ButtonBehavior(rect, id, &hovered, &held);
        // The keyboard resting on a control scrolled wholly out of view would
        // make it hovered, and its tooltip would float where it is not.
        response.hovered = (hovered || held) && rect.GetWidth() > 0 && rect.GetHeight() > 0;
        response.focused = sense == Sense::Click && has_keyboard_focus(id);
        if (response.focused) focus_ring(min, max);
    } else {
        response.hovered = ImGui::ItemHoverable(rect, id);
    }
    if (area_disabled()) {
        response.hovered = false;
        response.clicked = false;
    }
    response.clicked = response.clicked || invoked;
    return response;
}

Response allocate(ImVec2 size, ImGuiID id, Sense sense) {
    size = ImVec2(std::max(0.0f, size.x), std::max(0.0f, size.y));
    place_in_row(size);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::ItemSize(size);
    return interact(min, ImVec2(min.x + size.x, min.y + size.y), id, sense);
}

bool area_disabled() { return (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0; }

void set_link_opener(std::function<void(std::string_view url)> opener) { link_opener() = std::move(opener); }

void open_link(std::string_view url) {
    if (link_opener()) link_opener()(url);
}

void tooltip_on_hover(const Response& response, std::string_view text) {
    if (!text.empty()) note_tooltip(response.min, response.max, text);
    if (!response.hovered || text.empty()) return;
    // The toolkit puts the tooltip of a control the keyboard is on at a point
    // inside the control; it goes beside it instead, so that it covers nothing
    // of what the ring marks.
    if (response.focused && GImGui->NavDisableMouseHover) place_tooltip(response, text);
    ImGui::SetTooltip("%.*s", static_cast<int>(text.size()), text.data());
}

void hand_cursor_on_hover(const Response& response) {
    if (response.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

}  // namespace marovela::ui
