// The arrows: the next control that way, the columns' order, and reading by line.
#include "ui/kit/keyboard/arrows.hpp"

#include "ui/kit/context_state.hpp"
#include "ui/kit/keyboard/nav_state.hpp"
#include "ui/kit/keyboard/reading.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/keyboard/view.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/widget_core.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace marovela::ui {
namespace {

// The toolkit's moves that no arrow asked for: Tab's, the page keys', one
// forwarded from the last frame.
constexpr ImGuiNavMoveFlags kNotAnArrow = ImGuiNavMoveFlags_Tabbing | ImGuiNavMoveFlags_AlsoScoreVisibleSet |
                                          ImGuiNavMoveFlags_ScrollToEdgeY | ImGuiNavMoveFlags_Forwarded;

// The stops drawn in a window while a KeyboardColumns lived, by their place in
// the frame's stops.
struct ColumnRegion {
    ImGuiWindow* window = nullptr;
    std::size_t first = 0;
    std::size_t end = 0;
};

struct Columns {
    std::vector<ColumnRegion> drawing;  // the frame being drawn
    std::vector<ColumnRegion> drawn;    // the last frame drawn
};

Columns& columns_state() { return context_state<Columns>(); }

// An Up or Down that scrolled its region to a region inside it lying wholly
// out of sight that way, which drew nothing there (the list below the toolbar
// in a small window zoomed far in): the keyboard lands in it once it is drawn.
struct EnteringUnseen {
    int frame = 0;        // the frame that scrolled
    ImGuiID inner = 0;    // the region entered
    ImGuiID region = 0;   // the region scrolled
    float back_to = 0;    // the region's scroll before, should the one entered hold no control
    bool down = false;
    int waited = 0;
};
constexpr int kUnseenWaitFrames = 3;

std::optional<EnteringUnseen>& entering_unseen() { return context_state<std::optional<EnteringUnseen>>(); }

// An arrow read in a frame whose window lost the keyboard as it ended (the
// sheet, dialog or menu it was pressed in closed by the Escape pressed with
// it): its move, scored among the controls of what closed, is dropped, and the
// arrow is pressed again as the next frame starts, from where the keyboard
// went back to.
struct CarriedArrow {
    int read_frame = -1;                 // the frame an arrow was read in
    const ImGuiWindow* read_in = nullptr;  // the window part with the keyboard then
    ImGuiDir dir = ImGuiDir_None;
    int carried_from = -1;  // the frame that carried it on
    int key = -1;           // the key pressed again in this frame, to put back as it was
    bool was_down = false;
    int last_carried = -1;
    bool unplaced = false;
    int waited = 0;  // frames carried on one after the other
};
constexpr int kArrowWaitFrames = 60;

// Where an Up or Down arrow goes in a column region of the last frame.
struct ColumnMove {
    ImGuiNavItemData result;
    bool against_arrow = false;  // on to another column's top (or bottom, going up)
};

// The controls of a column region that an arrow can take, in drawing order.
std::vector<const KeyboardStop*> column_stops(const ColumnRegion& region) {
    const std::span<const KeyboardStop> stops = drawn_stops();
    std::vector<const KeyboardStop*> taken;
    for (std::size_t i = region.first; i < region.end && i < stops.size(); ++i) {
        const KeyboardStop& stop = stops[i];
        if (stop.window == region.window && stop.may_take_keyboard())
            taken.push_back(&stop);
    }
    return taken;
}

ColumnMove column_result(const KeyboardStop& to, const ImRect& from, bool down) {
    ColumnMove move;
    move.result.Window = to.window;
    move.result.ID = to.id;
    move.result.FocusScopeId = to.focus_scope;
    move.result.RectRel = ImGui::WindowRectAbsToRel(to.window, to.rect);
    move.result.DistBox = move.result.DistCenter = move.result.DistAxial = 0;
    move.against_arrow = down ? to.rect.Min.y < from.Min.y : to.rect.Min.y > from.Min.y;
    return move;
}

// The move for the arrow pressed (`down` or up) from the control that holds the
// keyboard, given the toolkit's choice (0 for none); nothing when the toolkit's
// choice stands.
std::optional<ColumnMove> column_move(bool down, ImGuiID chosen) {
    ImGuiContext& g = *GImGui;
    if (g.NavId == 0 || g.NavWindow == nullptr) return std::nullopt;
    for (const ColumnRegion& region : columns_state().drawn) {
        const std::vector<const KeyboardStop*> stops = column_stops(region);
        if (stops.empty()) continue;
        const auto from = std::ranges::find_if(stops, [&](const KeyboardStop* s) { return s->id == g.NavId; });
        if (from != stops.end()) {
            // Leaving the region from its ends is the toolkit's.
            if (down ? from + 1 == stops.end() : from == stops.begin()) return std::nullopt;
            return column_result(**(down ? from + 1 : from - 1), (*from)->rect, down);
        }
        const bool into = std::ranges::any_of(stops, [&](const KeyboardStop* s) { return s->id == chosen; });
        if (chosen != 0 && into) {
            const ImRect held = keyboard_rect(*g.NavWindow);
            return column_result(down ? *stops.front() : *stops.back(), held, down);
        }
    }
    return std::nullopt;
}

// Two controls lie in a row when they overlap in height by more than the
// point two rows' borders share (cards one above the other; a form's rows in
// two columns, offset by a point, where a field ends a point below the top of
// the row across).
constexpr float kRowOverlap = 1.5f;

// The control nearest on the left (`left`) or the right of `at` among `stops`,
// or null: in its row first (overlapping it in height, kRowOverlap), the
// nearest sideways, the control beside it before one further along; of those
// equally near (a column's controls across, all at its left edge), the one
// most level with it, its middle nearest; then, with none in its row, the one
// nearest in height. With `level_only` only a control in its row counts.
const KeyboardStop* stop_beside(std::span<const KeyboardStop* const> stops, const ImRect& at, bool left,
                                bool level_only) {
    const KeyboardStop* best = nullptr;
    float best_rise = 0, best_gap = 0, best_off = 0;
    const float middle = at.GetCenter().y;
    for (const KeyboardStop* stop : stops) {
        const ImRect& r = stop->rect;
        // Controls side by side touch, their shared edge placed a fraction
        // apart in a zoomed window (the theme's segments at 259 %).
        if (left ? r.Max.x > at.Min.x + 0.5f : r.Min.x < at.Max.x - 0.5f) continue;
        const float overlap = std::min(r.Max.y, at.Max.y) - std::max(r.Min.y, at.Min.y);
        const bool in_row = overlap > kRowOverlap;
        if (level_only && !in_row) continue;
        const float rise = in_row ? 0.0f : std::max(0.0f, std::max(r.Min.y - at.Max.y, at.Min.y - r.Max.y)) + 1;
        const float sideways = left ? at.Min.x - r.Max.x : r.Min.x - at.Max.x;
        const float off = std::abs(r.GetCenter().y - middle);
        const bool nearer = best == nullptr || rise < best_rise ||
                            (rise == best_rise && (sideways < best_gap - 0.5f ||
                                                   (sideways <= best_gap + 0.5f && off < best_off)));
        if (nearer) {
            best = stop;
            best_rise = rise;
            best_gap = sideways;
            best_off = off;
        }
    }
    return best;
}

// The control level with `held` on its left (`left`) or right in its window, the
// one beside it in its row, or null: never one that encloses it (a card around
// its buttons).
const KeyboardStop* beside_in_row(const KeyboardStop& held, bool left) {
    std::vector<const KeyboardStop*> row;
    for (const KeyboardStop& stop : drawn_stops())
        if (stop.window == held.window && stop.id != held.id && stop.may_take_keyboard() &&
            !stop.rect.Contains(held.rect))
            row.push_back(&stop);
    return stop_beside(row, held.rect, left, /*level_only=*/true);
}

// The move for Left (`left`) or Right from the control that holds the keyboard in
// a column region of the last frame; nothing when the toolkit's choice stands.
std::optional<ColumnMove> column_side_move(bool left) {
    ImGuiContext& g = *GImGui;
    if (g.NavId == 0 || g.NavWindow == nullptr) return std::nullopt;
    for (const ColumnRegion& region : columns_state().drawn) {
        const std::vector<const KeyboardStop*> stops = column_stops(region);
        const auto from = std::ranges::find_if(stops, [&](const KeyboardStop* s) { return s->id == g.NavId; });
        if (from == stops.end()) continue;
        const KeyboardStop* best = stop_beside(stops, (*from)->rect, left, /*level_only=*/false);
        if (best == nullptr) return std::nullopt;
        return column_result(*best, (*from)->rect, /*down=*/true);
    }
    return std::nullopt;
}

// The result the toolkit is about to take for the move it scored, as it chooses.
const ImGuiNavItemData* pending_result(ImGuiContext& g) {
    const ImGuiNavItemData& local = g.NavMoveResultLocal;
    const ImGuiNavItemData& other = g.NavMoveResultOther;
    const ImGuiNavItemData* result = local.ID != 0 ? &local : other.ID != 0 ? &other : nullptr;
    if (result == &local && other.ID != 0 && other.Window != nullptr && other.Window->ParentWindow == g.NavWindow &&
        (other.DistBox < local.DistBox || (other.DistBox == local.DistBox && other.DistCenter < local.DistCenter)))
        result = &other;
    return result;
}

// The control an Up or Down arrow goes to in `region` from `from` (the control
// with the keyboard, inside the region or above or below it) by the stops of
// the last frame, when the toolkit found none: it scores only what it was shown
// of the region, and from a control outside a list the list's next control may
// lie wholly below its view. The nearest row that way, and in it the control
// nearest sideways.
const KeyboardStop* next_stop_in_region(ImGuiWindow& region, const ImRect& from, bool down,
                                        bool (*passed_over)(ImGuiWindow&, const ImRect&, bool) = nullptr) {
    const KeyboardStop* best = nullptr;
    for (const KeyboardStop& stop : drawn_stops()) {
        if (!stop.may_take_keyboard() || !ImGui::IsWindowChildOf(stop.window, &region, false))
            continue;
        if (passed_over != nullptr && passed_over(*stop.window, from, down)) continue;
        const ImRect& r = stop.rect;
        if (r.Contains(from)) continue;  // a card around the control arrowed from
        if (down ? r.Min.y < from.Max.y - 0.5f : r.Max.y > from.Min.y + 0.5f) continue;
        if (best == nullptr) {
            best = &stop;
            continue;
        }
        const float row = down ? r.Min.y - best->rect.Min.y : best->rect.Max.y - r.Max.y;
        const float sideways = std::abs(r.GetCenter().x - from.GetCenter().x) -
                               std::abs(best->rect.GetCenter().x - from.GetCenter().x);
        if (row < -0.5f || (row <= 0.5f && sideways < 0)) best = &stop;
    }
    return best;
}

// Where a region's view lies: what shows of it, or, where the region around
// cuts it to nothing, where its own frame puts it (the list below a main area
// whose view ends across the search field's foot, which clips the list's view
// to a line at its own lower edge, above the field's foot).
ImRect view_where_it_lies(const ImGuiWindow& region) {
    return region.InnerClipRect.GetHeight() >= 1 ? region.InnerClipRect : region.InnerRect;
}

// Whether a control drawn in `window` lies in a region of its own, inside the
// one being read, whose view lies the other way from `from` than the arrow
// goes: the list below the toolbar for Up from the toolbar, whose controls the
// list scrolled away above its view would count as lying above the toolbar.
bool in_region_the_other_way(ImGuiWindow& window, const ImRect& from, bool down) {
    const ImGuiWindow* inner = region_around(&window);
    ImGuiWindow* nav = GImGui->NavWindow;
    if (inner == nullptr || nav == nullptr || ImGui::IsWindowChildOf(nav, const_cast<ImGuiWindow*>(inner), false))
        return false;
    const ImRect view = view_where_it_lies(*inner);
    return down ? view.Min.y < from.Max.y - 0.5f : view.Max.y > from.Min.y + 0.5f;
}

void take_result(ImGuiContext& g, const ImGuiNavItemData& result) {
    g.NavMoveResultLocal = result;
    g.NavMoveResultOther.Clear();
    g.NavMoveResultLocalVisible.Clear();
}

// Whether the next control of an Up or Down arrow, from the control that holds
// the keyboard in `nav`, fits in the region's view together with what lies
// between the two: the rest of the region where the control lies outside it
// (a sheet's footer), the region's start where the keyboard comes from outside
// (the toolbar above the list). A control taller than half the view counts by
// half a view of it, so that a large card still takes the keyboard when its top
// is near. Null `to` is no control at all.
bool fits_in_view(ImGuiContext& g, ImGuiWindow& region, const ImGuiNavItemData* to, bool down) {
    if (to == nullptr) return false;
    ImGuiWindow* nav = g.NavWindow;
    const ImRect view = region.InnerClipRect;
    const float content_top = view.Min.y - region.Scroll.y;
    const float content_bottom = view.Max.y + (region.ScrollMax.y - region.Scroll.y);
    const bool from_inside = region_around(nav) == &region;
    const ImRect from = keyboard_rect(*nav);
    const float start = from_inside ? (down ? from.Max.y : from.Min.y) : (down ? content_top : content_bottom);
    const float ring = kFocusRingGap + kFocusRingWidth;
    float needed = 0;
    if (ImGui::IsWindowChildOf(to->Window, &region, /*popup_hierarchy=*/false)) {
        const ImRect control = ImGui::WindowRectRelToAbs(to->Window, to->RectRel);
        const float between = std::max(0.0f, down ? control.Min.y - start : start - control.Max.y);
        needed = between + std::min(control.GetHeight() + 2 * ring, view.GetHeight() / 2);
    } else {
        needed = std::max(0.0f, down ? content_bottom - start : start - content_top);
    }
    return needed <= view.GetHeight();
}

// Whether `to`, a control past the region's view that way, shows once scrolled
// into view with its ring (and the spacing the scroll keeps beyond it) with no
// more than the view's height of scrolling: the text between it and the view's
// edge then shows, none of it passed over. A control taller than half the view
// counts by half a view, as in fits_in_view.
bool fits_past_edge(const ImGuiWindow& region, const KeyboardStop& to, bool down) {
    const ImRect view = region.InnerClipRect;
    const ImRect control = placed_after_scroll(*to.window, to.rect);
    const float reach = kFocusRingGap + kFocusRingWidth + 1 + GImGui->Style.ItemSpacing.y;
    const float between = std::max(0.0f, down ? control.Min.y - view.Max.y : view.Min.y - control.Max.y);
    return between + std::min(control.GetHeight() + reach, view.GetHeight() / 2) <= view.GetHeight();
}

// The arrow takes the region's next control that way from `from`, past regions
// inside it whose view lies the other way; where there is none, the keyboard
// stays where it is.
void take_next_or_stay(ImGuiContext& g, ImGuiWindow& region, const ImRect& from, const ImRect& held, bool down) {
    if (const KeyboardStop* next = next_stop_in_region(region, from, down, in_region_the_other_way))
        take_result(g, column_result(*next, held, down).result);
    else
        drop_move(g);
}

// From a control that reaches past the edge of its region's view behind the
// arrow (a card taller than the view, where a page key left the keyboard), the
// toolkit measures from the control's far edge, out of view, and takes a
// control of the card scrolled away behind the view's edge, which the region
// would then scroll back to. The arrow starts from the view's edge instead:
// the first control past it that way, or none. Whether it did.
bool start_tall_control_at_edge(ImGuiContext& g, ImGuiWindow& region, bool down) {
    const ImGuiNavItemData* result = pending_result(g);
    if (result == nullptr || region_around(g.NavWindow) != &region) return false;
    const ImRect held = keyboard_rect(*g.NavWindow);
    const ImRect view = region.InnerClipRect;
    if (down ? held.Min.y >= view.Min.y - 0.5f : held.Max.y <= view.Max.y + 0.5f) return false;
    const ImRect to = ImGui::WindowRectRelToAbs(result->Window, result->RectRel);
    const float reach = kFocusRingGap + kFocusRingWidth + 1;
    if (down ? to.Min.y - reach >= view.Min.y - 0.5f : to.Max.y + reach <= view.Max.y + 0.5f) return false;
    const float edge = down ? view.Min.y : view.Max.y;
    const ImRect from(held.Min.x, edge, held.Max.x, edge);
    take_next_or_stay(g, region, from, held, down);
    return true;
}

// Up and Down take a control around the one with the keyboard (a card around
// its buttons, whose middle lies below the button in its top row) only where
// its edge behind the arrow shows: the toolkit would take it wherever it lies,
// and scroll back to the card's top above the view. The next control that way
// past the one with the keyboard is taken instead, or none. Whether it did.
bool pass_enclosing_control(ImGuiContext& g, ImGuiWindow& region, bool down) {
    const ImGuiNavItemData* result = pending_result(g);
    const KeyboardStop* held = drawn_stop(g.NavId);
    const KeyboardStop* to = result != nullptr ? drawn_stop(result->ID) : nullptr;
    if (held == nullptr || to == nullptr || to == held || !to->rect.Contains(held->rect)) return false;
    const ImRect view = view_that_shows(*to->window);
    if (down ? to->rect.Min.y >= view.Min.y - 0.5f : to->rect.Max.y <= view.Max.y + 0.5f) return false;
    take_next_or_stay(g, region, held->rect, held->rect, down);
    return true;
}

// Up and Down from outside a region (the toolbar above the list) take a
// control in it only where its edge behind the arrow shows: the toolkit takes
// a card whose top the list scrolled away above its view, and scrolls back to
// that top, above the control the arrow left. The region's first control past
// the edge of its view is taken instead, or none; but where none lies past it
// (the list at its end, its last "Learn more" cut by a few points at its top),
// the control the edge cuts is taken where most of it shows: showing it whole
// passes nothing unseen. Whether it did.
bool enter_past_a_cut_control(ImGuiContext& g, bool down) {
    const ImGuiNavItemData* result = pending_result(g);
    const KeyboardStop* held = drawn_stop(g.NavId);
    const KeyboardStop* to = result != nullptr ? drawn_stop(result->ID) : nullptr;
    if (held == nullptr || to == nullptr || to == held) return false;
    ImGuiWindow* inner = region_around(to->window);
    if (inner == nullptr || ImGui::IsWindowChildOf(held->window, inner, /*popup_hierarchy=*/false)) return false;
    const ImRect view = inner->InnerClipRect;
    if (down ? to->rect.Min.y >= view.Min.y - 0.5f : to->rect.Max.y <= view.Max.y + 0.5f) return false;
    const float edge = down ? view.Min.y : view.Max.y;
    const ImRect from(held->rect.Min.x, edge, held->rect.Max.x, edge);
    const bool mostly_shows = down ? to->rect.GetCenter().y >= edge : to->rect.GetCenter().y <= edge;
    if (mostly_shows && next_stop_in_region(*inner, from, down, in_region_the_other_way) == nullptr) return true;
    take_next_or_stay(g, *inner, from, held->rect, down);
    return true;
}

// The control an Up (`down` false) or Down from `held`, outside the largest
// region inside `region`, takes in it where that region's view lies that way
// and none of its controls shows (also where none of its view shows): the
// nearest past the edge of its view the arrow comes from. Null where there is
// none, or the region lies otherwise.
// With `itself`, `region` itself where the keyboard lies outside it (the
// search field above the list, in a main area that doesn't scroll).
const KeyboardStop* enter_region_that_way(ImGuiContext& g, ImGuiWindow& region, const ImRect& held, bool down,
                                          bool itself = false) {
    ImGuiWindow* inner = region_inside(g, region, g.FrameCount);
    if (itself && !ImGui::IsWindowChildOf(g.NavWindow, &region, /*popup_hierarchy=*/false)) inner = &region;
    if (inner == nullptr || ImGui::IsWindowChildOf(g.NavWindow, inner, /*popup_hierarchy=*/false) ||
        is_read_as_text(g, *inner))
        return nullptr;
    const ImRect view = view_where_it_lies(*inner);
    const bool that_way = down ? view.Min.y >= held.Max.y - 0.5f : view.Max.y <= held.Min.y + 0.5f;
    if (!that_way || stop_in_view(*inner, /*last=*/!down) != nullptr) return nullptr;
    return stop_past_view(*inner, /*down=*/!down);
}

// The region inside `region` that lies wholly past the edge of its view that
// way from `held`, out of sight, with none of its controls drawn (a list the
// main area scrolled away below, which draws nothing while none of it shows):
// the nearest, or null.
ImGuiWindow* unseen_region_that_way(ImGuiContext& g, ImGuiWindow& region, const ImRect& held, bool down) {
    const ImRect view = region.InnerClipRect;
    ImGuiWindow* nearest = nullptr;
    for (ImGuiWindow* w : g.Windows) {
        if (w == &region || (w->Flags & ImGuiWindowFlags_ChildWindow) == 0 || !w->WasActive || is_menu(*w) ||
            !ImGui::IsWindowChildOf(w, &region, /*popup_hierarchy=*/false))
            continue;
        const ImRect frame = w->Rect();
        const bool past = down ? frame.Min.y >= view.Max.y - 0.5f && frame.Min.y >= held.Max.y - 0.5f
                               : frame.Max.y <= view.Min.y + 0.5f && frame.Max.y <= held.Min.y + 0.5f;
        if (!past || frame.GetHeight() < 1) continue;
        const bool drew = std::ranges::any_of(drawn_stops(), [&](const KeyboardStop& stop) {
            return ImGui::IsWindowChildOf(stop.window, w, /*popup_hierarchy=*/false);
        });
        if (drew) continue;
        if (nearest == nullptr || (down ? frame.Min.y < nearest->Rect().Min.y : frame.Max.y > nearest->Rect().Max.y))
            nearest = w;
    }
    return nearest;
}

// The arrow scrolls `region` to bring the edge of `unseen`, a region inside
// it out of sight that way, to its view's edge; the keyboard lands in it once
// it is drawn (land_in_unseen_region).
void enter_unseen_region(ImGuiContext& g, ImGuiWindow& region, ImGuiWindow& unseen, bool down) {
    drop_move(g);
    const ImRect frame = unseen.Rect();
    const ImRect view = region.InnerClipRect;
    entering_unseen() = EnteringUnseen{g.FrameCount, unseen.ID, region.ID, region.Scroll.y, down, 0};
    scroll_region_to(region, region.Scroll.y + (down ? frame.Min.y - view.Min.y : frame.Max.y - view.Max.y));
    request_frame_at_once();
}

// Past the last control that way with no text to read: the region scrolls on
// by a line, only while the ring of the control with the keyboard stays in
// view, so that a held arrow at the end of the list keeps it.
void scroll_on_keeping_ring(ImGuiContext& g, ImGuiWindow& region, bool down) {
    float by = reading_line(g, region);
    ImRect ring = keyboard_rect(*g.NavWindow);
    ring.Expand(kFocusRingGap + kFocusRingWidth);
    const ImRect view = region.InnerClipRect;
    by = std::min(by, std::max(0.0f, down ? ring.Min.y - view.Min.y : view.Max.y - ring.Max.y));
    scroll_region_to(region, region.Scroll.y + (down ? by : -by));
}

// The toolkit took where an arrow of this frame moves from as it read the keys;
// a landing after that (a page key's or Home's or End's, a window taking the
// keyboard, the switch between the parts let go) put the keyboard elsewhere, and
// the arrow moves from there: from where the control lies once the scroll the
// landing asked for is drawn, as the controls it is scored against will.
void aim_arrow_from_landing(ImGuiContext& g) {
    if (!g.NavMoveSubmitted || g.NavMoveDir == ImGuiDir_None || (g.NavMoveFlags & kNotAnArrow) != 0) return;
    ImGuiWindow* nav = g.NavWindow;
    if (nav == nullptr || g.NavId == 0 || nav->NavRectRel[g.NavLayer].IsInverted()) return;
    // The toolkit scores from a line down the control's left edge.
    const auto scoring = [](ImRect rect) {
        rect.Min.x = std::min(rect.Min.x + 1.0f, rect.Max.x);
        rect.Max.x = rect.Min.x;
        return rect;
    };
    const ImRect held = keyboard_rect(*nav, g.NavLayer);
    if (scoring(held).Min.x == g.NavScoringRect.Min.x && scoring(held).Min.y == g.NavScoringRect.Min.y &&
        scoring(held).Max.y == g.NavScoringRect.Max.y)
        return;
    const ImRect from = scoring(placed_after_scroll(*nav, held));
    g.NavScoringRect = from;
    g.NavScoringNoClipRect = from;
}

}  // namespace

