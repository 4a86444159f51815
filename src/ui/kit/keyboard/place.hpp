// The keyboard keeps its place when the control that holds it goes: Pause becomes
// Resume, Install becomes the download's row and then Open, a banner is dismissed
// by its ✕, an app is hidden. The toolkit would keep the keyboard on a control
// that is no longer drawn: no ring shows, Space and Enter do nothing, and the next
// arrow moves from where the control was. Here the keyboard moves, as the frame
// ends, to the control now in the same place, else to the nearest one in the same
// card, banner, row or toolbar (the controls drawn in the same ID scope), else to
// the control that came next in the area (or the one before, at its end). A
// control whose action can't be undone (cancelling a download, uninstalling)
// never takes the keyboard this way; when the keyboard had to move elsewhere, a
// control that appears later in the place it left takes it back (the download's
// row gives way to the checksum's bar and then to Open).
//
// The kit's controls report themselves as they are drawn (`interact`, and
// note_toolkit_stop for the toolkit's own); the frame function calls
// keep_keyboard_place once the frame is drawn. UI thread only, between NewFrame
// and Render; the state is kept per toolkit context.
#pragma once

#include <imgui_internal.h>

#include <cstddef>
#include <optional>

namespace marovela::ui {

// A control the keyboard can take, drawn in this frame in the current window and
// ID scope, over that whole rectangle (clipped or not).
void note_keyboard_stop(ImGuiID id, ImVec2 min, ImVec2 max);
// The control of this frame with that identity acts for good when activated
// (the download's cancel, an uninstall): it never takes the keyboard in another
// control's place.
void mark_destructive(ImGuiID id);
// The control of this frame with that identity is reached by Tab and the arrows
// but never takes the keyboard in another control's place.
void mark_no_stand_in(ImGuiID id);
// The toolkit's own control drawn last (a check box, a combo box, a text field)
// as a control the keyboard can take, like those of the kit.
void note_toolkit_stop();
// Moves the keyboard off a control that was not drawn in this frame, as above,
// and asks for the next frame at once so that the ring shows where it went.
void keep_keyboard_place();

// While it lives, the controls drawn in the current window make a region laid out
// in columns, each column drawn whole before the next: Up and Down follow their
// drawing order, down one column and on from its last control to the first of the
// next (Up the reverse), where the toolkit would cross to whichever control of
// another column lies nearer and pass some by. An arrow arriving from outside
// lands on the region's first control going down and its last going up; leaving
// the region from its ends is the toolkit's. Left and Right go to the nearest
// control on that side within the region (the one beside it in its row, else the
// one across in the next column level with it), and are the toolkit's where the
// region has none there.
class KeyboardColumns {
public:
    KeyboardColumns();
    ~KeyboardColumns();
    KeyboardColumns(const KeyboardColumns&) = delete;
    KeyboardColumns& operator=(const KeyboardColumns&) = delete;

private:
    ImGuiWindow* m_window;
    std::size_t m_first;
};

// Where an Up or Down arrow goes in a column region of the last frame.
struct ColumnMove {
    ImGuiNavItemData result;
    bool against_arrow = false;  // on to another column's top (or bottom, going up)
};
// The move for the arrow pressed (`down` or up) from the control that holds the
// keyboard, given the toolkit's choice (0 for none); nothing when the toolkit's
// choice stands. Called as a frame starts, before the toolkit applies the move.
std::optional<ColumnMove> column_move(bool down, ImGuiID chosen);
// The move for Left (`left`) or Right from the control that holds the keyboard in
// a column region of the last frame; nothing when the toolkit's choice stands.
std::optional<ColumnMove> column_side_move(bool left);

}  // namespace marovela::ui
