// Where the keyboard goes when the control that holds it is no longer drawn.
#include "ui/kit/keyboard/place.hpp"

#include "ui/kit/context_state.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/repaint.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <unordered_set>
#include <vector>

namespace marovela::ui {
namespace {

using Scope = std::vector<ImGuiID>;

// A control the keyboard could take, as drawn in this frame.
struct Stop {
    ImGuiID id = 0;
    ImGuiWindow* window = nullptr;
    ImRect rect;
    ImRect visible;  // the part inside the clipping it was drawn with
    Scope scope;  // the window's ID stack where the control was drawn
    ImGuiNavLayer layer = ImGuiNavLayer_Main;
    ImGuiID focus_scope = 0;
    ImGuiItemFlags item_flags = 0;
    bool stands_in = true;
    bool destructive = false;
    bool disabled = false;
};

// Where a control that held the keyboard was when last drawn, and which controls
// of its area came before and after it.
struct Place {
    ImGuiID id = 0;
    ImGuiID window = 0;
    ImRect rect_in_window;  // from the window's content origin, as the toolkit keeps it
    Scope scope;
    std::vector<ImGuiID> after;   // nearest first
    std::vector<ImGuiID> before;  // nearest first
};

// The keyboard moved to `holder` because the control at `left` went; a control
// that appears there later, in the same scope, takes it back.
struct Parked {
    ImGuiID holder = 0;
    ImVec2 offset_min;  // of the place left, from the holder's top-left corner
    ImVec2 offset_max;
    Scope scope;
};

constexpr std::size_t kKeptPlaces = 16;
constexpr std::size_t kNeighbours = 8;
// Scopes deeper than the window's own: a card, a banner, a row.
constexpr std::size_t kGroupDepth = 2;

// The stops drawn in a window while a KeyboardColumns lived, by their place in
// the frame's stops.
struct ColumnRegion {
    ImGuiWindow* window = nullptr;
    std::size_t first = 0;
    std::size_t end = 0;
};

struct KeyboardPlace {
    int frame = -1;
    std::vector<Stop> stops;
    std::vector<ColumnRegion> regions;
    std::unordered_set<ImGuiID> drawn_before;  // the stops of the last frame
    std::deque<Place> places;                  // most recent first
    std::optional<Parked> parked;
};

KeyboardPlace& place_state() {
    KeyboardPlace& state = context_state<KeyboardPlace>();
    if (state.frame != ImGui::GetFrameCount()) {
        state.drawn_before.clear();
        for (const Stop& stop : state.stops) state.drawn_before.insert(stop.id);
        state.stops.clear();
        state.regions.clear();
        state.frame = ImGui::GetFrameCount();
    }
    return state;
}

std::size_t shared_depth(const Scope& a, const Scope& b) {
    const auto [end_a, end_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(end_a - a.begin());
}

bool starts_with(const Scope& scope, const Scope& prefix) { return shared_depth(scope, prefix) == prefix.size(); }

// The gap between two rectangles, 0 when they touch or overlap.
float gap(const ImRect& a, const ImRect& b) {
    const float dx = std::max({0.0f, a.Min.x - b.Max.x, b.Min.x - a.Max.x});
    const float dy = std::max({0.0f, a.Min.y - b.Max.y, b.Min.y - a.Max.y});
    return std::hypot(dx, dy);
}

float centre_distance(const ImRect& a, const ImRect& b) {
    const ImVec2 ca = a.GetCenter();
    const ImVec2 cb = b.GetCenter();
    return std::hypot(ca.x - cb.x, ca.y - cb.y);
}

ImVec2 plus(ImVec2 a, ImVec2 b) { return ImVec2(a.x + b.x, a.y + b.y); }
ImVec2 minus(ImVec2 a, ImVec2 b) { return ImVec2(a.x - b.x, a.y - b.y); }

ImRect in_window(const ImGuiWindow* window, const ImRect& rect) {
    const ImVec2 origin = window->DC.CursorStartPos;
    return ImRect(minus(rect.Min, origin), minus(rect.Max, origin));
}

const Stop* find_stop(const KeyboardPlace& state, ImGuiID id) {
    for (const Stop& stop : state.stops)
        if (stop.id == id) return &stop;
    return nullptr;
}

// Whether the stop may take the keyboard from a control of `root`'s area.
bool may_take(const Stop& stop, const ImGuiWindow* root) {
    return stop.stands_in && !stop.destructive && !stop.disabled && stop.window->RootWindowForNav == root;
}

void remember(KeyboardPlace& state, const Stop& held) {
    Place place{held.id, held.window->ID, in_window(held.window, held.rect), held.scope, {}, {}};
    const ImGuiWindow* root = held.window->RootWindowForNav;
    const auto at = std::find_if(state.stops.begin(), state.stops.end(), [&](const Stop& s) { return s.id == held.id; });
    for (auto it = at + 1; it != state.stops.end() && place.after.size() < kNeighbours; ++it)
        if (it->window->RootWindowForNav == root) place.after.push_back(it->id);
    for (auto it = at; it != state.stops.begin() && place.before.size() < kNeighbours;) {
        --it;
        if (it->window->RootWindowForNav == root) place.before.push_back(it->id);
    }
    std::erase_if(state.places, [&](const Place& p) { return p.id == held.id; });
    state.places.push_front(std::move(place));
    if (state.places.size() > kKeptPlaces) state.places.pop_back();
}

// The stop that takes the keyboard from the control that was at `left`.
const Stop* successor(const KeyboardPlace& state, const Place& place, const ImRect& left, const ImGuiWindow* root) {
    // The deepest scope shared with the control that went, when it is deeper than
    // the window's: there, the control nearest to its place.
    const Stop* best = nullptr;
    std::size_t best_depth = kGroupDepth - 1;
    float best_gap = 0;
    float best_centre = 0;
    for (const Stop& stop : state.stops) {
        if (!may_take(stop, root)) continue;
        const std::size_t depth = shared_depth(stop.scope, place.scope);
        if (depth < best_depth) continue;
        const float g = gap(stop.rect, left);
        const float c = centre_distance(stop.rect, left);
        if (best == nullptr || depth > best_depth || g < best_gap || (g == best_gap && c < best_centre)) {
            best = &stop;
            best_depth = depth;
            best_gap = g;
            best_centre = c;
        }
    }
    if (best != nullptr) return best;
    // Its whole group went: the control that came after it, else before it.
    for (const std::vector<ImGuiID>* neighbours : {&place.after, &place.before}) {
        for (const ImGuiID id : *neighbours) {
            const Stop* stop = find_stop(state, id);
            if (stop != nullptr && may_take(*stop, root)) return stop;
        }
    }
    return nullptr;
}

void move_keyboard(const Stop& to) {
    ImGuiContext& g = *GImGui;
    g.NavWindow = to.window;
    ImGui::SetNavID(to.id, to.layer, to.focus_scope, in_window(to.window, to.rect));
    // The ring shows from the next frame, which comes at once.
    request_frame_at_once();
}

// A control new in this frame, in the parked place and scope, takes the keyboard
// back from the one that stood in for it.
void unpark(KeyboardPlace& state, const Stop& holder) {
    const Parked& parked = *state.parked;
    const ImRect left(plus(holder.rect.Min, parked.offset_min), plus(holder.rect.Min, parked.offset_max));
    const ImGuiWindow* root = holder.window->RootWindowForNav;
    for (const Stop& stop : state.stops) {
        if (stop.id == holder.id || state.drawn_before.contains(stop.id) || !may_take(stop, root)) continue;
        if (!starts_with(stop.scope, parked.scope) || !stop.rect.Overlaps(left)) continue;
        state.parked.reset();
        move_keyboard(stop);
        return;
    }
}

// The controls of a column region that an arrow can take, in drawing order.
std::vector<const Stop*> column_stops(const KeyboardPlace& state, const ColumnRegion& region) {
    std::vector<const Stop*> stops;
    for (std::size_t i = region.first; i < region.end && i < state.stops.size(); ++i) {
        const Stop& stop = state.stops[i];
        if (stop.window == region.window && !stop.disabled && stop.layer == ImGuiNavLayer_Main)
            stops.push_back(&stop);
    }
    return stops;
}

ColumnMove column_result(const Stop& to, const ImRect& from, bool down) {
    ColumnMove move;
    move.result.Window = to.window;
    move.result.ID = to.id;
    move.result.FocusScopeId = to.focus_scope;
    move.result.RectRel = in_window(to.window, to.rect);
    move.result.DistBox = move.result.DistCenter = move.result.DistAxial = 0;
    move.against_arrow = down ? to.rect.Min.y < from.Min.y : to.rect.Min.y > from.Min.y;
    return move;
}

}  // namespace

KeyboardColumns::KeyboardColumns()
    : m_window(ImGui::GetCurrentWindow()), m_first(place_state().stops.size()) {}

KeyboardColumns::~KeyboardColumns() {
    KeyboardPlace& state = place_state();
    state.regions.push_back(ColumnRegion{m_window, m_first, state.stops.size()});
}

std::optional<ColumnMove> column_move(bool down, ImGuiID chosen) {
    ImGuiContext& g = *GImGui;
    const KeyboardPlace& state = place_state();
    if (g.NavId == 0 || g.NavWindow == nullptr) return std::nullopt;
    for (const ColumnRegion& region : state.regions) {
        const std::vector<const Stop*> stops = column_stops(state, region);
        if (stops.empty()) continue;
        const auto from = std::find_if(stops.begin(), stops.end(), [&](const Stop* s) { return s->id == g.NavId; });
        if (from != stops.end()) {
            // Leaving the region from its ends is the toolkit's.
            if (down ? from + 1 == stops.end() : from == stops.begin()) return std::nullopt;
            return column_result(**(down ? from + 1 : from - 1), (*from)->rect, down);
        }
        const bool into = std::any_of(stops.begin(), stops.end(), [&](const Stop* s) { return s->id == chosen; });
        if (chosen != 0 && into) {
            const ImVec2 origin = g.NavWindow->DC.CursorStartPos;
            const ImRect& rel = g.NavWindow->NavRectRel[ImGuiNavLayer_Main];
            const ImRect held(plus(rel.Min, origin), plus(rel.Max, origin));
            return column_result(down ? *stops.front() : *stops.back(), held, down);
        }
    }
    return std::nullopt;
}

std::optional<ColumnMove> column_side_move(bool left) {
    ImGuiContext& g = *GImGui;
    const KeyboardPlace& state = place_state();
    if (g.NavId == 0 || g.NavWindow == nullptr) return std::nullopt;
    for (const ColumnRegion& region : state.regions) {
        const std::vector<const Stop*> stops = column_stops(state, region);
        const auto from = std::find_if(stops.begin(), stops.end(), [&](const Stop* s) { return s->id == g.NavId; });
        if (from == stops.end()) continue;
        const ImRect& at = (*from)->rect;
        // Level with it first (the rows' controls overlap it in height), then the
        // nearest sideways: the control beside it in its row before one further
        // along, and across the columns the one level with it.
        const Stop* best = nullptr;
        float best_rise = 0, best_gap = 0;
        for (const Stop* stop : stops) {
            const ImRect& r = stop->rect;
            if (left ? r.Max.x > at.Min.x : r.Min.x < at.Max.x) continue;
            const float rise = std::max({0.0f, r.Min.y - at.Max.y, at.Min.y - r.Max.y});
            const float sideways = left ? at.Min.x - r.Max.x : r.Min.x - at.Max.x;
            if (best == nullptr || rise < best_rise || (rise == best_rise && sideways < best_gap)) {
                best = stop;
                best_rise = rise;
                best_gap = sideways;
            }
        }
        if (best == nullptr) return std::nullopt;
        return column_result(*best, at, /*down=*/true);
    }
    return std::nullopt;
}

void note_toolkit_stop() {
    const ImGuiLastItemData& item = GImGui->LastItemData;
    note_keyboard_stop(item.ID, item.NavRect.Min, item.NavRect.Max);
    std::vector<Stop>& stops = place_state().stops;
    if (item.ID != 0 && !stops.empty()) stops.back().item_flags = item.InFlags;
}

void note_keyboard_stop(ImGuiID id, ImVec2 min, ImVec2 max) {
    if (id == 0) return;
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    Stop stop;
    stop.id = id;
    stop.window = window;
    stop.rect = ImRect(min, max);
    stop.visible = stop.rect;
    stop.visible.ClipWithFull(window->ClipRect);
    stop.scope.assign(window->IDStack.begin(), window->IDStack.end());
    stop.layer = static_cast<ImGuiNavLayer>(window->DC.NavLayerCurrent);
    stop.focus_scope = window->DC.NavFocusScopeIdCurrent;
    stop.disabled = (g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
    place_state().stops.push_back(std::move(stop));
}

std::vector<KeyboardStop> last_frame_keyboard_stops() {
    std::vector<KeyboardStop> stops;
    for (const Stop& s : context_state<KeyboardPlace>().stops)
        stops.push_back(KeyboardStop{s.window, s.id, s.rect, s.visible, s.layer, s.focus_scope, s.item_flags, s.disabled});
    return stops;
}

void mark_no_stand_in(ImGuiID id) {
    KeyboardPlace& state = place_state();
    for (auto it = state.stops.rbegin(); it != state.stops.rend(); ++it) {
        if (it->id != id) continue;
        it->stands_in = false;
        return;
    }
}

void mark_destructive(ImGuiID id) {
    KeyboardPlace& state = place_state();
    for (auto it = state.stops.rbegin(); it != state.stops.rend(); ++it) {
        if (it->id != id) continue;
        it->destructive = true;
        return;
    }
}

void keep_keyboard_place() {
    KeyboardPlace& state = place_state();
    ImGuiContext& g = *GImGui;
    if (g.NavId == 0 || g.NavWindow == nullptr || g.NavWindowingTarget != nullptr) return;
    if (g.NavIdIsAlive) {
        const Stop* held = find_stop(state, g.NavId);
        if (held == nullptr) return;  // a control of the toolkit's own
        if (state.parked && state.parked->holder != held->id) state.parked.reset();
        remember(state, *held);
        if (state.parked) unpark(state, *held);
        return;
    }
    // The control went; its area was drawn in this frame without it, and no
    // first control is being looked for there.
    if (!g.NavWindow->Active || g.NavInitRequest) return;
    const auto place = std::find_if(state.places.begin(), state.places.end(), [&](const Place& p) { return p.id == g.NavId; });
    if (place == state.places.end()) return;
    const ImGuiWindow* window = ImGui::FindWindowByID(place->window);
    if (window == nullptr || !window->Active) return;
    const ImVec2 origin = window->DC.CursorStartPos;
    const ImRect left(plus(place->rect_in_window.Min, origin), plus(place->rect_in_window.Max, origin));
    const Stop* next = successor(state, *place, left, window->RootWindowForNav);
    if (next == nullptr) return;
    state.parked = Parked{next->id, minus(left.Min, next->rect.Min), minus(left.Max, next->rect.Min), place->scope};
    move_keyboard(*next);
}

}  // namespace marovela::ui
