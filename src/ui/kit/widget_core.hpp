// What every custom widget of the kit is built on: laid-out texts with letter
// spacing and clipping, space allocation (also in horizontal rows that run left to
// right or right to left), interaction responses, accessibility records and the
// opening of web links. UI thread only, between NewFrame and Render.
#pragma once

#include "ui/kit/fonts.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/text_records.hpp"

#include <imgui.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marovela::ui {

// The toolkit's answer for one widget in this frame.
struct Response {
    ImVec2 min;
    ImVec2 max;
    bool hovered = false;
    bool clicked = false;
    bool focused = false;  // keyboard focus
    ImGuiID id = 0;        // the toolkit's identity of the widget; 0 for a plain drawing
    ImVec2 size() const { return {max.x - min.x, max.y - min.y}; }
};

// A text laid out on one line in one font, size and letter spacing.
struct Galley {
    ImFont* font = nullptr;
    float font_size = 0;
    float spacing = 0;  // added after every character
    std::string text;
    ImVec2 size;
    // Kept for the layout tests' records only (text_records.hpp): the whole
    // text this galley is a line or a shortening of, and how it was fitted.
    std::string source;
    TextFit fit = TextFit::Whole;
};

Galley text_galley(FontFamily family, float size, std::string_view text, float letter_spacing);
// The width of the text's widest piece between the places a line may break at
// (line_breaks.hpp): the least width the text can wrap into without cutting a
// word.
float widest_word(FontFamily family, float size, std::string_view text, float letter_spacing);
// The galley cut to fit the width, breaking anywhere and ending in "…"; `cut`
// tells whether anything was dropped. A width below 0 counts as 0.
Galley clip_galley(const Galley& galley, float max_width, bool& cut);
void paint_galley(ImDrawList* draw, const Galley& galley, ImVec2 top_left, Rgba colour);

// Click widgets also take keyboard focus (the arrows reach them, Space and Enter
// activate them, and the kit draws the focus ring around them); PointerClick is
// for a second click area of a control that already has its own stop, such as
// a check box's label.
enum class Sense : std::uint8_t { Hover, Click, PointerClick };

// The identity of a widget from its text, in the current ID scope; `kind` keeps
// widgets of different kinds with the same text apart.
ImGuiID widget_id(std::string_view text);
ImGuiID widget_id(std::string_view kind, std::string_view text);

// Allocates exactly `size` at the layout cursor (or the current row's next slot)
// and senses it under `id`.
Response allocate(ImVec2 size, ImGuiID id, Sense sense);
// Senses a given rectangle (clipped to the visible area) without moving the layout.
// A Click widget with keyboard focus gets the focus ring.
Response interact(ImVec2 min, ImVec2 max, ImGuiID id, Sense sense);

// The keyboard focus ring around a focused control: 2 points in `accent_text`,
// lying outside the control grown by 3 on every side. Drawn into the current
// window; `interact` calls it, widgets built on the toolkit's own button
// behaviour call it themselves.
inline constexpr float kFocusRingGap = 3;
inline constexpr float kFocusRingWidth = 2;
void focus_ring(ImVec2 min, ImVec2 max);
// Whether the item with that identity has visible keyboard focus.
bool has_keyboard_focus(ImGuiID id);

// True when the toolkit closed a menu or drop-down while starting this frame (on
// Escape, with keyboard navigation on): that Escape belongs to the menu, and
// whatever lies under it must not take it as well. False before the kit has seen
// its first frame in a context.
bool popup_closed_by_key_this_frame();
// Makes Enter activate the focused control as Space does (the toolkit lets Enter
// only start editing a text field) and starts watching for the key that closes a
// menu. Idempotent; `interact` calls it, so any frame with a kit widget does.
void watch_keyboard_navigation();

// The width left in the current area (or row), never below 0.
float available_width();

