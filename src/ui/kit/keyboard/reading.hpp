// How the keyboard reads the scrolled regions of a window part (the app list, a
// sheet's body, the release notes): PageUp, PageDown, Home and End scroll the
// reading region by a page and to its ends and then keep the keyboard on a
// control in view (KeyboardStop::in_view: shown whole, never a strip at the
// view's edge), a page key with the region at its end going on to the window
// part's first or last control, a list that ends without controls shown to
// its end with the keyboard resting on its last control out of view; the
// control taking the keyboard is scrolled into view together with its focus
// ring; and Space or Enter on a control scrolled wholly out of view does
// nothing, on a strip only scrolls it in. The toolkit's own handling of these
// keys would move the keyboard instead: onto a control far out of view, or only between a
// dialog's buttons. How the arrows read a region is the arrows' (arrows.hpp).
//
// The keyboard's frame entry (frame.hpp) calls the steps; the helpers serve the
// arrows too. UI thread only.
#pragma once

struct ImGuiContext;
struct ImGuiWindow;

namespace marovela::ui {

// The current window (a scrolled child) holds text to be read, such as release
// notes or an app's description: there an arrow whose next control lies beyond
// more text than the view shows scrolls by a line towards it. Everywhere else
// an arrow always moves the keyboard to the next control. Call after its Begin,
// in every frame it is drawn.
void read_as_text();
// Whether the region was marked so in the frame drawn last.
bool is_read_as_text(const ImGuiContext& g, const ImGuiWindow& region);

// The nearest region that can scroll around the window (the window itself or a
// child window around it), or null; a menu has none.
ImGuiWindow* region_around(ImGuiWindow* window);

// The reading region for a control in `nav`: the one around it (where the
// regions around that one show nothing of it, the nearest of them that shows),
// or, when the control lies outside any (a dialog's footer, the list's
// toolbar), the largest region that can scroll in the same window part, drawn
// in frame `frame`.
ImGuiWindow* reading_region(ImGuiContext& g, ImGuiWindow* nav, int frame);

// The largest region that can scroll inside `around` (not `around` itself),
// drawn in frame `frame`, or null: the list inside the scrolled main area.
ImGuiWindow* region_inside(ImGuiContext& g, ImGuiWindow& around, int frame);

// Whether the region is scrolled to its end that way (its bottom for `down`).
bool at_its_end(const ImGuiWindow& region, bool down);

// One line of the region's text: what an arrow scrolls by.
float reading_line(ImGuiContext& g, ImGuiWindow& region);

// Scrolls the region by a line that way, as an arrow reads it, from the frame
// being drawn on. In a region of text the step stops short where a text or
// control that fits in the view, cut at the edge it scrolls towards or lying
// past it by less than a line, then shows whole: reading line by line shows
// each of them whole at some step. Page keys keep to the same rule by pages.
void read_by_line(ImGuiContext& g, ImGuiWindow& region, bool down);

// Scrolls the region to that offset, within its range, from the frame being
// drawn on.
void scroll_region_to(ImGuiWindow& region, float y);

// After the toolkit handled the keys: a control the keyboard just moved to is
// scrolled into view with its ring; an activation of a control not in view is
// dropped (a strip is scrolled into view instead); PageUp, PageDown, Home and
// End scroll the reading region and ask for the keyboard to be placed once the
// scroll is drawn.
void read_after_keys(ImGuiContext& g);

// As the frame after such a scroll starts: Home and End, and a page key that
// found the region at its end, put the keyboard on the first or last control
// in view of the window part; PageUp and PageDown on the first or last control
// in view of the region, when the control that held it is no longer in view.
// A region of controls scrolled to where none of them is in view goes on to
// the next one that way; where none lies that way and End or PageDown left
// none of them showing (a list that ends in cells without a control), the
// region stays at its end and the keyboard rests, out of view, on its last
// control. In a region of text the keyboard stays where it is when no such
// control shows.
void place_after_page_keys(ImGuiContext& g);

}  // namespace marovela::ui
