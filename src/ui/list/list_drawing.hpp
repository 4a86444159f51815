// Drawing pieces that the app card and the range cell share: an area of the
// current window laid out from a given corner and width without a child window (so
// that one hover or click area can lie under the controls drawn on it), wrapped
// text at any size, the hover animation and colour blends. UI thread, between NewFrame and Render.
#pragma once

#include "ui/kit/widget_core.hpp"

#include <imgui.h>

#include <string_view>

struct ImGuiWindow;

namespace marovela::ui {

// For its lifetime, items of the current window are laid out top-down from `min`
// within `width`, and painting is clipped to `clip` (within the current clip). The
// window's cursor, indent, extents and clip come back afterwards, so the area
// takes no room of its own: its caller has reserved it.
class ListArea {
public:
    ListArea(ImVec2 min, float width, ImVec2 clip_min, ImVec2 clip_max);
    ~ListArea();
    ListArea(const ListArea&) = delete;
    ListArea& operator=(const ListArea&) = delete;

private:
    ImGuiWindow* m_window;
    ImVec2 m_cursor;
    ImVec2 m_cursor_max;
    ImVec2 m_prev_line;
    float m_indent;
    float m_content_max_x;
    float m_work_max_x;
    float m_prev_line_size_y;
    float m_curr_line_size_y;
};

// The text in a font role and size, wrapped at `width`; with `max_lines` above 0 the
// last line kept ends in "…" when the text is longer. Allocates the text's height.
Response wrapped_text(std::string_view text, FontFamily family, float size, Rgba colour, float width,
                      int max_lines = 0);

// The text in a font role and size, wrapped at the right edge of the current area.
void wrapped_paragraph(std::string_view text, Rgba colour, FontFamily family, float size);

// The value of an animated flag under `id` in the current window: it moves linearly
// towards 1 while `on` and towards 0 otherwise, taking `seconds` for the whole way;
// 0 seconds jumps. A flag seen for the first time starts where it points. While
// the value moves, it asks for the next frame at once.
float animate_flag(ImGuiID id, bool on, float seconds);

// Each stored channel a·(1 − t) + b·t, plus 0.5, clamped to 0..255 and truncated.
Rgba blend(Rgba a, Rgba b, float t);

}  // namespace marovela::ui