// A horizontal row of the full available width and the given height whose items
// are centred vertically; right-to-left rows place their first item rightmost. A
// row begun inside a row fills the rest of it. An item taller than the row (a
// button whose words took two lines) starts at the row's top, and the row grows
// to hold it, so that what follows the row goes below it.
void begin_row(float height, bool right_to_left);
// A left-to-right row `width` wide at the right end of the area (or of the
// current row's rest): a group that hugs the right edge yet is drawn, and so
// reached by Tab and read out, in reading order, left to right. Its width is
// what its items take (row_width); wider than the rest, it reaches past the
// rest's left end, as a right-to-left row would.
void begin_row_at_end(float height, float width);
// A left-to-right row that wraps: an item that no longer fits beside the ones
// before it starts a line of its own below them, and the row takes the height
// of all its lines. An item taller than the row starts at its line's top, and
// makes that line as tall as itself.
void begin_wrapping_row(float height);
// In a wrapping row, starts its next line below the current one, as an item
// that no longer fits would; what follows (a group at the end of the row too)
// goes on that line. Does nothing on a line still empty or in another row.
void break_row_line();
// Ends any of the rows above.
void end_row();
// The width a row's items of these widths take side by side, with the item
// spacing between them.
float row_width(std::span<const float> item_widths);
// Extra space of that many points between two items of the current row, in
// addition to the item spacing.
void row_space(float points);
// For its lifetime, the current left-to-right row keeps `points` at its end
// for the items that follow: those drawn meanwhile see it that much narrower
// (a button cuts its label to the rest), so that the ones after still fit.
class RowEndKept {
public:
    explicit RowEndKept(float points);
    ~RowEndKept();
    RowEndKept(const RowEndKept&) = delete;
    RowEndKept& operator=(const RowEndKept&) = delete;

private:
    float m_kept = 0;
};
// Extra vertical space in a column, in addition to the item spacing.
void vertical_space(float points);
// True inside a right-to-left row.
bool row_is_right_to_left();
// True inside a row that keeps to one line (any but a wrapping row's): an item
// there can't be taller than the row.
bool inside_one_line_row();
// The widest an item may be where it goes next: the rest of the area or of a
// one-line row; in a wrapping row, a whole line, since an item too wide for
// the rest of its line starts the next.
float widest_item();
// Places the layout cursor for a toolkit widget of that size in the current row.
void place_in_row(ImVec2 size);

// True while the current area is disabled.
bool area_disabled();

enum class AccessRole : std::uint8_t {
    Label, Link, Button, ProgressIndicator, Image, CheckBox, ComboBox, TextField, Selectable };
// The part of the window a record was made in: the window's three fixed areas,
// or what opens over them. See ui/kit/access.hpp for how a record finds it.
enum class AccessArea : std::uint8_t { TopBar, Main, StatusBar, Dialog, Sheet, Menu };
struct AccessRecord {
    AccessRole role;
    std::string label;
    ImVec2 min;
    ImVec2 max;
    std::optional<bool> selected;  // check boxes and selectable items: checked or selected
    bool focused = false;          // has visible keyboard focus
    // The control's identity, the same from frame to frame and never twice in
    // one frame: the toolkit's own for a widget, one from its place in its ID
    // scope for a text drawn without a widget.
    ImGuiID id = 0;
    bool enabled = true;
    bool focusable = false;            // the keyboard can reach it
    std::optional<std::string> value;  // text fields: their text; drop-downs: the current choice
    std::optional<bool> expanded;      // drop-downs: whether their list is open
    std::optional<float> progress;     // progress with a known share: 0 to 1
    AccessArea area = AccessArea::Main;
    ImGuiID area_window = 0;  // the toolkit's identity of the area's window
    // What the area's window covers of the drawing area, and whether the area
    // lies over a backdrop that stops every click behind it (a dialog, the
    // details sheet, the picture lightbox).
    ImVec2 area_min;
    ImVec2 area_max;
    bool area_covers_window = false;
    // The part of the control that is seen: clipped by its area's view and the
    // drawing area; both corners 0 when none of it shows.
    ImVec2 visible_min;
    ImVec2 visible_max;
    // Something drawn over the control stops a click on it: an open dialog, the
    // details sheet, the picture lightbox or an open menu. Known once the frame
    // has ended.
    bool covered = false;
    // A text drawn as the label of a control beside it that carries the same
    // words: clients meet the words once, as that control's name.
    bool names_control = false;
    // The toolkit window it was drawn into (a scrolled pane's own, not its
    // area's root) and the clip in force there.
    ImGuiID window = 0;
    ImVec2 clip_min;
    ImVec2 clip_max;
};
// Widgets report their role and label here; the records of the current frame,
// kept per toolkit context.
void report_access(AccessRole role, std::string_view label, const Response& response,
                   std::optional<bool> selected = std::nullopt);
std::span<const AccessRecord> access_records();

// Who opens a web address in the system's browser (set by the window shell).
void set_link_opener(std::function<void(std::string_view url)> opener);
void open_link(std::string_view url);

// Shows a tooltip while the response is hovered.
void tooltip_on_hover(const Response& response, std::string_view text);
// Asks for the pointing-hand cursor while hovered.
void hand_cursor_on_hover(const Response& response);

}  // namespace marovela::ui
