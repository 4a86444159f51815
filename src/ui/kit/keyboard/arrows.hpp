// The arrows move the keyboard from control to control. Up and Down take the
// next control that way whenever it, and what lies between it and the control
// that holds the keyboard, fit in the view of the region being read; the region
// then scrolls so that the control shows whole with its ring. Only where the
// text between two controls is taller than the view (long release notes, a long
// description) does an arrow scroll the region by a line towards the next one.
// Left and Right are the toolkit's, but for the columns below, and never onto a
// control that encloses the one with the keyboard (a card around its buttons):
// they take the control beside it in its row whenever there is one, before
// any control inside it (a card's own buttons), also from a control shown as
// a strip, or not at all; or stay.
//
// The keyboard always has a place: when the control that holds it shows
// nothing (scrolled away by the wheel, the scroll bar, a page key, a resize or
// a zoom), the next arrow starts from the first control in view of its region
// (Down, Right) or the last (Up, Left); where none of the region's shows, Up
// and Down start from the edge of the region's view they leave from: the
// region's next control past it that way, else the window part's first
// control showing that way, else the keyboard stays. When the window part
// with the keyboard has no control marked (after a language switch, a click on
// the title area, a dialog closed by a click, at start), the first Up or Down
// puts the ring on the part's first control in view. "In view" is where a control is drawn in the frame the
// arrow acts in (view.hpp), so that a held arrow's repeats go on from the
// control the last one moved to.
//
// The keyboard's frame entry (frame.hpp) calls the steps; the settings sheet
// marks its columns. UI thread only.
#pragma once

#include <imgui_internal.h>

#include <cstddef>

namespace marovela::ui {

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

// The region an Up (`down` false) or Down from the keyboard's control reads:
// the reading region around it, or, where that is at its end that way, the
// region inside it that lies that way from the control and can scroll on (the
// list below the toolbar in a main area scrolled to its end). Null where the
// keyboard has no reading region.
ImGuiWindow* arrow_region(ImGuiContext& g, bool down);

// Before the toolkit applies the move an arrow asked for in the last frame: the
// columns' order, and the choice between moving and scrolling by a line.
void arrows_before_keys(ImGuiContext& g);

// After the toolkit read the keys: an arrow pressed while the keyboard's control
// shows nothing, or while its part has no control marked, lands in view at once.
void arrows_after_keys(ImGuiContext& g);

// An arrow pressed as a sheet, dialog or menu closes (with the Escape that
// closes it) acts as it would once closed: from the control the keyboard goes
// back to, exactly as an arrow pressed in the next frame. Three points of the
// frame: press_carried_arrow as it starts, before the toolkit reads the keys
// (before every other step); note_arrow_read once it read them (before every
// other step); carry_arrow_past_a_close as it ends, after every step that
// moves the keyboard.
void press_carried_arrow(ImGuiContext& g);
void note_arrow_read(ImGuiContext& g);
void carry_arrow_past_a_close(ImGuiContext& g);

// As the frame ends: an arrow that finds nothing in a dialog leaves the
// keyboard where it is, instead of wrapping round to the other end.
void keep_arrows_inside_dialog(ImGuiContext& g);

// The frame ended: its column regions become the last frame's. Called by the
// keyboard's frame entry only.
void end_columns_frame();

}  // namespace marovela::ui
