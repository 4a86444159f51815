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
    ImRect rect;     // the whole control, clipped or not
    ImRect visible;  // the part of it that shows; empty (zero area) when none does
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

    bool shows() const { return visible.GetWidth() > 0 && visible.GetHeight() > 0; }
    bool shows_whole() const;
    // The window part the control lies in.
    ImGuiWindow* part() const { return window->RootWindow; }
};

// A control the keyboard can take, drawn in this frame in the current window and
// ID scope, over that whole rectangle (clipped or not).
void note_keyboard_stop(ImGuiID id, ImVec2 min, ImVec2 max);
// The toolkit's own control drawn last (a check box, a combo box, a text field)
// as a control the keyboard can take, like those of the kit.
void note_toolkit_stop();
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

// The first (or, with `last`, the last) control in reading order that shows in
// the last frame drawn, among the enabled stops not covered of the main layer within
// `within` (a window part or a scrolled region, with the windows inside it); a
// control that shows whole goes before one that shows in part. Null when none
// shows.
const KeyboardStop* stop_in_view(const ImGuiWindow& within, bool last);

// The first control in view of the part that has the keyboard: where the
// keyboard goes when that part has it but no control of it is marked.
const KeyboardStop* first_stop_in_view_of_part();

// Puts the keyboard on the stop, with its ring, and scrolls the stop whole into
// view, ring and all. Asks for the next frame at once.
void give_keyboard_to(const KeyboardStop& stop);

// Scrolls the window (and those around it) so that `ring`, a control with its
// focus ring, shows whole, from the next frame on.
void scroll_ring_into_view(ImGuiWindow& window, const ImRect& ring);

// The frame ended: its stops become the last frame's. Called by the keyboard's
// frame entry only.
void end_stops_frame();

}  // namespace marovela::ui