KeyboardColumns::KeyboardColumns() : m_window(ImGui::GetCurrentWindow()), m_first(stops_of_this_frame().size()) {}

KeyboardColumns::~KeyboardColumns() {
    columns_state().drawing.push_back(ColumnRegion{m_window, m_first, stops_of_this_frame().size()});
}

ImGuiWindow* arrow_region(ImGuiContext& g, bool down) {
    ImGuiWindow* region = g.NavWindow != nullptr ? reading_region(g, g.NavWindow, g.FrameCount) : nullptr;
    if (region == nullptr || !at_its_end(*region, down)) return region;
    // A region at its end that way around the control with the keyboard may
    // hold another that scrolls on its own, that way from the control: the
    // main area scrolled to its end, with the list below the toolbar. The
    // arrow goes on into that one.
    const ImRect held = keyboard_rect(*g.NavWindow);
    ImGuiWindow* inner = region_around(g.NavWindow) == region ? region_inside(g, *region, g.FrameCount) : nullptr;
    const bool that_way = inner != nullptr && (down ? inner->InnerClipRect.Min.y >= held.Max.y - 0.5f
                                                    : inner->InnerClipRect.Max.y <= held.Min.y + 0.5f);
    return that_way && !at_its_end(*inner, down) ? inner : region;
}

