// The keyboard stops: every control the keyboard can take, as the kit's controls
// and the toolkit's own report themselves while a frame is drawn. The stops of
// the last frame drawn, in drawing order, are what the keyboard's steps decide
// by as the next frame starts: which control lies next, which ones show, where
// the keyboard goes when its control went.
//
// A stop belongs to a window part: the top-level window its control is drawn in
// (the top bar, the main area, the status bar, an open sheet or dialog), the
// unit Ctrl+Tab moves the keyboard between. UI thread only, between NewFrame and
// Render for the noting calls; the state is kept per toolkit context.
#pragma once

#include <imgui_internal.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace marovela::ui {

// A control the keyboard can take, as drawn in one frame.
struct KeyboardStop {
    ImGuiWindow* window = nullptr;
    ImGuiID id = 0;
    ImRect rect;  // the whole control, clipped or not
    ImRect clip;  // what its window showed around it
    ImGuiNavLayer layer = ImGuiNavLayer_Main;
    ImGuiID focus_scope = 0;
    ImGuiItemFlags item_flags = 0;  // the toolkit's flags of its own controls (a text field is Inputable)
    bool disabled = false;
    bool destructive = false;
    bool stands_in = true;  // may take the keyboard in place of a control that went
    // Covered as its frame ended (behind a dialog, under a menu, below a
    // backdrop), by the accessibility records' rule (access.hpp): no keyboard
    // stop then, for Tab, the arrows or a landing. Known once the frame ended.
    bool covered = false;
    std::vector<ImGuiID> scope;  // the window's ID stack where the control was drawn

    // Whether the keyboard may take it at all: enabled, not covered, on the main
    // layer, and in a window the keyboard may be in (the toolkit never gives the
    // keyboard to one marked otherwise: a sheet's scrim, the picture viewer's
    // backdrop). Known once its frame ended.
    bool may_take_keyboard() const;

    // What shows of it in the frame being started, once the scroll asked for
    // before its windows are drawn again is applied (view.hpp); zero area when
    // none of it does. As a frame starts, for a stop of the last frame.
    ImRect visible_now() const;
    bool shows() const;
    bool shows_whole() const;
    // In view for the keyboard: shown whole, or, for a control taller than what
    // can show of its window's view (view.hpp), by a line's height at least, or
    // as much as that view holds when it is shorter than a line, and from its
    // top where it fits its window's own view (top_cut); across, one
    // wider than that view counts by showing all of the view's width. A strip at
    // a view's edge is not: the keyboard never rests on one, nor acts on it.
    bool in_view() const;
    // Fits its window's own view, below a table's row of titles, but shows
    // with its top cut, by the windows around or its own: a view the windows
    // around can show it in from its top.
    bool top_cut() const;
    // The window part the control lies in.
    ImGuiWindow* part() const { return window->RootWindow; }
};

// A control the keyboard can take, drawn in this frame in the current window and
// ID scope, over that whole rectangle (clipped or not).
void note_keyboard_stop(ImGuiID id, ImVec2 min, ImVec2 max);
// The toolkit's own control drawn last (a check box, a combo box, a text field)
// as a control the keyboard can take, like those of the kit.
void note_toolkit_stop();
// The control of this frame with that identity reaches further than the part
// the toolkit drew: a check box with its label, drawn beside it as a text of
// its own. The arrows measure it whole, so that Right from the box goes past
// its label, not to a control under the label's end.
void widen_keyboard_stop(ImGuiID id, ImVec2 min, ImVec2 max);
// The control of this frame with that identity acts for good when activated
// (the download's cancel, an uninstall): it never takes the keyboard in another
// control's place.
void mark_destructive(ImGuiID id);
// The control of this frame with that identity is reached by Tab and the arrows
// but never takes the keyboard in another control's place.
void mark_no_stand_in(ImGuiID id);

// The stops of the last frame drawn, in drawing order. Valid until that frame's
// successor ends.
std::span<const KeyboardStop> drawn_stops();
// The stops noted so far in the frame being drawn, in drawing order.
std::span<const KeyboardStop> stops_of_this_frame();
// The stop of the last frame drawn with that identity, or null.
const KeyboardStop* drawn_stop(ImGuiID id);

