// Where the keyboard goes when the control that holds it is no longer drawn.
#include "ui/kit/keyboard/place.hpp"

#include "ui/kit/context_state.hpp"
#include "ui/kit/keyboard/part_switch.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/repaint.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace marovela::ui {
namespace {

using Scope = std::vector<ImGuiID>;
using Stop = KeyboardStop;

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

constexpr std::size_t kKeptPlaces = 16;
constexpr std::size_t kNeighbours = 8;
// Scopes deeper than the window's own: a card, a banner, a row.
constexpr std::size_t kGroupDepth = 2;

// The keyboard kept on a control whose area went with nothing to stand in,
// held by a window around it since `frame`.
struct Held {
    ImGuiID area = 0;
    int frame = 0;
};

struct KeyboardPlace {
    std::deque<Place> places;  // most recent first
    std::optional<Held> held;
    ImVec2 display;               // the window's size in points as the last frame ended
    double resized_at = -1000;    // when a frame last drew it at a new size, on the toolkit's clock
};

// A resize or a zoom lays the window out anew, and for a few frames a control
// may not be drawn where it will be (a card of a list whose cards wrap anew,
// none of it in the list's view for a frame): it has not gone, and nothing
// stands in for it while the layout settles. The frames that settle it follow
// at once; the wait is timed on the toolkit's clock, which the window loop
// brings to its own each frame, so that it ends although no frame is drawn
// while the program idles: a control that goes long after a resize hands the
// keyboard on at once.
constexpr double kPlaceSettleSeconds = 0.25;

KeyboardPlace& place_state() { return context_state<KeyboardPlace>(); }

std::size_t shared_depth(const Scope& a, const Scope& b) {
    const auto [end_a, end_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(end_a - a.begin());
}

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

const Stop* find_stop(ImGuiID id) {
    for (const Stop& stop : stops_of_this_frame())
        if (stop.id == id) return &stop;
    return nullptr;
}

// Whether the stop may take the keyboard from a control of `root`'s area.
bool may_take(const Stop& stop, const ImGuiWindow* root) {
    return stop.stands_in && !stop.destructive && !stop.disabled && stop.window->RootWindowForNav == root;
}

// Notes where `held` lies among `stops`, the frame's that drew it.
void remember(KeyboardPlace& state, const Stop& held, std::span<const Stop> stops) {
    Place place{held.id, held.window->ID, ImGui::WindowRectAbsToRel(held.window, held.rect), held.scope, {}, {}};
    const ImGuiWindow* root = held.window->RootWindowForNav;
    const auto at = std::find_if(stops.begin(), stops.end(), [&](const Stop& s) { return s.id == held.id; });
    for (auto it = at + 1; it != stops.end() && place.after.size() < kNeighbours; ++it)
        if (it->window->RootWindowForNav == root) place.after.push_back(it->id);
    for (auto it = at; it != stops.begin() && place.before.size() < kNeighbours;) {
        --it;
        if (it->window->RootWindowForNav == root) place.before.push_back(it->id);
    }
    std::erase_if(state.places, [&](const Place& p) { return p.id == held.id; });
    state.places.push_front(std::move(place));
    if (state.places.size() > kKeptPlaces) state.places.pop_back();
}

// The stop that takes the keyboard from the control that was at `left`.
const Stop* successor(const Place& place, const ImRect& left, const ImGuiWindow* root) {
    // The deepest scope shared with the control that went, when it is deeper than
    // the window's: there, the control nearest to its place.
    const Stop* best = nullptr;
    std::size_t best_depth = kGroupDepth - 1;
    float best_gap = 0;
    float best_centre = 0;
    for (const Stop& stop : stops_of_this_frame()) {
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
            const Stop* stop = find_stop(id);
            if (stop != nullptr && may_take(*stop, root)) return stop;
        }
    }
    return nullptr;
}

}  // namespace