void arrows_before_keys(ImGuiContext& g) {
    if (!g.NavMoveSubmitted || g.NavLayer != ImGuiNavLayer_Main || g.NavWindow == nullptr) return;
    if ((g.NavMoveFlags & kNotAnArrow) != 0) return;
    if (g.NavMoveDir == ImGuiDir_Left || g.NavMoveDir == ImGuiDir_Right) {
        // The toolkit's Left and Right don't cross a region's columns; the region
        // knows its controls and takes the one level with this one.
        const bool left = g.NavMoveDir == ImGuiDir_Left;
        if (const std::optional<ColumnMove> side = column_side_move(left)) {
            take_result(g, side->result);
            return;
        }
        // The toolkit measures a control that encloses the one with the keyboard
        // (a card around its buttons) from its centre, and where the view shows
        // only a strip of it, takes it sideways before the button beside this
        // one; it scores the controls by what shows of them, so that from a
        // control left as a strip at the view's edge a control hidden below,
        // clipped to that edge, can win over the one beside it. The control
        // beside it in its row is taken instead, whenever there is one; where
        // there is none, an enclosing control is not taken either, and another
        // row's control only as the toolkit chose it.
        const ImGuiNavItemData* chosen = pending_result(g);
        const KeyboardStop* held = drawn_stop(g.NavId);
        if (held == nullptr) return;
        const KeyboardStop* to = chosen != nullptr ? drawn_stop(chosen->ID) : nullptr;
        const bool encloses = to != nullptr && to != held && to->rect.Contains(held->rect);
        // Nor is a control inside the one with the keyboard (a card's own
        // link or "…") beside it: the next card in its row goes first.
        const bool inside = to != nullptr && to != held && held->rect.Contains(to->rect);
        const bool level = to != nullptr && std::min(to->rect.Max.y, held->rect.Max.y) -
                                                    std::max(to->rect.Min.y, held->rect.Min.y) > kRowOverlap;
        // Nor a control around others further off than the one beside it in its
        // row (the next card, past a button's "…" the wheel left cut at the
        // view's edge).
        const KeyboardStop* beside = beside_in_row(*held, left);
        const auto gap = [&](const KeyboardStop& s) {
            return left ? held->rect.Min.x - s.rect.Max.x : s.rect.Min.x - held->rect.Max.x;
        };
        const auto around_others = [&](const KeyboardStop& s) {
            return std::ranges::any_of(drawn_stops(), [&](const KeyboardStop& o) {
                return o.id != s.id && o.window == s.window && s.rect.Contains(o.rect);
            });
        };
        const bool further = to != nullptr && beside != nullptr && beside != to && gap(*beside) < gap(*to) &&
                             around_others(*to);
        // Nor one that starts short of this one's far edge, where one lies
        // beside it (a card's Install in the list, hidden above its view but
        // level with the toolbar's button by its place, taken over the
        // search field beside the button).
        const bool short_of_it = to != nullptr && beside != nullptr && beside != to && gap(*to) < -0.5f;
        if (to != nullptr && level && !encloses && !inside && !further && !short_of_it) return;
        // Nor a row above its own: from a strip at the view's top the toolkit
        // takes a control hidden above as readily as one beside.
        const bool above = to != nullptr && to->rect.GetCenter().y < held->rect.Min.y;
        if (beside != nullptr)
            take_result(g, column_result(*beside, held->rect, /*down=*/true).result);
        else if (encloses || above)
            drop_move(g);
        return;
    }
    if (g.NavMoveDir != ImGuiDir_Up && g.NavMoveDir != ImGuiDir_Down) return;
    const bool down = g.NavMoveDir == ImGuiDir_Down;
    // In a region laid out in columns the arrow follows the columns' order. Going
    // on to another column's top is taken at once, wherever it lies: scrolling
    // by a line on the way would only take the view further from it.
    const ImGuiNavItemData* chosen = pending_result(g);
    if (const std::optional<ColumnMove> column = column_move(down, chosen != nullptr ? chosen->ID : 0)) {
        take_result(g, column->result);
        if (column->against_arrow) return;
    }
    if (enter_past_a_cut_control(g, down)) return;
    ImGuiWindow* region = reading_region(g, g.NavWindow, g.FrameCount);
    if (region == nullptr) return;
    if (start_tall_control_at_edge(g, *region, down) || pass_enclosing_control(g, *region, down)) return;
    region = arrow_region(g, down);
    if (at_its_end(*region, down)) {
        // Where the toolkit found nothing, a region inside that lies that way
        // and shows none of its controls (the list at its end, showing the
        // range's cells below the search field; the settings' body showing a
        // heading above their footer, the sheet at its top) is entered at the
        // edge of its view the arrow comes from.
        if (pending_result(g) == nullptr && !is_read_as_text(g, *region)) {
            const ImRect held = keyboard_rect(*g.NavWindow);
            if (const KeyboardStop* entry = enter_region_that_way(g, *region, held, down, /*itself=*/true))
                take_result(g, column_result(*entry, held, down).result);
        }
        return;
    }
    const ImGuiNavItemData* result = pending_result(g);
    const bool from_inside = region_around(g.NavWindow) == region;
    // The toolkit's choice lies in a region inside this one whose view lies
    // the other way: the next control that way outside such regions is taken,
    // or none.
    if (result != nullptr && in_region_the_other_way(*result->Window, keyboard_rect(*g.NavWindow), down)) {
        const ImRect held = keyboard_rect(*g.NavWindow);
        take_next_or_stay(g, *region, held, held, down);
        return;
    }
    // From outside the region the arrow goes into it only where its view lies
    // that way: Up from the announcement above the list never takes a control
    // of the list that the list scrolled away above its view.
    if (!from_inside) {
        const ImRect held = keyboard_rect(*g.NavWindow);
        const ImRect view = region->InnerClipRect;
        if (down ? view.Min.y < held.Max.y - 0.5f : view.Max.y > held.Min.y + 0.5f) return;
    }
    // Where the toolkit found nothing, or would leave the region from inside it
    // while a control of the region still lies that way (the toolkit scores only
    // what shows of the region), the region's next control is taken; never one
    // of a region inside it whose view lies the other way (Down from a sheet's
    // Done into its body above, whose controls lie below Done only as laid out).
    const bool leaves = result != nullptr && from_inside && !ImGui::IsWindowChildOf(result->Window, region, false);
    if ((result == nullptr || leaves) && !is_read_as_text(g, *region)) {
        const ImRect held = keyboard_rect(*g.NavWindow);
        if (const KeyboardStop* next = next_stop_in_region(*region, held, down, in_region_the_other_way)) {
            take_result(g, column_result(*next, held, down).result);
            return;
        }
        // A region inside this one that lies that way, none of whose controls
        // shows (the settings' body above their footer at 259 %, showing only
        // a heading, the sheet scrolling as a whole): the arrow enters it at
        // the edge of its view it comes from, taking the control nearest past
        // that edge.
        if (const KeyboardStop* entry = enter_region_that_way(g, *region, held, down)) {
            take_result(g, column_result(*entry, held, down).result);
            return;
        }
        // A region inside that lies wholly out of sight that way, which drew
        // none of its controls (the list below the toolbar at 314 % in 720 x
        // 500, the toolbar taking the main area's whole view): the region
        // scrolls to bring its edge to the view's, and the keyboard lands on
        // its first control in view (its last, going up) once it is drawn.
        if (from_inside && result == nullptr) {
            if (ImGuiWindow* unseen = unseen_region_that_way(g, *region, held, down)) {
                enter_unseen_region(g, *region, *unseen, down);
                return;
            }
        }
    }
    // From outside the region to a control outside it (the banner's button above
    // the search field), the region is not being read.
    if (result != nullptr && !from_inside && !ImGui::IsWindowChildOf(result->Window, region, false)) return;
    // The control is taken, and scrolled into view whole (also sideways, in a
    // region wider than its view), when it fits in the view with what lies
    // between. Only text is read by line: in a list or a form of controls the
    // arrow takes the next control wherever it lies, and leaving the region it
    // scrolls to the region's end, so that a held arrow goes on steadily with
    // its ring in view where it would otherwise scroll the rest of a list past
    // with the ring off screen.
    if ((result != nullptr && !is_read_as_text(g, *region)) || fits_in_view(g, *region, result, down)) {
        if (from_inside && !ImGui::IsWindowChildOf(result->Window, region, false))
            scroll_region_to(*region, down ? region->ScrollMax.y : 0);
        return;
    }
    drop_move(g);
    // Past the last control of a list (no control that way, and no text to
    // read) the region scrolls on only while the ring of the control with the
    // keyboard stays in view: a held arrow at the end of the list keeps it.
    if (result == nullptr && !is_read_as_text(g, *region) && from_inside) {
        scroll_on_keeping_ring(g, *region, down);
        return;
    }
    read_by_line(g, *region, down);
}

