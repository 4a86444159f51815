// Reading scrolled regions by keyboard.
#include "ui/kit/keyboard/reading.hpp"

#include "ui/kit/context_state.hpp"
#include "ui/kit/keyboard/nav_state.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/keyboard/view.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace marovela::ui {
namespace {

bool can_scroll(const ImGuiWindow& window) { return window.ScrollMax.y > 0; }

// Where the keyboard goes once a page key's scroll has been drawn.
struct PageLanding {
    int frame = 0;           // the frame that scrolled
    ImGuiID region = 0;      // the reading region scrolled
    bool last = false;       // the last control in view rather than the first
    bool whole_part = false; // Home and End: of the window part, whatever held the keyboard
    bool to_end = false;     // End: the regions go to their ends
    int watching = 0;        // after End landed: frames left to watch the regions grow
    int waited = 0;          // frames waited for the region to draw what its scroll shows
    ImGuiID landed = 0;      // where End left the keyboard
    ImGuiID first_region = 0; // the region scrolled first, where the landing went on to the one around it
    // After End landed: the range of each region around that made room for
    // its control, by window; it is taken on to its end only where it grew
    // past that range since.
    std::vector<std::pair<ImGuiID, float>> ranges;
    int landed_again = 0;     // landings anew on a control a region growing inside left cut
    // Where each region of the window part stood as the key was pressed.
    std::vector<std::pair<ImGuiID, float>> started;
};

// How many frames after End landed its regions are watched for growing past
// their ends.
constexpr int kEndWatchFrames = 3;

// A resize or a zoom lays the window out anew: the control with the ring,
// in view before, is kept in view for a few frames as the layout settles (a
// list takes its scroll bar, its cards wrap anew).
struct KeptThroughResize {
    ImVec2 display;        // the window's size in points as the last frame was drawn
    ImGuiID control = 0;   // the control kept in view
    int frames_left = 0;
};
constexpr int kResizeSettleFrames = 10;

// A text or control a region of text drew: its top and bottom from the top
// of the region's content.
struct TextBlock {
    float top = 0;
    float bottom = 0;
};

struct TextRegion {
    int frame = 0;                  // the frame that last marked it
    std::vector<TextBlock> blocks;  // what it drew in that frame
};

struct Reading {
    std::optional<PageLanding> landing;
    // The regions around that the last landing let scroll back to show its
    // control from its top.
    std::vector<ImGuiID> made_room;
    KeptThroughResize resized;
    std::unordered_map<ImGuiID, TextRegion> text_regions;
    bool hooked = false;
};

// As a frame ends, the texts and controls each region of text drew in it, from
// the frame's accessibility records: the line and page steps of the next frame
// stop where one of them cut at the view's edge shows whole.
void note_text_blocks(ImGuiContext* context, ImGuiContextHook*) {
    ImGuiContext& g = *context;
    std::unordered_map<ImGuiID, TextRegion>& regions = context_state<Reading>().text_regions;
    for (auto& [id, text] : regions) {
        if (text.frame != g.FrameCount) continue;
        text.blocks.clear();
        ImGuiWindow* region = ImGui::FindWindowByID(id);
        if (region == nullptr) continue;
        const float content_top = region->Pos.y - region->Scroll.y;
        for (const AccessRecord& r : access_records()) {
            ImGuiWindow* drawn_in = ImGui::FindWindowByID(r.window);
            const bool inside = drawn_in == region || (drawn_in != nullptr &&
                                                       ImGui::IsWindowChildOf(drawn_in, region, /*popup_hierarchy=*/false) &&
                                                       region_around(drawn_in) == region);
            if (inside && r.max.y > r.min.y) text.blocks.push_back({r.min.y - content_top, r.max.y - content_top});
        }
    }
}

}  // namespace

void read_as_text() {
    ImGuiContext& g = *GImGui;
    Reading& reading = context_state<Reading>();
    call_at_frame_end(reading.hooked, note_text_blocks);
    // Regions not drawn for a while are let go, so that the map stays as small
    // as the few text regions a window shows.
    std::erase_if(reading.text_regions, [&](const auto& entry) { return entry.second.frame < g.FrameCount - 60; });
    reading.text_regions[g.CurrentWindow->ID].frame = g.FrameCount;
}

bool is_read_as_text(const ImGuiContext& g, const ImGuiWindow& region) {
    const std::unordered_map<ImGuiID, TextRegion>& regions = context_state<Reading>().text_regions;
    const auto found = regions.find(region.ID);
    // Asked as the next frame starts, before the toolkit counts it.
    return found != regions.end() && found->second.frame >= g.FrameCount - 1;
}

