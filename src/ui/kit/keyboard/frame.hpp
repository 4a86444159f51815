// The keyboard's frame entry: the one owner of the toolkit's navigation.
//
// The keyboard's behaviour is built over the toolkit's own navigation, which it
// steers by writing the toolkit's internal navigation state: the move an arrow
// found, the first control a window looks for, the Ctrl+Tab switch's clock, the
// activation of Space and Enter, the Alt key's layer toggle. Only the files of
// this folder write that state, and only through the steps that frame.cpp runs
// at four points of every frame, in the order written down there; a view only
// says what it wants through requests.hpp. The pieces:
//
//   stops       every control the keyboard can take, drawn in this frame and the last
//   view        what shows of them now, once the scroll asked for is drawn
//   arrows      Up, Down, Left, Right; the settings' columns; reading by line
//   reading     the scrolled regions: page keys, scrolling the keyboard into view
//   place       where the keyboard goes when its control is no longer drawn
//   part_switch Ctrl+Tab between the window parts
//   requests    what the views ask: a window to take the keyboard, a part's landing
//
// Three different things are easily called an "area": the accessibility area a
// control is reported in (AccessArea, widget_core.hpp), a reading region (a
// scrolled child window whose text the keyboard reads) and a window part (a
// top-level window Ctrl+Tab moves the keyboard to). This folder speaks of the
// last two by those names.
//
// UI thread only; everything is kept per toolkit context.
#pragma once

namespace marovela::ui {

// Hooks the keyboard's steps into the current toolkit context. Idempotent; the
// kit's controls call it as they are drawn (widget_core.hpp), so a frame with
// one has them, and the window loop calls it before it feeds the toolkit its
// first input. The files of this folder never call it: they lie below it.
void install_keyboard_frame();

}  // namespace marovela::ui