namespace {

// The region an arrow scrolled to, out of sight before, is drawn: the
// keyboard lands on its first control in view going down (its last going
// up). Where it drew none, after a few frames, the first level with its view
// but hidden sideways, or, with none of those either, the region scrolls back
// and on by a line as past a list's last control. A key, the wheel or a move
// of the keyboard in between lets it go.
void land_in_unseen_region(ImGuiContext& g) {
    std::optional<EnteringUnseen>& state = entering_unseen();
    if (!state || state->frame >= g.FrameCount) return;
    EnteringUnseen at = *std::exchange(state, std::nullopt);
    ImGuiWindow* inner = ImGui::FindWindowByID(at.inner);
    ImGuiWindow* region = ImGui::FindWindowByID(at.region);
    if (inner == nullptr || region == nullptr || g.NavMoveSubmitted || g.IO.MouseWheel != 0 || g.ActiveId != 0) return;
    if (const KeyboardStop* first = stop_in_view(*inner, /*last=*/!at.down)) {
        give_keyboard_to(*first, KeyboardLanding::InView);
        g.NavJustMovedToId = first->id;
        return;
    }
    if (++at.waited < kUnseenWaitFrames) {
        at.frame = g.FrameCount;
        state = at;
        request_frame_at_once();
        return;
    }
    // Where none of its controls shows once drawn, but some lie level with
    // its view, scrolled away sideways (a table wider than the list at 500 %,
    // showing a column without a control), the first of them is taken and
    // scrolled into view.
    if (const KeyboardStop* aside = stop_hidden_sideways(*inner, /*last=*/!at.down)) {
        give_keyboard_to(*aside, KeyboardLanding::InView);
        g.NavJustMovedToId = aside->id;
        return;
    }
    region->Scroll.y = at.back_to;
    scroll_region_to(*region, at.back_to);
    if (g.NavWindow != nullptr) scroll_on_keeping_ring(g, *region, at.down);
}

}  // namespace