// The window part that has the keyboard: the open modal dialog's, else the
// window holding it, unless it lay covered, else the front-most part with stops
// not covered in the last frame (a dialog closed by a click leaves the keyboard
// in no window). Null when none.
ImGuiWindow* part_with_keyboard();

// The first (or, with `last`, the last) control in reading order that shows now
// (KeyboardStop::shows), among the stops of the last frame that may take the
// keyboard within `within` (a window part or a scrolled region, with the
// windows inside it); a control shown whole goes before one in view by a line
// (KeyboardStop::in_view), and that before one that shows only in part. With
// `from`, only a control whose middle lies below that height (above it, with
// `last`) counts: where an arrow starts from a view's edge, a strip mostly past
// that edge lies behind where it starts; and one whose ring reaches past its
// view on that side (below it, with `last`) only where no other shows, the
// least far past it first. Null when none shows.
// `behind`, when given, tells whether the one found is such a control whose
// ring reaches past that edge.
const KeyboardStop* stop_in_view(const ImGuiWindow& within, bool last, std::optional<float> from = std::nullopt,
                                 bool* behind = nullptr);

// The nearest control of `within` (a scrolled region, with the windows inside
// it) that is not in view (KeyboardStop::in_view) and reaches past its view
// that way, below it going `down`, else above it, placed as it shows once the
// scroll asked for is drawn; among the stops of the last frame that may take
// the keyboard. Never one in a region inside it whose own view lies the other
// way (a table scrolled away above the main area's view, whose rows its own
// scroll leaves below its view), nor one its own region's view cuts on the
// other side (a table's first row under its titles; with `ring_clear`, also
// one whose ring alone reaches under them). Null when none does.
const KeyboardStop* stop_past_view(const ImGuiWindow& within, bool down, bool ring_clear = false);

// The first (or, with `last`, the last) control of `within` in reading order
// that shows nothing only because its window is scrolled away from it
// sideways: its middle lies level with what shows of its view, below a
// table's row of titles (a table wider than the list, scrolled to a column
// that holds no control). Among the stops of the last frame that may take the
// keyboard; null when none.
const KeyboardStop* stop_hidden_sideways(const ImGuiWindow& within, bool last);

// How a stop takes the keyboard.
enum class KeyboardLanding {
    // With its ring, scrolled whole into view, ring and all: where an arrow, a
    // page key or Ctrl+Tab places the keyboard. After the toolkit read the keys.
    InView,
    // Where it lies, its ring showing as the last control's did: a control
    // standing in for one that went. As the frame ends, for a stop of this frame.
    InPlace,
    // As the toolkit's own Tab lands, as this frame starts: scrolled into view
    // with its ring, and a text field edited at once, its caret where it lay,
    // so that what is typed next goes in. Before the toolkit reads the keys.
    ByTab,
    // Where it lies, out of view, nothing scrolled: a page key's scroll that
    // left no control in view. Its ring shows once it is scrolled into view.
    // After the toolkit read the keys.
    OutOfView,
};

// Puts the keyboard on the stop, as `how` says, and asks for the next frame at
// once so that the ring shows where it went.
void give_keyboard_to(const KeyboardStop& stop, KeyboardLanding how);

// Scrolls the window (and those around it) so that `ring`, a control with its
// focus ring, shows whole, from the next frame on.
void scroll_ring_into_view(ImGuiWindow& window, ImRect ring);

// Whether `control`, just moved to in the window as last drawn, is taller than
// the window's view, its top showing at the top of what shows, the ring above
// it cut (the card around a link Down left): shown from its top as
// it lies. The scroll asked for the window and those around it is then
// dropped, where showing the ring's few points above its top would scroll the
// view back against the arrow.
bool keep_tall_control_in_place(ImGuiWindow& window, const ImRect& control);

// The frame ended: its stops become the last frame's. Called by the keyboard's
// frame entry only.
void end_stops_frame();

}  // namespace marovela::ui