ImGuiWindow* region_around(ImGuiWindow* window) {
    if (window == nullptr || is_menu(*window)) return nullptr;
    for (; window != nullptr;
         window = (window->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? window->ParentWindow : nullptr)
        if (can_scroll(*window)) return window;
    return nullptr;
}

namespace {

// The largest child region drawn in frame `frame` that can scroll among those
// `takes`, by what shows of its view; where none of them shows, one of them
// (the list below the toolbar, the main area scrolled to show only a sliver
// of its frame above its view).
template <class Takes>
ImGuiWindow* largest_region(ImGuiContext& g, int frame, Takes takes) {
    ImGuiWindow* largest = nullptr;
    float largest_area = 0;
    for (ImGuiWindow* window : g.Windows) {
        if ((window->Flags & ImGuiWindowFlags_ChildWindow) == 0 || window->LastFrameActive != frame ||
            !can_scroll(*window) || !takes(*window))
            continue;
        const float area = window->InnerClipRect.GetWidth() * window->InnerClipRect.GetHeight();
        if (largest == nullptr || area > largest_area) {
            largest = window;
            largest_area = area;
        }
    }
    return largest;
}

}  // namespace

ImGuiWindow* reading_region(ImGuiContext& g, ImGuiWindow* nav, int frame) {
    if (ImGuiWindow* around = region_around(nav)) {
        // Of a region the regions around it show nothing of (the list the main
        // area scrolled away below the banners), a page would scroll what no
        // one sees, a line a frame as its landing waits for a control to show:
        // the nearest region around it that shows is read instead.
        for (ImGuiWindow* r = around; r != nullptr;
             r = (r->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? region_around(r->ParentWindow) : nullptr)
            if (view_that_shows(*r).GetHeight() > 0) return r;
        return around;
    }
    if (nav == nullptr || is_menu(*nav)) return nullptr;
    return largest_region(g, frame, [&](const ImGuiWindow& window) { return window.RootWindow == nav->RootWindow; });
}

ImGuiWindow* region_inside(ImGuiContext& g, ImGuiWindow& around, int frame) {
    return largest_region(g, frame, [&](ImGuiWindow& window) {
        return &window != &around && ImGui::IsWindowChildOf(&window, &around, /*popup_hierarchy=*/false);
    });
}

bool at_its_end(const ImGuiWindow& region, bool down) {
    return down ? region.Scroll.y >= region.ScrollMax.y - 0.5f : region.Scroll.y <= 0.5f;
}

float reading_line(ImGuiContext& g, ImGuiWindow& region) { return region.CalcFontSize() + g.Style.ItemSpacing.y; }

namespace {

// What a region of text drew in the frame drawn last, where it is on the
// screen as the next frame starts, before the region's scroll moves: none for
// another region, or one not drawn then.
std::vector<ImRect> text_blocks_now(const ImGuiContext& g, const ImGuiWindow& region) {
    std::vector<ImRect> blocks;
    const std::unordered_map<ImGuiID, TextRegion>& regions = context_state<Reading>().text_regions;
    const auto found = regions.find(region.ID);
    if (found == regions.end() || found->second.frame != g.FrameCount - 1) return blocks;
    const float content_top = region.Pos.y - region.Scroll.y;
    const ImRect view = region.InnerClipRect;
    for (const TextBlock& b : found->second.blocks)
        if (b.bottom - b.top <= view.GetHeight() + 0.5f)
            blocks.emplace_back(view.Min.x, b.top + content_top, view.Max.x, b.bottom + content_top);
    return blocks;
}

// How far a line's step of `line` takes a region of text that way: a line, or
// less where that brings a text or control that fits in the view and lies cut
// at the edge it scrolls towards, or past it by less than the step, whole to
// that edge. Line by line, the arrows so show each of them whole at some step:
// the step never takes one past the edge cut, be it a sentence shorter than the
// step in a view a few lines tall.
float line_step(const ImGuiContext& g, const ImGuiWindow& region, float line, bool down) {
    const ImRect view = region.InnerClipRect;
    float by = line;
    for (const ImRect& b : text_blocks_now(g, region)) {
        const float to_edge = down ? b.Max.y - view.Max.y : view.Min.y - b.Min.y;
        if (to_edge > 0.5f && to_edge < by) by = to_edge;
    }
    return by;
}

// How far a page's step of `page` takes a region of text that way: a page, or
// less where a text or control that fits in the view lies cut at the edge it
// scrolls towards, which then starts the next page at the view's other edge
// and shows whole. A page is shorter than the view by a line, so that what
// lay wholly past the edge never goes past the other one unseen. The control
// with the ring (`held`, or null), lying wholly past the edge ahead, is never
// left cut at it: the page stops short of it, for the next page to show it
// whole, so that the keyboard never rests on a control shown in part.
float page_step(const ImGuiContext& g, const ImGuiWindow& region, float page, bool down, const ImRect* held) {
    const ImRect view = region.InnerClipRect;
    float by = page;
    for (const ImRect& b : text_blocks_now(g, region)) {
        const bool cut = down ? b.Min.y < view.Max.y - 0.5f && b.Max.y > view.Max.y + 0.5f
                              : b.Max.y > view.Min.y + 0.5f && b.Min.y < view.Min.y - 0.5f;
        const float to_start = down ? b.Min.y - view.Min.y : view.Max.y - b.Max.y;
        if (cut && to_start > 0.5f && to_start < by) by = to_start;
    }
    if (held != nullptr && held->GetHeight() <= view.GetHeight()) {
        const float past = down ? held->Min.y - view.Max.y : view.Min.y - held->Max.y;
        if (past > 0.5f && past < by && past + held->GetHeight() > by + 0.5f) by = past;
    }
    return by;
}

}  // namespace

void read_by_line(ImGuiContext& g, ImGuiWindow& region, bool down) {
    const float by = is_read_as_text(g, region) ? line_step(g, region, reading_line(g, region), down)
                                                : reading_line(g, region);
    scroll_region_to(region, region.Scroll.y + (down ? by : -by));
}

namespace {

// The nearest region that can scroll around `region` (the main area around the
// list), or null.
ImGuiWindow* region_outside(const ImGuiWindow& region) {
    return (region.Flags & ImGuiWindowFlags_ChildWindow) != 0 ? region_around(region.ParentWindow) : nullptr;
}

// The page a page key scrolls the region by.
float page_of(ImGuiContext& g, ImGuiWindow& region) {
    const float line = reading_line(g, region);
    return std::max(region.InnerClipRect.GetHeight() - line, line);
}

// A landing scrolls the control into view, its own region and those around
// it: none of them the other way than the page key went (the main area down
// after PageUp to show the ring's lower edge, or a sheet that scrolls as a
// whole down to show its footer's), save where, held, they would leave the
// control out of view: an area around a view shorter than the control makes
// room for it (the main area up after End, for a table's row whose name its
// end left above its view). Making room, none goes back past where it stood
// as the key was pressed (`started`): PageDown onto the row it held, taller
// than what the main area shows, at the main area's end below the table,
// would have left the main area above where it was.
void keep_regions_around_going(const KeyboardStop& landed, bool down,
                               const std::vector<std::pair<ImGuiID, float>>& started) {
    std::vector<std::pair<ImGuiWindow*, float>> held;
    for (ImGuiWindow* w = region_around(landed.window); w != nullptr; w = region_outside(*w)) {
        if (w->ScrollTarget.y >= FLT_MAX) continue;
        const float next = scroll_y_after_asked(*w);
        if (down ? next < w->Scroll.y : next > w->Scroll.y) {
            held.emplace_back(w, w->ScrollTarget.y);
            w->ScrollTarget.y = FLT_MAX;
        }
    }
    if (held.empty() || !landed.top_cut()) return;
    std::vector<ImGuiID>& made_room = context_state<Reading>().made_room;
    for (const auto& [w, target] : held) w->ScrollTarget.y = target;
    if (landed.in_view()) {
        for (const auto& [w, target] : held) {
            made_room.push_back(w->ID);
            const auto was = std::ranges::find(started, w->ID, &std::pair<ImGuiID, float>::first);
            const float next = scroll_y_after_asked(*w);
            if (was != started.end() && (down ? next < was->second : next > was->second))
                ImGui::SetScrollY(w, was->second);
        }
        return;
    }
    for (const auto& [w, target] : held) w->ScrollTarget.y = FLT_MAX;
}

// Whether the region's first control (its last, going `down`) lies in `inner`:
// Home and End take the region inside along only where the keyboard lands in
// it, not from a sheet's footer below its body.
bool ends_inside(ImGuiWindow& region, ImGuiWindow& inner, bool down) {
    const KeyboardStop* end = nullptr;
    for (const KeyboardStop& stop : drawn_stops()) {
        if (!stop.may_take_keyboard() || !ImGui::IsWindowChildOf(stop.window, &region, /*popup_hierarchy=*/false))
            continue;
        if (end == nullptr || down) end = &stop;
    }
    return end == nullptr || ImGui::IsWindowChildOf(end->window, &inner, /*popup_hierarchy=*/false);
}

}  // namespace

namespace {

// The window changed size (or zoom, which changes its size in points): the
// control with the ring, in view as the last frame was drawn at the old size,
// is scrolled into view again once it is laid out at the new one, until the
// layout settles or a key, the wheel or the pointer takes over.
void keep_ring_in_view_through_resize(ImGuiContext& g) {
    KeptThroughResize& kept = context_state<Reading>().resized;
    const ImVec2 display = g.IO.DisplaySize;
    const bool resized = std::abs(display.x - kept.display.x) > 0.5f || std::abs(display.y - kept.display.y) > 0.5f;
    kept.display = display;
    ImGuiWindow* nav = g.NavWindow;
    if (resized) {
        const KeyboardStop* held = nav != nullptr ? drawn_stop(g.NavId) : nullptr;
        kept = {display, 0, 0};
        if (held != nullptr && !g.NavDisableHighlight && g.NavLayer == ImGuiNavLayer_Main && held->in_view())
            kept = {display, held->id, kResizeSettleFrames};
        return;  // laid out anew in this frame: placed from the next one on
    }
    if (kept.frames_left <= 0) return;
    const bool taken_over = g.NavId != kept.control || g.NavMoveSubmitted || g.IO.MouseWheel != 0 ||
                            g.IO.MouseWheelH != 0 || g.NavDisableHighlight;
    if (taken_over) {
        kept.frames_left = 0;
        return;
    }
    --kept.frames_left;
    const KeyboardStop* held = drawn_stop(kept.control);
    if (held == nullptr || held->in_view()) return;
    ImRect ring = held->rect;
    ring.Expand(kFocusRingGap + kFocusRingWidth + 1);
    scroll_ring_into_view(*held->window, ring);
    request_frame_at_once();
}

// Each region inside `region`, drawn lately or not (a table
// inside a list scrolled out of sight takes its scroll as it is drawn again).
template <class Each>
void for_each_region_inside(ImGuiContext& g, ImGuiWindow& region, Each each) {
    for (ImGuiWindow* w : g.Windows)
        if (w != &region && (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 && !is_menu(*w) &&
            ImGui::IsWindowChildOf(w, &region, /*popup_hierarchy=*/false))
            each(*w);
}


}  // namespace

void scroll_region_to(ImGuiWindow& region, float y) {
    ImGui::SetScrollY(&region, std::clamp(y, 0.0f, region.ScrollMax.y));
}

void read_after_keys(ImGuiContext& g) {
    ImGuiWindow* nav = g.NavWindow;
    if (nav == nullptr) return;
    const int last_frame = g.FrameCount - 1;

    // The control the keyboard just moved to shows whole, ring and all: the
    // toolkit keeps only its own item spacing around it, and counts a control
    // a point past the edge as shown.
    // A control taller than its view whose top shows stays where it lies.
    if (g.NavJustMovedToId != 0 && g.NavLayer == ImGuiNavLayer_Main &&
        !keep_tall_control_in_place(*nav, keyboard_rect(*nav))) {
        ImRect ring = keyboard_rect(*nav);
        ring.Expand(kFocusRingGap + kFocusRingWidth + 1);
        scroll_ring_into_view(*nav, ring);
    }

    keep_ring_in_view_through_resize(g);

    // Space or Enter on a control that is not in view as this frame is drawn
    // (none of it shows, or only a strip at the view's edge): the user can't see
    // what they would act on. A strip is scrolled into view with its ring
    // instead, and the next press acts; a control that shows nothing, whose
    // ring the user doesn't see either, leaves the view where the reader took
    // it. A text field that Tab's move just scrolled into view shows, and keeps
    // the editing the move started, also where it is wider than what its view
    // shows (the sign-in's E-mail in the one-column settings at 259 %): what
    // is typed goes in, as Shift+Tab onto it has it.
    const bool by_tab = (g.NavActivateFlags & ImGuiActivateFlags_TryToPreserveState) != 0;
    if (!by_tab && (g.NavActivateId != 0 || g.NavActivateInputId != 0 || g.NavActivateDownId != 0)) {
        const ImRect control = keyboard_rect(*nav, g.NavLayer);
        const KeyboardStop* held = drawn_stop(g.NavId);
        const ImRect shown = shown_after_scroll(*nav, control, nav->InnerClipRect);
        const bool unseen = held != nullptr ? !held->in_view()
                                            : control.GetWidth() > 0 && control.GetHeight() > 0 &&
                                                  (shown.GetWidth() <= 0 || shown.GetHeight() <= 0);
        if (unseen) {
            g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = g.NavActivateInputId = 0;
            if (held != nullptr && held->shows()) {
                ImRect ring = held->rect;
                ring.Expand(kFocusRingGap + kFocusRingWidth + 1);
                scroll_ring_into_view(*held->window, ring);
                request_frame_at_once();
            }
        }
    }

    // PageUp, PageDown, Home and End scroll. A text field being edited keeps them.
    if (g.ActiveId != 0 || (g.IO.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) == 0) return;
    const bool page_up = key_pressed_or_repeated(ImGuiKey_PageUp);
    const bool page_down = key_pressed_or_repeated(ImGuiKey_PageDown);
    const bool home = key_pressed_or_repeated(ImGuiKey_Home);
    const bool end = key_pressed_or_repeated(ImGuiKey_End);
    if (!page_up && !page_down && !home && !end) return;
    ImGuiWindow* region = reading_region(g, nav, last_frame);
    // A window part with nothing to scroll (a small dialog, the main area of a
    // large window): Home and End go to its first and last control in view as
    // anywhere else, in reading order, where the toolkit would take whichever
    // control it scored highest, a table's title from a row's "…" or a footer's
    // left button. A menu keeps the toolkit's, its first and last entries.
    if (region == nullptr) {
        if ((home || end) && !is_menu(*nav) && g.NavLayer == ImGuiNavLayer_Main) {
            drop_move(g);
            context_state<Reading>().landing = PageLanding{g.FrameCount, nav->RootWindow->ID, end, true, false};
            request_frame_at_once();
        }
        return;
    }
    if ((g.NavMoveFlags & (ImGuiNavMoveFlags_AlsoScoreVisibleSet | ImGuiNavMoveFlags_ScrollToEdgeY)) != 0)
        drop_move(g);
    // The toolkit scrolls a window that drew no control by its own page; a
    // region inside the one read, which shows nothing, stays where it is.
    for (ImGuiWindow* w = region_around(nav); w != nullptr && w != region; w = region_outside(*w))
        w->ScrollTarget.y = FLT_MAX;
    // A page key with the region already at its end that way goes on to the
    // window part's first or last control in view, as Home and End do: held
    // PageDown reaches the sheet's footer and PageUp its top. The region around
    // it, where one scrolls (the main area around the list), scrolls on by a
    // page that way.
    const bool down = page_down || end;
    const bool at_end = at_its_end(*region, down);
    std::vector<std::pair<ImGuiID, float>> started;
    for (const ImGuiWindow* w : g.Windows)
        if (w->RootWindow == region->RootWindow && w->WasActive) started.emplace_back(w->ID, w->Scroll.y);
    ImGuiWindow* landing_region = region;
    if (home || end) {
        // Every region that scrolls with it goes to that end too, wherever the
        // keyboard is: the main area around the list, and the list inside the
        // main area, also from the banner above it or a sheet's footer below
        // its body. The keyboard lands in the region inside only where its
        // first (last) control lies there.
        for (ImGuiWindow* w = region; w != nullptr; w = region_outside(*w)) scroll_region_to(*w, home ? 0 : w->ScrollMax.y);
        // One not drawn yet (the table the list just became, out of sight)
        // is taken on to its end as End's landing watches the regions.
        for_each_region_inside(g, *region, [&](ImGuiWindow& w) { scroll_region_to(w, home ? 0 : w.ScrollMax.y); });
        if (ImGuiWindow* inner = region_inside(g, *region, last_frame); inner != nullptr && ends_inside(*region, *inner, down))
            landing_region = inner;
    } else if (!at_end) {
        // Text is read page by page without a sentence ever lying cut at an
        // edge on both pages.
        const KeyboardStop* held = drawn_stop(g.NavId);
        const bool held_inside =
            held != nullptr && ImGui::IsWindowChildOf(held->window, region, /*popup_hierarchy=*/false);
        const float page = is_read_as_text(g, *region)
                               ? page_step(g, *region, page_of(g, *region), down, held_inside ? &held->rect : nullptr)
                               : page_of(g, *region);
        scroll_region_to(*region, region->Scroll.y + (down ? page : -page));
    } else if (ImGuiWindow* outer = region_outside(*region); outer != nullptr && !at_its_end(*outer, down)) {
        scroll_region_to(*outer, outer->Scroll.y + (down ? page_of(g, *outer) : -page_of(g, *outer)));
    }
    // What shows after the scroll is known once it is drawn: the keyboard is
    // placed as the next frame starts, which comes at once.
    const bool whole_part = home || end || at_end;
    context_state<Reading>().landing = PageLanding{g.FrameCount, landing_region->ID, down, whole_part, end};
    context_state<Reading>().landing->started = std::move(started);
    request_frame_at_once();
}

namespace {

// Places the keyboard in `region` as the scroll a page key, Home or End asked
// for was drawn.
// How many frames a landing goes on scrolling a region that drew none of its
// controls in its view or past it that way, beyond those its scroll range
// takes at half a view a frame: the region goes on to its end where nothing
// lies that way (the range's cells of apps to come, a long way below the
// list's last control, zoomed in), as the page keys show a list that ends
// without controls to its end.
constexpr int kLandingWaitFrames = 24;

// Whether the region drew none of its controls in its view (a strip at its
// edge aside) or past it the way the key went, after the scroll: a list draws only the cards its view
// reaches, so that after PageUp by a page of tall cards at 250 %, showing the
// middle of one, the controls above are not drawn to be found. The region
// then scrolls on that way, half a view a frame, until one is drawn.
bool drew_nothing_that_way(ImGuiWindow& region, bool down) {
    const KeyboardStop* shown = stop_in_view(region, down);
    return (shown == nullptr || !shown->in_view()) && stop_past_view(region, down) == nullptr;
}

void land_after_page_key(ImGuiContext& g, const PageLanding& at, ImGuiWindow* region) {
    const KeyboardStop* held = g.NavWindow != nullptr ? drawn_stop(g.NavId) : nullptr;
    // A region of controls that the scroll left showing none of them in view
    // scrolls on to the next control that way, so that the keyboard is never
    // left on a strip between two rows. Where none lies below and nothing of
    // the region's controls shows after End or PageDown (the list ending in
    // cells without a control) the region stays where the key took it, so
    // that the keyboard shows the region's end: the keyboard rests on the control the key passed
    // last, out of view as after the wheel, and the next arrow starts from what
    // shows. A region of text is read page by page, its controls or none in
    // view.
    const KeyboardStop* shown = stop_in_view(*region, at.last);
    if (!is_read_as_text(g, *region) && (shown == nullptr || !shown->in_view())) {
        if (const KeyboardStop* ahead = stop_past_view(*region, /*down=*/at.last)) {
            give_keyboard_to(*ahead, KeyboardLanding::InView);
            keep_regions_around_going(*ahead, at.last, at.started);
            return;
        }
        // The control passed last is the one of the region the key scrolled
        // first (the list's last control, as the main area around the list
        // scrolls on).
        ImGuiWindow* first = at.first_region != 0 ? ImGui::FindWindowByID(at.first_region) : nullptr;
        ImGuiWindow& passed_in = first != nullptr && first->WasActive ? *first : *region;
        const KeyboardStop* passed = shown == nullptr && at.last ? stop_past_view(passed_in, /*down=*/false) : nullptr;
        if (passed == nullptr && shown == nullptr && at.last && &passed_in != region)
            passed = stop_past_view(*region, /*down=*/false);
        if (passed != nullptr && (held == nullptr || passed->id != held->id))
            give_keyboard_to(*passed, KeyboardLanding::OutOfView);
        if (passed != nullptr) return;
    }
    // PageUp and PageDown leave the keyboard on its control while it is in view;
    // off a control left as a strip at the view's edge, it goes to one in view.
    if (!at.whole_part && held != nullptr && held->in_view()) return;
    const KeyboardStop* target = stop_in_view(at.whole_part ? *region->RootWindow : *region, at.last);
    if (target == nullptr) {
        // Nothing of the part shows at that end (the settings' top at 400 %,
        // all heading): the keyboard rests, out of view as after the wheel,
        // on the region's control nearest that end, for the next arrow to
        // start from what shows; not on one at the other end.
        const KeyboardStop* nearest = at.whole_part ? stop_past_view(*region, /*down=*/!at.last) : nullptr;
        if (nearest != nullptr && (held == nullptr || nearest->id != held->id))
            give_keyboard_to(*nearest, KeyboardLanding::OutOfView);
        return;
    }
    // In text, PageUp and PageDown leave a control that shows only in part at
    // the view's edge for the next page: scrolled in whole with its ring, it
    // would take the view past a strip of text that never showed.
    if (!at.whole_part && is_read_as_text(g, *region) && !target->in_view()) {
        // The control the page passed, left as a strip at the edge behind
        // (the sheet's "Website ↗" at its top after PageDown), goes on out of
        // view with the text: the keyboard never rests on a strip, and what
        // lay up to its far side showed as it stood in view.
        if (held != nullptr && held->shows() && !held->in_view() &&
            ImGui::IsWindowChildOf(held->window, region, /*popup_hierarchy=*/false)) {
            const ImRect placed = placed_after_scroll(*held->window, held->rect);
            const ImRect view = region->InnerClipRect;
            const float reach = kFocusRingGap + kFocusRingWidth + 1;
            if (at.last ? placed.Min.y < view.Min.y - 0.5f : placed.Max.y > view.Max.y + 0.5f) {
                const float from = region->Scroll.y;
                ImRect ahead = placed_after_scroll(*target->window, target->rect);
                const float by = at.last ? placed.Max.y + reach - view.Min.y : placed.Min.y - reach - view.Max.y;
                scroll_region_to(*region, from + by);
                // That scroll may show whole the control the page left cut
                // at the edge ahead (a settings' button as tall as the view
                // at 500 %): the keyboard goes there, as it lies, for the
                // ring never to rest out of view beside a control in view.
                ahead.TranslateY(from - std::clamp(from + by, 0.0f, region->ScrollMax.y));
                if (ahead.Min.y >= view.Min.y - 0.5f && ahead.Max.y <= view.Max.y + 0.5f)
                    give_keyboard_to(*target, KeyboardLanding::OutOfView);
            }
        }
        return;
    }
    // Only strips show (a card's "Learn more" at the list's top edge after
    // PageDown): the next control past the view the way the key went is
    // scrolled into view instead, so that the keyboard never rests on a strip.
    if (!target->in_view() && !is_read_as_text(g, *region)) {
        ImGuiWindow& within = at.whole_part ? *region->RootWindow : *region;
        if (const KeyboardStop* ahead = stop_past_view(within, /*down=*/at.last)) {
            give_keyboard_to(*ahead, KeyboardLanding::InView);
            keep_regions_around_going(*ahead, at.last, at.started);
            return;
        }
    }
    // The control may already hold the keyboard without its ring: a sheet opened
    // by a click gives its default control the keyboard unmarked, and End there
    // lands on that same control. Home and End still show where the keyboard is.
    // Off a control the key left cut (a table's row whose name the main area
    // scrolled on to its end above its view), the keyboard lands on it anew,
    // scrolled into view.
    if (held != nullptr && target->id == held->id && !g.NavDisableHighlight && target->in_view()) return;
    give_keyboard_to(*target, KeyboardLanding::InView);
    keep_regions_around_going(*target, at.last, at.started);
}

// The range of each region End's landing let scroll back to make room for
// its control, as it landed.
std::vector<std::pair<ImGuiID, float>> ranges_of_made_room() {
    std::vector<std::pair<ImGuiID, float>> ranges;
    for (const ImGuiID id : context_state<Reading>().made_room)
        if (const ImGuiWindow* w = ImGui::FindWindowByID(id)) ranges.emplace_back(id, w->ScrollMax.y);
    return ranges;
}

// Whether the regions End took to their ends grew past them since it landed,
// as what they had not drawn learned its size once drawn (a list none of which
// showed, resized, whose cards wrap anew; the table the list just became,
// drawn for the first time once the main area showed it): they go on to the
// ends they have now. One whose range stayed stays where the landing left it
// (the main area short of its end, showing a table's row from its top).
bool take_on_to_grown_end(ImGuiWindow* region, const std::vector<std::pair<ImGuiID, float>>& ranges) {
    const auto grew = [&](const ImGuiWindow& w) {
        const auto room = std::find_if(ranges.begin(), ranges.end(), [&](const auto& r) { return r.first == w.ID; });
        return room == ranges.end() || w.ScrollMax.y > room->second + 0.5f;
    };
    bool moved = false;
    for (ImGuiWindow* w = region; w != nullptr; w = region_outside(*w)) {
        if (w->Scroll.y >= w->ScrollMax.y - 0.5f || !grew(*w)) continue;
        scroll_region_to(*w, w->ScrollMax.y);
        moved = true;
    }
    for_each_region_inside(*GImGui, *region, [&](ImGuiWindow& w) {
        if (!can_scroll(w) || w.Scroll.y >= w.ScrollMax.y - 0.5f || !grew(w)) return;
        scroll_region_to(w, w.ScrollMax.y);
        moved = true;
    });
    return moved;
}

}  // namespace

void place_after_page_keys(ImGuiContext& g) {
    std::optional<PageLanding>& landing = context_state<Reading>().landing;
    if (!landing || landing->frame >= g.FrameCount) return;
    PageLanding at = *std::exchange(landing, std::nullopt);
    ImGuiWindow* region = ImGui::FindWindowByID(at.region);
    // A region the key scrolled out of sight, which was then not drawn at all
    // (the table after Home took the main area to its top at 500 %): the
    // keyboard lands in the region around it that was.
    while (region != nullptr && !region->WasActive && (region->Flags & ImGuiWindowFlags_ChildWindow) != 0)
        region = region->ParentWindow;
    if (region == nullptr || !region->WasActive || g.ActiveId != 0) return;
    // A sheet or dialog that opened with the key (Space and PageDown pressed
    // together on a card) took the keyboard out of the region's window part:
    // the landing ends there, and the region, covered, scrolls no further.
    if (g.NavWindow != nullptr && g.NavWindow->RootWindow != region->RootWindow) return;
    // After End landed, its regions are watched for a few frames: grown past
    // their ends, they go on to them, and the keyboard lands again; unless the
    // keyboard moved, or the wheel turned, in between.
    if (at.watching > 0) {
        if (g.NavId != at.landed || g.NavMoveSubmitted || g.IO.MouseWheel != 0 || g.IO.MouseWheelH != 0) return;
        at.frame = g.FrameCount;
        // A region inside that grew as it was drawn (the table the list just
        // became) left the control landed on with its top cut: it lands anew,
        // the regions around making room, once more at most.
        const KeyboardStop* landed = drawn_stop(at.landed);
        const bool cut_again = landed != nullptr && landed->top_cut() && at.landed_again < 1;
        const KeyboardStop* now_first = at.whole_part ? stop_in_view(*region->RootWindow, at.last) : nullptr;
        if (take_on_to_grown_end(region, at.ranges) || cut_again) {
            if (cut_again) ++at.landed_again;
            at.watching = 0;
        } else if (now_first != nullptr && now_first->in_view() && now_first->id != at.landed) {
            // Controls drawn only since it landed show whole nearer that end
            // than the one it landed on (a table's rows, laid out only in the
            // frame after the table first showed): it lands again, there.
            land_after_page_key(g, at, region);
            at.landed = g.NavId;
            if (--at.watching == 0) return;
        } else if (--at.watching == 0) {
            return;
        }
        landing = at;
        request_frame_at_once();
        return;
    }
    const float step = std::max(region->InnerClipRect.GetHeight() * 0.5f, reading_line(g, *region));
    if (at.waited < kLandingWaitFrames + static_cast<int>(region->ScrollMax.y / step) && !at.whole_part &&
        !is_read_as_text(g, *region) && drew_nothing_that_way(*region, at.last)) {
        ++at.waited;
        if (!at_its_end(*region, at.last)) {
            scroll_region_to(*region, region->Scroll.y + (at.last ? step : -step));
        } else if (ImGuiWindow* outer = region_outside(*region); outer != nullptr && !at_its_end(*outer, at.last)) {
            // At its end with none of its controls that way (the list's top
            // above its first card's buttons): on, as from a region at its
            // end, the region around scrolling on by a page, and the landing
            // goes on there, to its first control in view or past its view
            // that way (the search field above a first card taller than the
            // main area at 400 %).
            scroll_region_to(*outer, outer->Scroll.y + (at.last ? page_of(g, *outer) : -page_of(g, *outer)));
            if (at.first_region == 0) at.first_region = at.region;
            at.region = outer->ID;
        } else {
            at.whole_part = true;
        }
        at.frame = g.FrameCount;
        landing = at;
        request_frame_at_once();
        return;
    }
    context_state<Reading>().made_room.clear();
    land_after_page_key(g, at, region);
    if (at.to_end) {
        at.frame = g.FrameCount;
        at.watching = kEndWatchFrames;
        at.landed = g.NavId;
        at.ranges = ranges_of_made_room();
        landing = at;
        request_frame_at_once();
    }
}

}  // namespace marovela::ui
