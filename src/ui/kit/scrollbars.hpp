// The scroll bars of scrolling panes: the thin style of the launcher's sheets and
// dialogs, and the fading every pane's bars follow: hidden at rest, shown faintly
// while the pointer is in the pane and fully while it is on a bar or drags one.
// A pane is known by the id its BeginChild gets (a window of its own by the
// toolkit's id of its name); its state comes from where the pointer is now and
// from the pane as the toolkit kept it from the last frame, so the bars follow
// the pointer in the frame it moves and ask for no extra frame.
// UI thread only, between NewFrame and Render.
#pragma once

#include "ui/kit/palette.hpp"

#include <imgui.h>

#include <array>
#include <cstdint>

namespace marovela::ui {

// How the pointer stands to a scroll pane.
enum class ScrollPaneState : std::uint8_t {
    Rest,         // elsewhere
    Pointer,      // in the pane (or in a pane inside it)
    Interacting,  // on one of its scroll bars, or dragging one
};

struct ScrollbarOpacity {
    float track = 0;
    float handle = 0;
};

// The track and handle opacity of a state: 0 and 0 at rest, 0.4 and 0.6 with the
// pointer in the pane, 0.7 and 1.0 while interacting.
ScrollbarOpacity scrollbar_opacity(ScrollPaneState state);

// The state of the pane that the current area begins under `pane`; Rest before the
// pane was ever drawn.
ScrollPaneState scroll_pane_state(ImGuiID pane);

// The scroll-bar style a pane had before thin_scrollbars or fade_scrollbars, for
// restore_scrollbars.
struct ScrollbarStyle {
    float size = 0;
    float rounding = 0;
    float grab_min_size = 0;
    std::array<ImVec4, 4> colours{};  // track, handle, hovered, dragged
};

// The current scroll-bar colours faded by the pane's state, for the pane begun
// next under `pane`. Returns the previous style for the caller to put back after
// the pane ends.
ScrollbarStyle fade_scrollbars(ImGuiID pane);

// The width of the thin scroll bars below.
inline constexpr float kThinScrollbarWidth = 10;

// Thin scroll bars for the pane begun next under `pane`: 10 wide, square, the
// track mixed from the base and handle colours (k = 36/255 dark, 26/255 light),
// the handle faded to 0.8 at rest and whole when hovered or dragged, all of it
// faded by the pane's state as fade_scrollbars does. Returns the previous style.
// A pane `shown_at_rest` keeps its bars at rest as faint as with the pointer in
// it: a sheet that scrolls as a whole in a small window zoomed far in shows so
// that more of it lies past the window's edge.
ScrollbarStyle thin_scrollbars(ImGuiID pane, Rgba track_base, bool dark, Rgba handle, bool shown_at_rest = false);
void restore_scrollbars(const ScrollbarStyle& previous);

// A sheet or dialog opens at its top: the pane begun next under `pane`, when it
// didn't show in the last frame, starts scrolled to its top and forgets the
// control that last had the keyboard in it, so that the keyboard lands where it
// did when the pane first opened rather than on a control scrolled out of view.
// Call right before the pane's BeginChild.
void open_pane_at_top(ImGuiID pane);

// The track colour: each premultiplied channel base x (255 - k) / 255 + handle x k / 255.
Rgba mix_track_colour(Rgba base, Rgba handle, unsigned k);

}  // namespace marovela::ui
