// Painting and hit areas of the caption buttons.
#include "ui/kit/caption_button.hpp"

#include "ui/i18n/lookup.hpp"
#include "ui/kit/theme.hpp"

#include <imgui_internal.h>

#include <algorithm>

namespace marovela::ui {
namespace {

// Lays out, senses and paints one title bar button, then reports it under its translated name. The
// button has two rectangles: the whole cell, which takes up layout space, carries the hover fill
// and is returned, and a smaller hit area inside it, which alone senses the pointer. The click is
// only handed back in the response; nothing here acts on the window.
std::string_view english_name(CaptionKind kind) {
    switch (kind) {
    case CaptionKind::Minimize: return source_text("Minimize");
    case CaptionKind::Maximize: return source_text("Maximize");
    case CaptionKind::Restore: return source_text("Restore");
    case CaptionKind::Close: return source_text("Close");
    }
    return source_text("Close");
}

}  // namespace

Response caption_button(CaptionKind kind, float bar_height, float width) {
    const Palette& p = effective_palette();
    const ImVec2 size(std::max(0.0f, width), std::max(0.0f, bar_height));
    // Must come before the cursor is read, since it may move the cursor to where this cell
    // belongs.
    place_in_row(size);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + size.x, min.y + size.y);
    ImGui::ItemSize(size);

    const ImVec2 hit_min(min.x, min.y + 5);
    const ImVec2 hit_max(kind == CaptionKind::Close ? max.x - 5 : max.x, max.y);
    // The kind is part of the identity, so Maximize and Restore are two different controls even
    // when one takes the other's place.
    ImGui::PushID(static_cast<int>(kind));
    const ImGuiID id = ImGui::GetID("caption");
    ImGui::PopID();
    Response r = interact(hit_min, hit_max, id, Sense::Click);

    ImDrawList* draw = ImGui::GetWindowDrawList();
    Rgba glyph = p.text_muted;
    if (r.hovered) {
        const bool close = kind == CaptionKind::Close;
        draw->AddRectFilled(min, max, to_packed(close ? opaque(196, 43, 28) : p.hairline));
        glyph = close || p.dark ? opaque(255, 255, 255) : opaque(0, 0, 0);
    }
    const ImU32 colour = to_packed(glyph);
    const float cx = (min.x + max.x) * 0.5f;
    const float cy = (min.y + max.y) * 0.5f;
    // The toolkit strokes rectangles half a point inside their corners, so a
    // 1-point outline lies inside the square.
    switch (kind) {
    case CaptionKind::Minimize: draw->AddLine(ImVec2(cx - 5, cy), ImVec2(cx + 5, cy), colour, 1); break;
    case CaptionKind::Maximize: draw->AddRect(ImVec2(cx - 5, cy - 5), ImVec2(cx + 5, cy + 5), colour, 0, 0, 1); break;
    case CaptionKind::Restore:
        // The front square is drawn whole, and two lines add the top and right edges of the one
        // behind. Around (23, 16) the square spans (18, 13) to (26, 21), and the lines meet at
        // (28, 11).
        draw->AddRect(ImVec2(cx - 5, cy - 3), ImVec2(cx + 3, cy + 5), colour, 0, 0, 1);
        draw->AddLine(ImVec2(cx - 3, cy - 5), ImVec2(cx + 5, cy - 5), colour, 1);
        draw->AddLine(ImVec2(cx + 5, cy - 5), ImVec2(cx + 5, cy + 3), colour, 1);
        break;
    case CaptionKind::Close:
        draw->AddLine(ImVec2(cx - 5, cy - 5), ImVec2(cx + 5, cy + 5), colour, 1);
        draw->AddLine(ImVec2(cx - 5, cy + 5), ImVec2(cx + 5, cy - 5), colour, 1);
        break;
    }
    const std::string_view name = i18n::t(english_name(kind));
    tooltip_on_hover(r, name);
    // Comes before the response is widened: for a 46 x 32 Close cell the report gets the 41 x 27
    // hit area, the caller the full cell.
    report_access(AccessRole::Button, name, r);
    // The whole cell is the widget's rectangle; only the hit area senses.
    r.min = min;
    r.max = max;
    return r;
}

}  // namespace marovela::ui
