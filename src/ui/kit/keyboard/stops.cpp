// The keyboard stops of the frame being drawn and of the last one.
#include "ui/kit/keyboard/stops.hpp"

#include "ui/kit/access.hpp"
#include "ui/kit/context_state.hpp"
#include "ui/kit/keyboard/view.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/widget_core.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace marovela::ui {
namespace {

struct Stops {
    std::vector<KeyboardStop> drawing;  // the frame being drawn
    std::vector<KeyboardStop> drawn;    // the last frame drawn
};

Stops& stops_state() { return context_state<Stops>(); }

// Whether `a` comes before `b` in reading order, top to bottom and then left to
// right, which is what the eye takes as first and last; the drawing order can
// differ (a footer's buttons laid out from the right, a table's titles drawn
// after its rows). Two controls level with each other, the middle of one
// within the other's height, read left to right whatever their tops: a link
// centred beside a taller button (the release notes' "What's new" left of
// Close) reads before it.
bool reads_before(const KeyboardStop& a, const KeyboardStop& b) {
    const auto middle_within = [](const ImRect& r, const ImRect& span) {
        const float m = r.GetCenter().y;
        return m >= span.Min.y && m <= span.Max.y;
    };
    const bool level = middle_within(a.rect, b.rect) || middle_within(b.rect, a.rect);
    if (level && a.rect.Min.x != b.rect.Min.x) return a.rect.Min.x < b.rect.Min.x;
    return a.rect.Min.y != b.rect.Min.y ? a.rect.Min.y < b.rect.Min.y : a.rect.Min.x < b.rect.Min.x;
}

float frozen_rows_height(const ImGuiWindow& window);
float titles_height(const ImGuiWindow& window);

bool is_candidate(const KeyboardStop& stop, ImGuiWindow& within) {
    return stop.may_take_keyboard() && stop.shows() &&
           ImGui::IsWindowChildOf(stop.window, &within, /*popup_hierarchy=*/false);
}

}  // namespace

bool KeyboardStop::may_take_keyboard() const {
    constexpr ImGuiWindowFlags kNoKeyboard = ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
    return id != 0 && !disabled && !covered && layer == ImGuiNavLayer_Main &&
           (item_flags & ImGuiItemFlags_NoNav) == 0 && (window->Flags & kNoKeyboard) == 0 &&
           (window->RootWindowForNav->Flags & kNoKeyboard) == 0;
}

ImRect KeyboardStop::visible_now() const { return shown_after_scroll(*window, rect, clip); }

bool KeyboardStop::shows() const {
    const ImRect visible = visible_now();
    return visible.GetWidth() > 0 && visible.GetHeight() > 0;
}

bool KeyboardStop::shows_whole() const {
    const ImRect visible = visible_now();
    return visible.GetWidth() >= rect.GetWidth() - 0.5f && visible.GetHeight() >= rect.GetHeight() - 0.5f &&
           visible.GetWidth() > 0 && visible.GetHeight() > 0;
}

bool KeyboardStop::in_view() const {
    if (shows_whole()) return true;
    const ImRect visible = visible_now();
    if (visible.GetWidth() <= 0 || visible.GetHeight() <= 0) return false;
    // Cut at a side its window can't scroll towards (a bar laid out past its
    // edge in a narrow, zoomed window), or wider than the view and showing
    // across all of it (a table's first column in a narrow, zoomed window,
    // which scrolling sideways would only cut on the other side): what shows
    // across is all that can; so is a control wider than the view showing
    // from its start to the view's far edge (a dialog's button at 500 %),
    // which is how the keyboard scrolls it, its start just inside the view;
    // and so is one whose ring is wider than the view (a banner's "Learn
    // more" in a narrow list at 400 %), which the keyboard scrolls the same.
    // A window scrolls by whole points: a cut of less than one is never
    // scrolled away (a sheet a fraction of a point wider than its view).
    const bool cut_left = visible.Min.x > rect.Min.x + 1, cut_right = visible.Max.x < rect.Max.x - 1;
    const ImRect across = view_that_shows(*window);
    constexpr float kRingReach = kFocusRingGap + kFocusRingWidth + 1;
    const bool as_wide_as_view =
        visible.GetWidth() >= across.GetWidth() - 0.5f ||
        (rect.GetWidth() + 2 * kRingReach > across.GetWidth() && !cut_left && visible.Max.x >= across.Max.x - 0.5f);
    if (!as_wide_as_view &&
        ((cut_left && window->Scroll.x > 0.5f) || (cut_right && window->Scroll.x < window->ScrollMax.x - 0.5f)))
        return false;
    if (visible.GetHeight() >= rect.GetHeight() - 0.5f) return true;
    // Taller than what can show of its window's view: a view cut short by the
    // window around it (a sheet's body in a small, zoomed window) shows only
    // part of a control, and that part is all the keyboard can show of it. The
    // toolkit clips a window's drawing a point or two inside its view's frame:
    // a control taller than the clipping is never shown whole there either.
    // One that fits its window's own view, below a table's row of titles,
    // shows from its top: the windows around can show that much (a table's
    // row whose name the main area's end left above its view, its lower,
    // empty part showing, is not in view).
    const float view = std::min(view_that_shows(*window).GetHeight(), clip.GetHeight());
    const float line = window->CalcFontSize() + GImGui->Style.ItemSpacing.y;
    if (top_cut()) return false;
    return rect.GetHeight() > view && visible.GetHeight() >= std::min(line, view) - 0.5f;
}

