// Painting and interaction of the kit's buttons and links.
#include "ui/kit/buttons.hpp"

#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/theme.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace marovela::ui {
namespace {

ImVec2 centre(const Response& r) { return {(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f}; }

// An outline of the given width drawn inside the rectangle's edge. The toolkit
// already strokes rectangles half a point inside their corners.
void outline_inside(ImDrawList* draw, ImVec2 min, ImVec2 max, Rgba colour, float width, float rounding) {
    const float inset = width * 0.5f - 0.5f;
    draw->AddRect(ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset), to_packed(colour),
                  std::max(0.0f, rounding - width * 0.5f), ImDrawFlags_RoundCornersAll, width);
}

void chevron(ImDrawList* draw, ImVec2 c, float d, float half_height, Rgba colour) {
    const ImVec2 points[] = {{c.x - d, c.y - half_height}, {c.x + d, c.y}, {c.x - d, c.y + half_height}};
    draw->AddPolyline(points, 3, to_packed(colour), ImDrawFlags_None, 1.75f);
}

// The tooltip, the pointing hand and the accessibility record every button shares.
Response finish(const Response& r, AccessRole role, std::string_view label, std::string_view tooltip) {
    tooltip_on_hover(r, tooltip);
    hand_cursor_on_hover(r);
    report_access(role, label, r);
    return r;
}

struct ButtonLook {
    Rgba fill;
    std::optional<Rgba> outline;
    Rgba label;
};

ButtonLook look_of(ButtonStyle style, bool hovered, const Palette& p) {
    const Rgba white = opaque(255, 255, 255);
    switch (style) {
    case ButtonStyle::Primary:
        return {hovered ? fade(p.accent, 0.88f) : p.accent, std::nullopt, p.on_accent};
    case ButtonStyle::Secondary:
        if (hovered) return {p.inverse_fill, std::nullopt, p.inverse_text};
        return {p.window_fill, p.border, p.text};
    case ButtonStyle::Danger:
        return {hovered ? fade(p.danger, 0.8f) : p.danger, std::nullopt, white};
    }
    return {p.danger, std::nullopt, white};
}

constexpr float kButtonTextSize = 14;

Galley button_label(std::string_view label) { return text_galley(FontFamily::Semibold, kButtonTextSize, label, 0); }

// The button's padding beside its label, both sides together.
constexpr float kButtonLabelRoom = 32;

float button_width(const Galley& label, float min_width) {
    const float minimum = std::isnan(min_width) ? 0.0f : min_width;
    return std::max(label.size.x + kButtonLabelRoom, minimum);
}

}  // namespace

float text_width(std::string_view label, float min_width) { return button_width(button_label(label), min_width); }