void arrows_after_keys(ImGuiContext& g) {
    if ((g.IO.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) == 0 || g.ActiveId != 0 ||
        g.NavWindowingTarget != nullptr)
        return;
    land_in_unseen_region(g);
    aim_arrow_from_landing(g);
    const ImGuiDir dir = arrow_pressed();
    if (dir == ImGuiDir_None) return;
    if (g.NavWindow != nullptr && (is_menu(*g.NavWindow) || g.NavLayer != ImGuiNavLayer_Main)) return;
    ImGuiWindow* part = part_with_keyboard();
    if (part == nullptr || is_menu(*part)) return;
    const bool forward = dir == ImGuiDir_Down || dir == ImGuiDir_Right;
    const bool vertical = dir == ImGuiDir_Down || dir == ImGuiDir_Up;
    const bool in_part = g.NavWindow != nullptr && g.NavWindow->RootWindow == part;
    // A window that drew no control (scrolled wholly out of sight) is scrolled
    // by the toolkit as an arrow's fallback, unseen, up and down or sideways:
    // the arrow starts from what shows instead, and scrolls only what it shows.
    if (in_part && g.NavId != 0 && g.NavWindow->DC.NavLayersActiveMask == 0)
        g.NavWindow->ScrollTarget = ImVec2(FLT_MAX, FLT_MAX);
    const KeyboardStop* held = in_part ? drawn_stop(g.NavId) : nullptr;
    const KeyboardStop* target = nullptr;
    if (held != nullptr) {
        // Shown as this frame is drawn: also a control the toolkit's move just
        // landed on, which it scrolls into view only now, so that a held arrow
        // goes on from there.
        if (held->shows()) return;
        // Scrolled wholly out of view: the arrow starts from what shows of its
        // region. Where none of the region's controls shows (the wheel left
        // only a card's picture in view, or the list's end of cells without a
        // control), an Up or Down starts from the edge of the region's view it
        // leaves from: the region's next control past the view that way, else
        // the first control of the window part that shows that way from the
        // edge; never one the other way. Where nothing shows of a region of
        // text, the text is being read by line.
        ImGuiWindow* region = region_around(held->window);
        // A region of which nothing shows through the windows around it (a
        // table the main area scrolled away above) is left from the view of
        // the nearest region around it that shows: Down never takes a row of
        // the table there, which only scrolling the main area back would show.
        while (region != nullptr && view_that_shows(*region).GetHeight() <= 0 &&
               (region->Flags & ImGuiWindowFlags_ChildWindow) != 0)
            region = region_around(region->ParentWindow);
        const bool text = region != nullptr && is_read_as_text(g, *region);
        // Left and Right go first to the control beside it in its row, which
        // scrolls into view, never to another row while their own has one.
        if (!vertical) target = beside_in_row(*held, /*left=*/!forward);
        // Up and Down start from the edge of the region's view they leave from,
        // or of what shows of the area inside it that the control lies in (a
        // table's rows below the toolbar): Down from a row's control never
        // goes up to the toolbar.
        if (target == nullptr && region != nullptr) {
            ImRect view = region->InnerClipRect;
            if (held->window != region && held->clip.Max.y > held->clip.Min.y) {
                view.Min.y = std::clamp(held->clip.Min.y, view.Min.y, view.Max.y);
                view.Max.y = std::clamp(held->clip.Max.y, view.Min.y, view.Max.y);
            }
            const std::optional<float> edge =
                vertical ? std::optional<float>(forward ? view.Min.y : view.Max.y) : std::nullopt;
            bool behind = false;
            target = stop_in_view(*region, /*last=*/!forward, edge, &behind);
            // A control whose ring reaches past the edge the arrow leaves from
            // shows whole only by scrolling the region back, the other way than
            // the arrow goes: the region's next control past its view that way
            // goes first (Down from a control the wheel hid below the view,
            // where what shows is a strip at the view's top). From a control
            // hidden past the far edge, that one is no control whose ring the
            // table's titles cut at the near edge either: scrolling the table
            // back for it would go away from where the keyboard was.
            if (behind) {
                const bool beyond = vertical && (forward ? held->rect.Min.y >= view.Max.y - 0.5f
                                                         : held->rect.Max.y <= view.Min.y + 0.5f);
                if (const KeyboardStop* ahead = stop_past_view(*region, forward, beyond)) target = ahead;
            }
        }
        // In text none of whose controls shows, Up and Down read on from the
        // edge of the view they leave from: the next control past it where it
        // fits in the view with the text between, else the text scrolls by a
        // line. The toolkit would move from the control with the keyboard, out
        // of view, and the scroll to its neighbour would pass over the text
        // between unread (Up after Down read a sheet's text to its end).
        if (target == nullptr && vertical && text) {
            const KeyboardStop* ahead = stop_past_view(*region, forward);
            if (ahead == nullptr || !fits_past_edge(*region, *ahead, forward)) {
                drop_move(g);
                read_by_line(g, *region, forward);
                return;
            }
            target = ahead;
        }
        // With none beside it they start from what shows, but never in a row
        // above their own (the wheel hid the control below the view), nor back
        // along their own (Right from a dialog's link onto the Close level
        // with it on its left): the keyboard stays where it is, and the
        // toolkit's move is dropped too.
        if (!vertical && target != nullptr) {
            const ImRect& to = target->rect;
            const bool above = to.Max.y <= held->rect.Min.y + 0.5f;
            const bool level = !above && to.Min.y < held->rect.Max.y - 0.5f;
            const bool back = forward ? to.GetCenter().x < held->rect.GetCenter().x
                                      : to.GetCenter().x > held->rect.GetCenter().x;
            if (above || (level && back)) {
                drop_move(g);
                return;
            }
        }
        if (target == nullptr && vertical && !text) {
            const ImRect view = region != nullptr ? region->InnerClipRect : held->window->InnerClipRect;
            if (region != nullptr) target = stop_past_view(*region, forward);
            if (target == nullptr) target = stop_in_view(*part, /*last=*/!forward, forward ? view.Min.y : view.Max.y);
            // Nothing that way: the arrow stays, where the toolkit would move
            // from the control out of view (onto one scrolled away above it);
            // but for a region inside lying wholly out of sight that way,
            // which drew none of its controls: the arrow goes on into it.
            if (target == nullptr) {
                const float edge = forward ? view.Min.y : view.Max.y;
                if (region != nullptr)
                    if (ImGuiWindow* unseen =
                            unseen_region_that_way(g, *region, ImRect(view.Min.x, edge, view.Max.x, edge), forward)) {
                        enter_unseen_region(g, *region, *unseen, forward);
                        return;
                    }
                drop_move(g);
                return;
            }
        }

    } else if (vertical && (!in_part || g.NavId == 0 || !keyboard_control_was_drawn())) {
        // The part has the keyboard but no control of it is marked. Left and
        // Right are left alone there: with no control marked they turn the
        // details' pictures. Where the mark is on a control that went without
        // another taking its place (a card's "…" whose menu hid the app), in a
        // region, the arrow starts from the edge of the region's view it
        // leaves from, as from a control scrolled away: Down never goes up to
        // the toolbar above the list.
        ImGuiWindow* region = in_part && g.NavId != 0 ? region_around(g.NavWindow) : nullptr;
        if (region == nullptr && in_part && g.NavId != 0 && (g.NavWindow->Flags & ImGuiWindowFlags_ChildWindow) != 0)
            region = g.NavWindow;  // a list short enough not to scroll
        if (region != nullptr) {
            // The control's own window, drawn inside the region without it,
            // is the view the arrow leaves from: Down from a card's control
            // after the table took the cards' place starts at the list's top,
            // never at the toolbar above it in the main area.
            ImRect view = region->InnerClipRect;
            if (g.NavWindow != region && g.NavWindow->WasActive) {
                view.Min.y = std::clamp(g.NavWindow->InnerClipRect.Min.y, view.Min.y, view.Max.y);
                view.Max.y = std::clamp(g.NavWindow->InnerClipRect.Max.y, view.Min.y, view.Max.y);
            }
            const float edge = forward ? view.Min.y : view.Max.y;
            // A control whose ring reaches past the edge would show only by
            // scrolling back, the other way than the arrow (the table at the
            // main area's end, a point of it left at the view's top): the next
            // control past the view that way is taken instead, or none.
            bool behind = false;
            target = stop_in_view(*region, /*last=*/!forward, edge, &behind);
            if (target == nullptr || behind) target = stop_past_view(*region, forward);
            if (target == nullptr && !behind) target = stop_in_view(*part, /*last=*/!forward, edge);
            // Nothing that way (the list emptied by hiding its last app): the
            // keyboard stays.
            if (target == nullptr) {
                drop_move(g);
                return;
            }
        }
        if (target == nullptr) target = stop_in_view(*part, /*last=*/false);
    }
    if (target == nullptr) return;
    // This arrow places the keyboard; the move the toolkit made of it, or the
    // first control it would look for, is dropped. An arrow pressed again on
    // a control not yet drawn has found its place too: it waits no frame
    // more, where it would move on once more from the control it landed on.
    context_state<CarriedArrow>().unplaced = false;
    g.NavInitRequest = g.NavInitRequestFromMove = false;
    g.NavInitResultId = 0;
    drop_move(g);
    give_keyboard_to(*target, KeyboardLanding::InView);
    g.NavJustMovedToId = target->id;
}