void keep_keyboard_place() {
    KeyboardPlace& state = place_state();
    ImGuiContext& g = *GImGui;
    if (std::abs(g.IO.DisplaySize.x - state.display.x) > 0.5f || std::abs(g.IO.DisplaySize.y - state.display.y) > 0.5f) {
        state.display = g.IO.DisplaySize;
        state.resized_at = g.Time;
    }
    // A key, the wheel or a click takes over from the layout settling.
    bool taken_over = g.NavMoveSubmitted || g.IO.MouseWheel != 0 || g.IO.MouseWheelH != 0 || ImGui::IsAnyMouseDown();
    for (const bool down : g.IO.KeysDown) taken_over = taken_over || down;
    if (taken_over) state.resized_at = -1000;
    const double settled_in = state.resized_at + kPlaceSettleSeconds - g.Time;
    const bool settling = settled_in >= 0;
    if (g.NavId == 0 || g.NavWindow == nullptr || g.NavWindowingTarget != nullptr) return;
    // An area that went for a frame is drawn again, or, still gone a frame
    // later (the table after the list became cards), is given up: the
    // toolkit then takes the keyboard to the window part's last control.
    // While a resize settles, it waits for the layout.
    if (state.held && !g.NavIdIsAlive && g.FrameCount - state.held->frame >= 2 && settling)
        request_frame_after(settled_in);
    if (state.held && !g.NavIdIsAlive && g.FrameCount - state.held->frame >= 2 && !settling) {
        if (ImGuiWindow* area = ImGui::FindWindowByID(state.held->area); area != nullptr && !area->Active)
            g.NavWindow = area;
        state.held.reset();
        return;
    }
    if (g.NavIdIsAlive) state.held.reset();
    // A window part that went as a whole with the keyboard in it (the last
    // toast timed out under the ring): the keyboard goes back to the control
    // it last held in a part still drawn.
    if (!g.NavIdIsAlive && !g.NavWindow->Active && (g.NavWindow->Flags & ImGuiWindowFlags_ChildWindow) == 0) {
        const std::vector<ImGuiWindow*> parts = keyboard_part_windows();
        if (std::find(parts.begin(), parts.end(), g.NavWindow->RootWindow) == parts.end()) return;
        for (const Place& place : state.places) {
            const Stop* stop = find_stop(place.id);
            if (stop != nullptr && stop->window->RootWindow != g.NavWindow->RootWindow &&
                may_take(*stop, stop->window->RootWindowForNav)) {
                give_keyboard_to(*stop, KeyboardLanding::InPlace);
                return;
            }
        }
        return;
    }
    if (g.NavIdIsAlive) {
        const Stop* held = find_stop(g.NavId);
        if (held == nullptr) return;  // a control of the toolkit's own
        remember(state, *held, stops_of_this_frame());
        return;
    }
    // The control went; its area was drawn in this frame without it, or, in a
    // window part drawn in this frame, the area inside it went (a table's rows
    // in a list scrolled wholly out of sight), and no first control is being
    // looked for there. Left alone, the toolkit would take the keyboard to the
    // part's last control as the next frame starts, when the area may show
    // again.
    const bool area_went = !g.NavWindow->Active && (g.NavWindow->Flags & ImGuiWindowFlags_ChildWindow) != 0 &&
                           g.NavWindow->RootWindow->Active;
    if ((!g.NavWindow->Active && !area_went) || g.NavInitRequest) return;
    auto place = std::find_if(state.places.begin(), state.places.end(), [&](const Place& p) { return p.id == g.NavId; });
    if (place == state.places.end()) {
        // A control that went in the frame the keyboard came to it (a toast
        // timing out as Tab reached it) held it in no frame drawn: its place
        // is where the last frame drew it.
        const Stop* was = drawn_stop(g.NavId);
        if (was == nullptr) return;
        remember(state, *was, drawn_stops());
        place = state.places.begin();
    }
    ImGuiWindow* window = ImGui::FindWindowByID(place->window);
    if (window == nullptr || (!window->Active && !area_went)) return;
    const ImRect left = ImGui::WindowRectRelToAbs(window, place->rect_in_window);
    const Stop* next = settling ? nullptr : successor(*place, left, window->RootWindowForNav);
    // Once the layout has settled, what stands in takes the keyboard, also
    // where no frame would follow by itself.
    if (settling) request_frame_after(settled_in);
    if (next == nullptr) {
        // Nothing stands in (the table at the list's end went for a frame as
        // the zoom changed, and the list drew nothing else): the keyboard
        // stays on the control, held by the nearest window around that is
        // still drawn, where the toolkit would give it to the part's last
        // control; the control's window takes it back as it is drawn again,
        // unless it stays gone (above).
        if (area_went) {
            ImGuiWindow* around = g.NavWindow->ParentWindow;
            while (around != nullptr && !around->Active) around = around->ParentWindow;
            if (around != nullptr) {
                state.held = Held{g.NavWindow->ID, g.FrameCount};
                g.NavWindow = around;
            }
        }
        return;
    }
    give_keyboard_to(*next, KeyboardLanding::InPlace);
}

}  // namespace marovela::ui