Response styled_button(std::string_view label, ButtonStyle style, float min_width, std::string_view identity,
                       float max_width) {
    const Palette& p = effective_palette();
    if (static_cast<std::uint8_t>(style) > 2) style = ButtonStyle::Danger;
    const Galley galley = button_label(label);
    float width = button_width(galley, min_width);
    // The style's interactive row height (body text plus the frame padding), not
    // the height of whatever font the caller has pushed.
    float height = std::max(ImGui::GetStyle().FramePadding.y * 2 + text_style_font(TextStyle::Body).size, kRowHeight);
    std::vector<Galley> lines{galley};
    bool cut = false;
    // Never wider than the room it has: in a row that keeps to one line, its
    // label stays on its line cut with "…"; elsewhere it goes on over further
    // lines as for a narrower `max_width`.
    const float room = widest_item();
    if (width > room + 0.5f && room < max_width && inside_one_line_row()) {
        width = std::max(kRowHeight, room);
        Galley line = galley;
        if (text_records_kept()) line.source = std::string(label);
        lines = {clip_galley(line, width - kButtonLabelRoom, cut)};
    } else if (width > room + 0.5f) {
        max_width = std::min(max_width, room);
    }
    if (width > max_width) {
        // Its words go on further lines, and the button grows taller by them;
        // only a word longer than a line is cut.
        width = std::max(kRowHeight, max_width);
        lines = wrapped_lines(FontFamily::Semibold, kButtonTextSize, label, 0, width - kButtonLabelRoom);
        cut = lines_cut(lines, label);
        height += static_cast<float>(std::max<std::size_t>(lines.size(), 1) - 1) * galley.size.y;
    }
    const ImGuiID id = identity.empty() ? widget_id(label) : widget_id("button", identity);
    const Response r = allocate(ImVec2(width, height), id, Sense::Click);
    if (style == ButtonStyle::Danger) mark_destructive(id);
    const bool disabled = area_disabled();
    ButtonLook look = look_of(style, r.hovered && !disabled, p);
    if (disabled) {
        look.fill = fade(look.fill, 0.5f);
        if (look.outline) look.outline = fade(*look.outline, 0.5f);
        look.label = fade(look.label, 0.5f);
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(r.min, r.max, to_packed(look.fill), 10);
    if (look.outline) outline_inside(draw, r.min, r.max, *look.outline, 1, 10);
    const ImVec2 c = centre(r);
    float y = c.y - galley.size.y * static_cast<float>(lines.size()) * 0.5f;
    for (const Galley& line : lines) {
        paint_galley(draw, line, ImVec2(c.x - line.size.x * 0.5f, y), look.label);
        y += line.size.y;
    }
    return finish(r, AccessRole::Button, label, cut ? label : std::string_view());
}

Response small_button(bool cancel, std::string_view tooltip) {
    const Palette& p = effective_palette();
    const ImGuiID id = widget_id(tooltip);
    const Response r = allocate(ImVec2(kRowHeight, kRowHeight), id, Sense::Click);
    // The cross cancels or dismisses: it never takes the keyboard in another's place.
    if (cancel) mark_destructive(id);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    Rgba glyph = p.text_muted;
    if (r.hovered) {
        draw->AddRectFilled(r.min, r.max, to_packed(p.inverse_fill));
        glyph = p.inverse_text;
    } else {
        outline_inside(draw, r.min, r.max, p.hairline, 1, 0);
    }
    const ImVec2 c = centre(r);
    if (cancel) {
        draw->AddLine(ImVec2(c.x - 4.5f, c.y - 4.5f), ImVec2(c.x + 4.5f, c.y + 4.5f), to_packed(glyph), 1.5f);
        draw->AddLine(ImVec2(c.x - 4.5f, c.y + 4.5f), ImVec2(c.x + 4.5f, c.y - 4.5f), to_packed(glyph), 1.5f);
    } else {
        for (const float x : {c.x - 3, c.x + 3}) {
            draw->AddRectFilled(ImVec2(x - 1.25f, c.y - 5), ImVec2(x + 1.25f, c.y + 5), to_packed(glyph));
        }
    }
    return finish(r, AccessRole::Button, tooltip, tooltip);
}

Response app_nav_button(bool previous, std::string_view tooltip, const Palette& p) {
    const Response r = allocate(ImVec2(kRowHeight, kRowHeight), widget_id(tooltip), Sense::Click);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (r.hovered) draw->AddRectFilled(r.min, r.max, to_packed(p.inverse_fill));
    outline_inside(draw, r.min, r.max, p.hairline, 1, 0);
    chevron(draw, centre(r), previous ? -3.0f : 3.0f, 5.5f, r.hovered ? p.inverse_text : p.text_muted);
    return finish(r, AccessRole::Button, tooltip, tooltip);
}

Response picture_nav_button(ImVec2 min, ImVec2 max, std::string_view salt, bool previous, std::string_view tooltip,
                            const Palette& p) {
    const Response r = interact(min, max, widget_id(salt), Sense::Click);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(r.min, r.max, to_packed(r.hovered ? p.inverse_fill : fade(p.window_fill, 0.92f)));
    outline_inside(draw, r.min, r.max, p.border, 1, 0);
    chevron(draw, centre(r), previous ? -3.5f : 3.5f, 6, r.hovered ? p.inverse_text : p.text);
    return finish(r, AccessRole::Button, tooltip, tooltip);
}

namespace {

Galley link_galley(const std::string& label) { return text_galley(FontFamily::Monospace, 11, label, 1.65f); }

}  // namespace

float text_link_width(std::string_view text) { return link_galley(std::string(text) + " ↗").size.x; }

Response text_link(std::string_view text, std::string_view url) {
    const Palette& p = effective_palette();
    const std::string label = std::string(text) + " ↗";
    // Wider than its room, the link keeps to it, cut with "…"; its tooltip then
    // tells its whole words before its address.
    bool cut = false;
    Galley galley = link_galley(label);
    if (text_records_kept()) galley.source = label;
    galley = clip_galley(galley, std::min(galley.size.x, widest_item()), cut);
    const Response r = allocate(galley.size, widget_id(label), Sense::Click);
    paint_galley(ImGui::GetWindowDrawList(), galley, ImVec2(r.min.x, (r.min.y + r.max.y - galley.size.y) * 0.5f),
                 r.hovered ? p.text_strong : p.text_muted);
    if (r.clicked) open_link(url);
    return finish(r, AccessRole::Link, label, cut ? label + "\n" + std::string(url) : std::string(url));
}

}  // namespace marovela::ui