void press_carried_arrow(ImGuiContext& g) {
    CarriedArrow& arrow = context_state<CarriedArrow>();
    // Before NewFrame counts it, the frame number is still the last frame's.
    if (arrow.carried_from != g.FrameCount) return;
    arrow.carried_from = -1;
    const ImGuiKey key = arrow.dir == ImGuiDir_Left    ? ImGuiKey_LeftArrow
                         : arrow.dir == ImGuiDir_Right ? ImGuiKey_RightArrow
                         : arrow.dir == ImGuiDir_Up    ? ImGuiKey_UpArrow
                                                       : ImGuiKey_DownArrow;
    const ImGuiNavInput input = arrow.dir == ImGuiDir_Left    ? ImGuiNavInput_KeyLeft_
                                : arrow.dir == ImGuiDir_Right ? ImGuiNavInput_KeyRight_
                                : arrow.dir == ImGuiDir_Up    ? ImGuiNavInput_KeyUp_
                                                              : ImGuiNavInput_KeyDown_;
    ImGuiIO& io = g.IO;
    const int index = io.KeyMap[key];
    if (index < 0 || index >= IM_ARRAYSIZE(io.KeysDown)) return;
    // Down as if it went down only now, for the toolkit and the steps alike.
    arrow.key = index;
    arrow.was_down = io.KeysDown[index];
    io.KeysDown[index] = true;
    io.KeysDownDuration[index] = -1.0f;
    io.NavInputsDownDuration[input] = -1.0f;
}