bool KeyboardStop::top_cut() const {
    const ImRect visible = visible_now();
    if (visible.GetWidth() <= 0 || visible.GetHeight() <= 0) return false;
    const bool fits_own_view = rect.GetHeight() <= window->InnerRect.GetHeight() - titles_height(*window) + 0.5f;
    return fits_own_view && visible.Min.y > placed_after_scroll(*window, rect).Min.y + 0.5f;
}

void note_keyboard_stop(ImGuiID id, ImVec2 min, ImVec2 max) {
    if (id == 0) return;
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    KeyboardStop stop;
    stop.id = id;
    stop.window = window;
    stop.rect = ImRect(min, max);
    // A table's cells clip only sideways; the window's own inner clipping holds
    // what its scrolling and the windows around it leave in view.
    stop.clip = window->ClipRect;
    stop.clip.ClipWithFull(window->InnerClipRect);
    stop.scope.assign(window->IDStack.begin(), window->IDStack.end());
    stop.layer = static_cast<ImGuiNavLayer>(window->DC.NavLayerCurrent);
    stop.focus_scope = window->DC.NavFocusScopeIdCurrent;
    stop.disabled = (g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
    stops_state().drawing.push_back(std::move(stop));
}

void note_toolkit_stop() {
    const ImGuiLastItemData& item = GImGui->LastItemData;
    note_keyboard_stop(item.ID, item.NavRect.Min, item.NavRect.Max);
    std::vector<KeyboardStop>& drawing = stops_state().drawing;
    if (item.ID != 0 && !drawing.empty() && drawing.back().id == item.ID) drawing.back().item_flags = item.InFlags;
}

// The stop of the frame being drawn with that identity, the latest noted; null
// when none was.
static KeyboardStop* stop_drawn_now(ImGuiID id) {
    std::vector<KeyboardStop>& drawing = stops_state().drawing;
    const auto found = std::find_if(drawing.rbegin(), drawing.rend(), [&](const KeyboardStop& s) { return s.id == id; });
    return found == drawing.rend() ? nullptr : &*found;
}

void mark_destructive(ImGuiID id) {
    if (KeyboardStop* stop = stop_drawn_now(id)) stop->destructive = true;
}

void widen_keyboard_stop(ImGuiID id, ImVec2 min, ImVec2 max) {
    if (KeyboardStop* stop = stop_drawn_now(id)) stop->rect.Add(ImRect(min, max));
}

void mark_no_stand_in(ImGuiID id) {
    if (KeyboardStop* stop = stop_drawn_now(id)) stop->stands_in = false;
}

std::span<const KeyboardStop> drawn_stops() { return stops_state().drawn; }

std::span<const KeyboardStop> stops_of_this_frame() { return stops_state().drawing; }

const KeyboardStop* drawn_stop(ImGuiID id) {
    if (id == 0) return nullptr;
    for (const KeyboardStop& stop : stops_state().drawn)
        if (stop.id == id) return &stop;
    return nullptr;
}

ImGuiWindow* part_with_keyboard() {
    ImGuiContext& g = *GImGui;
    if (ImGuiWindow* modal = ImGui::GetTopMostPopupModal()) return modal;
    // A window that is no longer drawn (a dialog closed by a click) keeps the
    // toolkit's keyboard until another takes it.
    if (g.NavWindow != nullptr && g.NavWindow->RootWindow->WasActive &&
        !covered_as_frame_ended(g.NavWindow->RootWindow->ID, 0))
        return g.NavWindow->RootWindow;
    for (int i = g.WindowsFocusOrder.Size - 1; i >= 0; --i) {
        ImGuiWindow* window = g.WindowsFocusOrder[i];
        if (window == nullptr || !window->WasActive) continue;
        for (const KeyboardStop& stop : stops_state().drawn)
            if (stop.part() == window && !stop.covered) return window;
    }
    return nullptr;
}

const KeyboardStop* stop_in_view(const ImGuiWindow& within, bool last, std::optional<float> from, bool* behind_edge) {
    auto& target = const_cast<ImGuiWindow&>(within);
    // Shown whole first, then a control taller than the view showing a line of
    // it (a card around its buttons), then one showing only in part. For an
    // arrow starting from a view's edge, one whose ring reaches past that edge,
    // which only scrolling back would show, comes last, the least far past it
    // first.
    const KeyboardStop* whole = nullptr;
    const KeyboardStop* tall = nullptr;
    const KeyboardStop* partly = nullptr;
    const KeyboardStop* behind = nullptr;
    float behind_by = 0;
    for (const KeyboardStop& stop : stops_state().drawn) {
        if (!is_candidate(stop, target)) continue;
        if (from) {
            ImRect ring = placed_after_scroll(*stop.window, stop.rect);
            if (last ? ring.GetCenter().y > *from + 0.5f : ring.GetCenter().y < *from - 0.5f) continue;
            ring.Expand(kFocusRingGap + kFocusRingWidth + 1);
            // What shows of its view through the regions around it, below a
            // table's row of titles.
            ImRect view = view_that_shows(*stop.window);
            view.Min.y = std::min(view.Min.y + frozen_rows_height(*stop.window), view.Max.y);
            const float past = last ? ring.Max.y - view.Max.y : view.Min.y - ring.Min.y;
            if (past > 0.5f) {
                if (behind == nullptr || past < behind_by) {
                    behind = &stop;
                    behind_by = past;
                }
                continue;
            }
        }
        const KeyboardStop*& best = stop.shows_whole() ? whole : stop.in_view() ? tall : partly;
        if (best == nullptr || (last ? reads_before(*best, stop) : reads_before(stop, *best))) best = &stop;
    }
    if (behind_edge != nullptr) *behind_edge = whole == nullptr && tall == nullptr && partly == nullptr && behind != nullptr;
    for (const KeyboardStop* best : {whole, tall, partly, behind})
        if (best != nullptr) return best;
    return nullptr;
}

namespace {

// Whether the stop lies in a region inside `within` whose own view lies on
// the side of `view` the arrow leaves (above it going `down`), all but less
// than a line of the control: wherever that region's own scroll has the
// control, no line of it shows past the edge (the table at the end of a main
// area zoomed far in, a point of it showing at the view's top). So does a
// control that its own region's scroll leaves on that side of that region's
// view (a table's first row under its titles, the table below the main
// area's view): only scrolling the region back would show it.
bool in_region_behind(const KeyboardStop& stop, const ImGuiWindow& within, const ImRect& view, bool down,
                      bool ring_clear) {
    for (const ImGuiWindow* w = stop.window; w != nullptr && w != &within;
         w = (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? w->ParentWindow : nullptr) {
        const float line = w->CalcFontSize() + GImGui->Style.ItemSpacing.y;
        const float tall = std::max(0.5f, std::min(stop.rect.GetHeight(), line));
        const ImRect frame = frame_after_scroll_around(*w);
        if (down ? frame.Max.y < view.Min.y + tall : frame.Min.y > view.Max.y - tall) return true;
    }
    const ImRect frame = frame_after_scroll_around(*stop.window);
    const ImRect placed = placed_after_scroll(*stop.window, stop.rect);
    const float top = placed.Min.y - (ring_clear ? kFocusRingGap + kFocusRingWidth : 0.0f);
    return down ? top < frame.Min.y + titles_height(*stop.window) - 0.5f : placed.Max.y > frame.Max.y + 0.5f;
}

}  // namespace

const KeyboardStop* stop_hidden_sideways(const ImGuiWindow& within, bool last) {
    auto& target = const_cast<ImGuiWindow&>(within);
    const KeyboardStop* best = nullptr;
    for (const KeyboardStop& stop : stops_state().drawn) {
        if (!stop.may_take_keyboard() || stop.shows() || !ImGui::IsWindowChildOf(stop.window, &target, false))
            continue;
        // Level with what shows of its view, below a table's row of titles.
        ImRect view = view_that_shows(*stop.window);
        view.Min.y = std::min(view.Min.y + frozen_rows_height(*stop.window), view.Max.y);
        const float middle = placed_after_scroll(*stop.window, stop.rect).GetCenter().y;
        if (middle < view.Min.y || middle > view.Max.y) continue;
        if (best == nullptr || (last ? reads_before(*best, stop) : reads_before(stop, *best))) best = &stop;
    }
    return best;
}

const KeyboardStop* stop_past_view(const ImGuiWindow& within, bool down, bool ring_clear) {
    auto& target = const_cast<ImGuiWindow&>(within);
    const ImRect view = within.InnerClipRect;
    const KeyboardStop* nearest = nullptr;
    for (const KeyboardStop& stop : stops_state().drawn) {
        if (!stop.may_take_keyboard() || !ImGui::IsWindowChildOf(stop.window, &target, /*popup_hierarchy=*/false))
            continue;
        const ImRect placed = placed_after_scroll(*stop.window, stop.rect);
        if (stop.in_view() || (down ? placed.Max.y <= view.Max.y + 0.5f : placed.Min.y >= view.Min.y - 0.5f))
            continue;
        if (in_region_behind(stop, within, view, down, ring_clear)) continue;
        if (nearest == nullptr || (down ? reads_before(stop, *nearest) : reads_before(*nearest, stop))) nearest = &stop;
    }
    return nearest;
}

namespace {

// The toolkit learns how far a window scrolls only as it begins the window
// again, from what the frame before drew in it: a region drawn for the first
// time in the last frame (the list Tab brought into view) still scrolls
// nowhere, and a control scrolled to in it would be shown by the windows
// around it alone, which then also scroll it along once its own scroll lands.
// The range the window's next Begin reaches is taken now, for it and the
// windows around it. As the frame starts, the toolkit has yet to count the
// last frame's windows as drawn before: one drawn in it is active still (a
// table the list took on out of sight, drawn first as Tab revealed the list).
void know_scroll_ranges(ImGuiWindow* window) {
    for (; window != nullptr; window = (window->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? window->ParentWindow : nullptr) {
        if (!window->Active || window->Hidden || window->Collapsed || window->SkipItems) continue;
        const ImVec2 drawn(ImFloor(window->DC.CursorMaxPos.x - window->DC.CursorStartPos.x),
                           ImFloor(window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y));
        const ImVec2 content(window->ContentSizeExplicit.x != 0 ? window->ContentSizeExplicit.x : drawn.x,
                             window->ContentSizeExplicit.y != 0 ? window->ContentSizeExplicit.y : drawn.y);
        window->ScrollMax.x = std::max(0.0f, content.x + window->WindowPadding.x * 2 - window->InnerRect.GetWidth());
        window->ScrollMax.y = std::max(0.0f, content.y + window->WindowPadding.y * 2 - window->InnerRect.GetHeight());
    }
}

// Puts the keyboard on the stop with its ring and scrolls it whole into view,
// ring and all.
void land_with_ring(ImGuiContext& g, const KeyboardStop& stop) {
    g.NavWindow = stop.window;
    ImGui::SetNavID(stop.id, stop.layer, stop.focus_scope, ImGui::WindowRectAbsToRel(stop.window, stop.rect));
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = g.NavMousePosDirty = true;
    // The toolkit keeps only its own item spacing around a control it scrolls to;
    // the ring reaches further.
    ImRect ring = stop.rect;
    ring.Expand(kFocusRingGap + kFocusRingWidth + 1);
    scroll_ring_into_view(*stop.window, ring);
}

// Hands the move to the toolkit as if it had found it itself for a Tab press in
// the last frame: as this frame starts it scrolls the control into view, moves
// the keyboard there and, for a text field, starts editing it.
void land_by_tab(ImGuiContext& g, const KeyboardStop& stop) {
    know_scroll_ranges(stop.window);
    g.NavLayer = stop.layer;
    ImGuiNavItemData& result = g.NavMoveResultLocal;
    result.Clear();
    result.Window = stop.window;
    result.ID = stop.id;
    result.FocusScopeId = stop.focus_scope;
    result.InFlags = stop.item_flags;
    result.RectRel = ImGui::WindowRectAbsToRel(stop.window, stop.rect);
    result.DistBox = result.DistCenter = result.DistAxial = 0;
    g.NavMoveResultOther.Clear();
    g.NavMoveResultLocalVisible.Clear();
    g.NavTabbingResultFirst.Clear();
    g.NavTabbingDir = +1;
    g.NavTabbingCounter = 0;
    g.NavMoveSubmitted = true;
    g.NavMoveScoringItems = g.NavMoveForwardToNextFrame = false;
    g.NavMoveDir = g.NavMoveClipDir = ImGuiDir_None;
    g.NavMoveFlags = ImGuiNavMoveFlags_Tabbing;
    g.NavMoveScrollFlags = ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY;
    g.NavMoveKeyMods = g.IO.KeyMods;
    // A part's first control that was being looked for would land after this.
    g.NavInitRequest = g.NavInitRequestFromMove = false;
    g.NavInitResultId = 0;
    // The ring shows on every control Tab reaches, a text field's too (the
    // toolkit's Tab leaves it off there), and the pointer's hover gives way.
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = g.NavMousePosDirty = true;
    g.NavInputSource = ImGuiInputSource_Keyboard;
}

}  // namespace

void give_keyboard_to(const KeyboardStop& stop, KeyboardLanding how) {
    ImGuiContext& g = *GImGui;
    if (g.NavWindow == nullptr || g.NavWindow->RootWindow != stop.part()) ImGui::FocusWindow(stop.window);
    switch (how) {
        case KeyboardLanding::InView: land_with_ring(g, stop); break;
        case KeyboardLanding::OutOfView:
            g.NavDisableHighlight = false;
            g.NavDisableMouseHover = g.NavMousePosDirty = true;
            [[fallthrough]];
        case KeyboardLanding::InPlace:
            g.NavWindow = stop.window;
            ImGui::SetNavID(stop.id, stop.layer, stop.focus_scope, ImGui::WindowRectAbsToRel(stop.window, stop.rect));
            break;
        case KeyboardLanding::ByTab: land_by_tab(g, stop); break;
    }
    request_frame_at_once();
}

namespace {

// The table drawn in the window whose row of titles stays as the rest
// scrolls, or null.
const ImGuiTable* table_with_titles(const ImGuiWindow& window) {
    ImGuiContext& g = *GImGui;
    for (int i = 0; i < g.Tables.GetMapSize(); ++i) {
        const ImGuiTable* table = g.Tables.TryGetMapData(i);
        if (table != nullptr && table->InnerWindow == &window && table->FreezeRowsRequest > 0) return table;
    }
    return nullptr;
}

// How far down from the window's top the rows of a table in it that stay as
// the rest scrolls (the row of titles) reach, as last drawn; 0 for none. What
// scrolls under them is hidden.
float frozen_rows_height(const ImGuiWindow& window) {
    const ImGuiTable* table = table_with_titles(window);
    if (table == nullptr) return 0;
    // The toolkit freezes the rows only once the table scrolls; before, the
    // first row, the titles, is as tall as it was drawn.
    const float frozen = table->FreezeRowsCount > 0 ? table->Bg2ClipRectForDrawCmd.Min.y - window.InnerClipRect.Min.y
                                                    : table->LastFirstRowHeight;
    return std::max(0.0f, frozen);
}

// How tall the row of titles of a table in the window is, all of it, as last
// drawn; 0 for none.
float titles_height(const ImGuiWindow& window) {
    const ImGuiTable* table = table_with_titles(window);
    return table != nullptr ? std::max(0.0f, table->LastFirstRowHeight) : 0;
}

// `view`, what shows of the window's view, less what its table's row of
// titles covers: `titles` tall at the top of the window's own view (`top`),
// wherever the windows around cut that view.
ImRect below_titles(ImRect view, float top, float titles) {
    if (titles > 0) view.Min.y = std::min(std::max(view.Min.y, top + titles), view.Max.y);
    return view;
}

}  // namespace

namespace {

// A control taller than its view, which the toolkit just scrolled to (its top,
// as it shows one): where the windows around it cut its view (the list under
// the main area's top edge), they scroll to show that top too, also the other
// way than the control lies from what shows of the view (the main area up as
// Down takes a card taller than the list's view). Those stay where they are,
// and the window itself shows the control's top at the top of what shows of
// its view.
void show_top_of_tall_ring(ImGuiWindow& window, const ImRect& ring, float titles) {
    const ImRect shows = below_titles(view_that_shows(window), window.InnerRect.Min.y, titles);
    const float way = ring.Min.y - shows.Min.y;
    std::vector<std::pair<ImGuiWindow*, float>> held;
    for (ImGuiWindow* w = (window.Flags & ImGuiWindowFlags_ChildWindow) != 0 ? window.ParentWindow : nullptr;
         w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? w->ParentWindow : nullptr) {
        const float next = scroll_y_after_asked(*w);
        if ((way > 0 && next < w->Scroll.y - 0.5f) || (way < 0 && next > w->Scroll.y + 0.5f)) {
            held.emplace_back(w, w->ScrollTarget.y);
            w->ScrollTarget.y = FLT_MAX;
        }
    }
    if (held.empty()) return;
    ImVec2 carried;
    const ImRect view =
        below_titles(view_after_scroll_around(window, &carried), frame_after_scroll_around(window).Min.y, titles);
    // Held, they would leave nothing of the view showing below a table's row
    // of titles (the titles as tall as what shows of the table): they scroll
    // as asked, and the view grows.
    if (view.GetHeight() <= 0) {
        for (const auto& [w, target] : held) w->ScrollTarget.y = target;
        return;
    }
    ImGui::SetScrollY(&window, window.Scroll.y + (ring.Min.y + carried.y - view.Min.y));
}

// Where what shows of the window's view is shorter than the ring, the toolkit
// scrolls the windows around it to make room, also the other way than the
// window itself scrolls: the main area down as Up takes a control above the
// few lines of the list that show below the banners. Those stay where they
// are wherever the control itself, without its ring, fits in what shows.
void hold_windows_scrolling_against(ImGuiWindow& window, const ImRect& ring, float titles) {
    const float own = scroll_y_after_asked(window) - window.Scroll.y;
    if (std::abs(own) < 0.5f) return;
    struct Held {
        ImGuiWindow* window;
        float target;
    };
    std::vector<Held> held;
    for (ImGuiWindow* w = (window.Flags & ImGuiWindowFlags_ChildWindow) != 0 ? window.ParentWindow : nullptr;
         w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? w->ParentWindow : nullptr) {
        const float next = scroll_y_after_asked(*w);
        if ((own < 0 && next > w->Scroll.y + 0.5f) || (own > 0 && next < w->Scroll.y - 0.5f)) {
            held.push_back({w, w->ScrollTarget.y});
            w->ScrollTarget.y = FLT_MAX;
        }
    }
    if (held.empty()) return;
    constexpr float kReach = kFocusRingGap + kFocusRingWidth + 1;
    const ImRect view =
        below_titles(view_after_scroll_around(window), frame_after_scroll_around(window).Min.y, titles);
    if (ring.GetHeight() - 2 * kReach > view.GetHeight())
        for (const Held& h : held) h.window->ScrollTarget.y = h.target;
}

}  // namespace

namespace {

// The toolkit's scroll to a place, window by window outwards, where each
// window around is asked to show only the part of the place its child can
// show at all: a ring reaching past the end of a list (a card's ring above
// the list's top) stays cut however far the main area around it scrolls, and
// the main area would scroll for it all the same.
//
// A table's row of titles (`titles` tall at the top of the window's view)
// stays as the rest scrolls: the window itself makes room for it above the
// place, and the windows around show the place below it.
void scroll_to_within_reach(ImGuiWindow& window, ImRect rect, ImGuiScrollFlags flags, float titles = 0) {
    for (ImGuiWindow* w = &window; w != nullptr;
         w = (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? w->ParentWindow : nullptr) {
        ImRect asked = rect;
        if (w == &window) asked.Min.y -= titles;
        const ImVec2 moved = ImGui::ScrollToRectEx(w, asked, flags | ImGuiScrollFlags_NoScrollParent);
        rect.Translate(ImVec2(-moved.x, -moved.y));
        ImRect reach(w->InnerRect.Min.x - 1, w->InnerRect.Min.y - 1, w->InnerRect.Max.x + 1, w->InnerRect.Max.y + 1);
        if (w == &window) reach.Min.y = std::min(reach.Min.y + 1 + titles, reach.Max.y);
        rect.ClipWithFull(reach);
        if (rect.Min.x >= rect.Max.x || rect.Min.y >= rect.Max.y) return;
    }
}

// How far the window can scroll down: its range as last drawn, or as far as
// what was drawn in it reaches where that range is older (a list first drawn
// as the keyboard lands in it).
float scroll_range_y(const ImGuiWindow& window) {
    const float drawn = window.ContentSizeExplicit.y != 0 ? window.ContentSizeExplicit.y
                                                          : ImFloor(window.DC.CursorMaxPos.y - window.DC.CursorStartPos.y);
    return std::max({window.ScrollMax.y, drawn + window.WindowPadding.y * 2 - window.InnerRect.GetHeight(), 0.0f});
}

// Scrolls the window to `from` + `by`, as far as its range reaches, and the
// windows around it by what that leaves, each from where it was asked to
// scroll: a table no taller than its rows, which has nothing to scroll, leaves
// it all to the main area around it.
void scroll_by_within_ranges(ImGuiWindow& window, float from, float by) {
    for (ImGuiWindow* w = &window; w != nullptr && std::abs(by) >= 0.5f;
         w = (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? w->ParentWindow : nullptr) {
        const float start = w == &window ? from : scroll_y_after_asked(*w);
        const float to = std::clamp(start + by, 0.0f, scroll_range_y(*w));
        if (w == &window || std::abs(to - start) >= 0.5f) ImGui::SetScrollY(w, to);
        by -= to - start;
    }
}

}  // namespace

void scroll_ring_into_view(ImGuiWindow& window, ImRect ring) {
    // The toolkit scrolls the window and those around it. Scrolled up to, the
    // ring stays below a table's row of titles, for which the window itself
    // makes room: the windows around it show the ring, not the room of the
    // titles above it (a row below the titles in a view shorter than both
    // would have scrolled the main area back up), and where the titles cover
    // all they show of the table, they show the ring below them instead.
    // A title of the table itself (its "App" column's) lies in that row, and
    // is shown as any control is: no room is kept above it. Nor is any in a
    // table with nothing to scroll, whose titles go up with the windows
    // around it and never lie over a row (the main area scrolled back up as
    // Down took the row below the titles).
    constexpr float kRingReach = kFocusRingGap + kFocusRingWidth + 1;
    const float top = window.InnerRect.Min.y, titles_tall = titles_height(window);
    const bool a_title = titles_tall > 0 && std::abs(ring.Min.y + kRingReach - top) < 1 &&
                         ring.Max.y - kRingReach <= top + titles_tall + 1;
    const float titles = a_title || scroll_range_y(window) <= 0.5f ? 0.0f : titles_height(window);
    scroll_to_within_reach(window, ring, ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY,
                           titles);
    hold_windows_scrolling_against(window, ring, titles);
    // The toolkit keeps its item spacing above or below the control, and where
    // the control and both spacings are taller than the view it shows the top:
    // a card nearly as tall as the list's view lost its ring's lower edge. The
    // spacing gives way to the ring there. Both are measured where the windows
    // around it just asked to scroll to: a list the main area showed only the
    // top of, which the main area scrolls up, shows more of its view then,
    // and its own scroll must not make up for the main area's again.
    const ImRect ring_now = ring;
    ImVec2 carried;
    const ImRect view =
        below_titles(view_after_scroll_around(window, &carried), frame_after_scroll_around(window).Min.y, titles);
    ring.Translate(carried);
    const float room = view.GetHeight() - ring.GetHeight();
    if (room < 0) {
        constexpr float kReach = kFocusRingGap + kFocusRingWidth + 1;
        ImGuiWindow* around = (window.Flags & ImGuiWindowFlags_ChildWindow) != 0 ? window.ParentWindow : nullptr;
        if (titles > 0 && around != nullptr && ring.GetHeight() - 2 * kReach > view.GetHeight()) {
            // A table's row that doesn't fit below its titles in what shows
            // (a row at 400 % in a small window, the titles filling most of
            // the main area): the table keeps it just below them, and the
            // windows around show it as they would a table without titles,
            // which go up out of sight with them. Whole with its ring where
            // it fits, else whole, else from its top.
            const float own = scroll_y_after_asked(window) - window.Scroll.y;
            ImRect placed = ring;
            placed.TranslateY(-own);
            const ImRect shows = view_after_scroll_around(window);
            float by = 0;
            if (placed.GetHeight() <= shows.GetHeight())
                by = placed.Min.y < shows.Min.y ? placed.Min.y - shows.Min.y : std::max(0.0f, placed.Max.y - shows.Max.y);
            else if (placed.GetHeight() - 2 * kReach <= shows.GetHeight())
                by = placed.GetCenter().y - shows.GetCenter().y;
            else
                by = placed.Min.y + kReach - shows.Min.y;
            if (std::abs(by) >= 0.5f) {
                scroll_by_within_ranges(*around, scroll_y_after_asked(*around), by);
                return;
            }
        }
        // The ring doesn't fit, the toolkit shows its top: a control that fits
        // without its ring (a sheet's body shorter than a row and its ring) is
        // shown whole instead, in the middle of the view.
        if (ring.GetHeight() - 2 * kReach <= view.GetHeight()) {
            // Where windows around it brought the control into view (the main
            // area up, as Up took a card's button above the few lines of the
            // list that show), the nearest of them stops short by as much,
            // rather than the window scrolling back the other way. The
            // window's own scroll asked for (a table's rows, as Shift+Tab
            // takes its last "…") moves the control too: only what it leaves
            // is made up.
            const float own = scroll_y_after_asked(window) - window.Scroll.y;
            const float by = ring.GetCenter().y - own - view.GetCenter().y;
            while (around != nullptr && std::abs(scroll_y_after_asked(*around) - around->Scroll.y) < 0.5f)
                around = (around->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? around->ParentWindow : nullptr;
            if (around != nullptr && by * carried.y > 0 && std::abs(by) <= std::abs(carried.y))
                ImGui::SetScrollY(around, scroll_y_after_asked(*around) + by);
            else
                scroll_by_within_ranges(window, window.Scroll.y + own, by);
            return;
        }
        // A table with nothing to scroll keeps no titles in place: they go
        // up with the windows around it, which show the row's top instead.
        show_top_of_tall_ring(window, ring_now, scroll_range_y(window) > 0.5f ? titles : 0.0f);
        return;
    }
    // What of the ring lies past the window's own edges, or under its titles,
    // at either end of its range no scroll shows: the ring round a title of a
    // table with nothing to scroll, above the table's top, or round its first
    // row, under the titles, which move with it as the windows around scroll.
    // Those don't scroll for it.
    const float range = scroll_range_y(window);
    ring.Min.y = std::max(ring.Min.y, window.InnerRect.Min.y + titles + carried.y - window.Scroll.y);
    ring.Max.y = std::min(ring.Max.y, window.InnerRect.Max.y + carried.y + std::max(range - window.Scroll.y, 0.0f));
    if (ring.Min.y >= view.Min.y && ring.Max.y <= view.Max.y) return;
    const float margin = std::min(GImGui->Style.ItemSpacing.y, room * 0.5f);
    const float by = ring.Min.y < view.Min.y ? ring.Min.y - margin - view.Min.y : ring.Max.y + margin - view.Max.y;
    scroll_by_within_ranges(window, window.Scroll.y, by);
}

bool keep_tall_control_in_place(ImGuiWindow& window, const ImRect& control) {
    const float titles = titles_height(window);
    const ImRect shows = below_titles(view_that_shows(window), window.InnerRect.Min.y, titles);
    const float own = window.InnerRect.GetHeight() - titles;
    constexpr float kReach = kFocusRingGap + kFocusRingWidth + 1;
    if (control.GetHeight() <= own || control.Min.y < shows.Min.y - 0.5f || control.Min.y > shows.Min.y + kReach + 0.5f)
        return false;
    for (ImGuiWindow* w = &window; w != nullptr;
         w = (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? w->ParentWindow : nullptr)
        w->ScrollTarget.y = FLT_MAX;
    return true;
}

void end_stops_frame() {
    Stops& state = stops_state();
    for (KeyboardStop& stop : state.drawing) stop.covered = covered_as_frame_ended(stop.part()->ID, stop.id);
    state.drawn = std::move(state.drawing);
    state.drawing.clear();
}

}  // namespace marovela::ui