void note_arrow_read(ImGuiContext& g) {
    CarriedArrow& arrow = context_state<CarriedArrow>();
    ImGuiIO& io = g.IO;
    const bool pressed_again = arrow.key >= 0;
    if (pressed_again) io.KeysDown[std::exchange(arrow.key, -1)] = arrow.was_down;
    arrow.read_frame = -1;
    const ImGuiDir dir = arrow_pressed();
    // Also in a text field being edited, whose caret it moved: a field of what
    // closes goes with it.
    if (dir == ImGuiDir_None || io.KeyCtrl || io.KeyAlt || (io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) == 0)
        return;
    arrow.read_frame = g.FrameCount;
    arrow.read_in = g.NavWindow != nullptr ? g.NavWindow->RootWindow : nullptr;
    arrow.dir = dir;
    // Pressed again on a control the keyboard was handed to only as this
    // frame started, not yet drawn with it: the toolkit knows no place to
    // move from, and the arrow waits a frame more. So does an arrow pressed
    // just after a menu closed, its part's controls still known only as
    // covered by it (the last frame drew the menu as it closed): nothing would
    // show to move to, and the toolkit would scroll from the control instead.
    const KeyboardStop* held = g.NavWindow != nullptr ? drawn_stop(g.NavId) : nullptr;
    const bool uncovered_only_now = held != nullptr && held->covered && held->part() == g.NavWindow->RootWindow;
    arrow.unplaced = pressed_again ? !keyboard_control_was_drawn() : uncovered_only_now;
}

void carry_arrow_past_a_close(ImGuiContext& g) {
    CarriedArrow& arrow = context_state<CarriedArrow>();
    if (arrow.read_frame != g.FrameCount || arrow.read_in == nullptr) return;
    const ImGuiWindow* nav = g.NavWindow;
    const ImGuiWindow* held = nav != nullptr ? nav->RootWindow : nullptr;
    // Still in what closes, fading out and taking no keys, or no longer drawn
    // (the sheet whose way back led to a window no longer shown, until the
    // keyboard's control, gone, hands it on): the arrow waits with it, for as
    // long as a sheet takes to fade.
    const bool closing = nav != nullptr && (!nav->Active || ((nav->Flags | held->Flags) & ImGuiWindowFlags_NoNavInputs) != 0);
    if (held == arrow.read_in && !closing && !arrow.unplaced) return;
    const bool carried_on = arrow.last_carried == g.FrameCount - 1;
    arrow.waited = carried_on ? arrow.waited + 1 : 0;
    if (held == arrow.read_in && arrow.waited > kArrowWaitFrames) return;
    drop_move(g);
    arrow.carried_from = arrow.last_carried = g.FrameCount;
    request_frame_at_once();
}

void keep_arrows_inside_dialog(ImGuiContext& g) {
    // The toolkit lets an arrow that finds nothing wrap around a popup, to the
    // other end, as each popup ends; it wraps once the frame has ended. Menus
    // keep that; in a dialog, Down from Cancel would wrap onto the action beside
    // it, so an arrow that finds nothing leaves the keyboard where it is.
    if (g.NavWindow != nullptr && (g.NavWindow->Flags & ImGuiWindowFlags_Modal) != 0)
        g.NavMoveFlags &= ~(ImGuiNavMoveFlags_LoopY | ImGuiNavMoveFlags_WrapY);
}

void end_columns_frame() {
    Columns& state = columns_state();
    state.drawn = std::move(state.drawing);
    state.drawing.clear();
}

}  // namespace marovela::ui
