// Tab and Shift+Tab round the keyboard stops of the last frame.
#include "ui/kit/keyboard/tab_order.hpp"

#include "ui/kit/access.hpp"
#include "ui/kit/context_state.hpp"
#include "ui/kit/keyboard/part_switch.hpp"
#include "ui/kit/keyboard/reading.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/repaint.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

namespace marovela::ui {
namespace {

// A Tab taken from the toolkit, and one to be taken again.
struct TabPresses {
    int taken_frame = -1;  // the frame that took the last one
    bool taken_back = false;
    const ImGuiWindow* taken_in = nullptr;  // the window it went round, or the open menu's
    int carried_from = -1;                  // the frame whose Tab the next one takes again
    bool carried_back = false;
    // The region a Tab scrolled into view to find its controls, and where the
    // windows around it stood before: given back where it held none for Tab.
    ImGuiID revealed = 0;
    std::vector<std::pair<ImGuiID, float>> revealed_from;
};

bool contains(const std::vector<ImGuiWindow*>& windows, const ImGuiWindow* window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// A window of its own in front of the window's areas that holds controls: the
// details sheet. (Dialogs are modal popups; menus and drop-down lists are popups
// too, and never sheets.)
bool is_sheet(const ImGuiWindow& root, const std::vector<ImGuiWindow*>& areas) {
    return (root.Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) == 0 && !contains(areas, &root);
}

// The sheet the keyboard goes round: the one holding it, else the one drawn in
// front of the others; none when the keyboard is in an area that lies open (not
// below a sheet's backdrop) or no sheet shows.
const ImGuiWindow* sheet_for_tab(const ImGuiContext& g, std::span<const KeyboardStop> stops,
                                 const std::vector<ImGuiWindow*>& areas) {
    const ImGuiWindow* held = g.NavWindow != nullptr ? g.NavWindow->RootWindow : nullptr;
    if (held != nullptr && contains(areas, held) && !covered_as_frame_ended(held->ID, 0)) return nullptr;
    const ImGuiWindow* front = nullptr;
    int front_index = -1;
    for (const KeyboardStop& stop : stops) {
        const ImGuiWindow* root = stop.window->RootWindow;
        if (!stop.may_take_keyboard() || !is_sheet(*root, areas)) continue;
        if (root == held) return held;
        const auto index = static_cast<int>(std::find(g.Windows.begin(), g.Windows.end(), root) - g.Windows.begin());
        if (index > front_index) {
            front = root;
            front_index = index;
        }
    }
    return front;
}

// The stops Tab goes round, in their order: those of the open dialog, else of the
// open sheet, else of the window's areas, area by area in their order.
std::vector<KeyboardStop> tab_round(const ImGuiContext& g, std::span<const KeyboardStop> stops) {
    std::vector<KeyboardStop> round;
    std::unordered_set<ImGuiID> taken;
    const auto take_in = [&](const ImGuiWindow* root) {
        for (const KeyboardStop& stop : stops)
            if (stop.window->RootWindow == root && stop.may_take_keyboard() && taken.insert(stop.id).second)
                round.push_back(stop);
    };
    if (const ImGuiWindow* modal = ImGui::GetTopMostPopupModal()) {
        take_in(modal);
        return round;
    }
    const std::vector<ImGuiWindow*> areas = keyboard_part_windows();
    if (const ImGuiWindow* sheet = sheet_for_tab(g, stops, areas)) {
        take_in(sheet);
        return round;
    }
    for (const ImGuiWindow* area : areas) take_in(area);
    return round;
}

// The control the keyboard is marked on, or a text field being edited (also one
// clicked into); 0 when none is.
ImGuiID marked_control(const ImGuiContext& g) {
    if (g.ActiveId != 0 && g.ActiveId == g.NavId) return g.ActiveId;
    if (g.NavWindow == nullptr || g.NavDisableHighlight) return 0;
    return g.NavId;
}

// The stop Tab goes to (Shift+Tab when `back`): the one after (before) the marked
// control, round from the end; without one, the first (last) control in view.
const KeyboardStop& next_stop(const std::vector<KeyboardStop>& round, ImGuiID from, bool back) {
    const auto count = static_cast<std::ptrdiff_t>(round.size());
    const auto at = std::find_if(round.begin(), round.end(), [&](const KeyboardStop& s) { return s.id == from; });
    if (at != round.end()) {
        const std::ptrdiff_t index = ((at - round.begin()) + (back ? -1 : 1) + count) % count;
        return round[static_cast<std::size_t>(index)];
    }
    const auto shows = [](const KeyboardStop& stop) { return stop.shows(); };
    if (back) {
        const auto last = std::find_if(round.rbegin(), round.rend(), shows);
        return last != round.rend() ? *last : round.back();
    }
    const auto first = std::find_if(round.begin(), round.end(), shows);
    return first != round.end() ? *first : round.front();
}

bool menu_open(const ImGuiContext& g) {
    if (g.OpenPopupStack.Size == 0) return false;
    const ImGuiWindow* top = g.OpenPopupStack.back().Window;
    return top == nullptr || (top->Flags & ImGuiWindowFlags_Modal) == 0;
}

// A region inside the window part of the control Tab leaves, none of which
// showed in the last frame, so that the toolkit drew none of its controls
// (the list below the search field, when the main area shows the banners above
// it and no more), lying between that control and `to`, where Tab would go
// instead: the nearest one that way, or null.
ImGuiWindow* hidden_region_between(const ImGuiContext& g, const KeyboardStop& from, const KeyboardStop& to,
                                   bool back) {
    ImGuiWindow* root = from.window->RootWindow;
    ImGuiWindow* entered = to.window->RootWindow;
    ImGuiWindow* nearest = nullptr;
    for (ImGuiWindow* w : g.Windows) {
        if ((w->Flags & ImGuiWindowFlags_ChildWindow) == 0 || !(w->Active || w->WasActive) || !w->SkipItems ||
            w->ParentWindow == nullptr || w->ParentWindow->SkipItems)
            continue;
        const ImRect r = w->Rect();
        if (r.GetHeight() <= 0) continue;
        bool passed = false;
        if (w->RootWindow == root) {
            // Past the control Tab leaves, and Tab would pass it: to another
            // part, round to the start, or beyond it.
            const bool past = back ? r.Max.y <= from.rect.Min.y + 0.5f : r.Min.y >= from.rect.Max.y - 0.5f;
            passed = past && (entered != root ||
                              (back ? to.rect.Max.y > from.rect.Max.y + 0.5f || to.rect.Max.y <= r.Min.y + 0.5f
                                    : to.rect.Min.y < from.rect.Min.y - 0.5f || to.rect.Min.y >= r.Max.y - 0.5f));
        } else if (w->RootWindow == entered) {
            // In the part Tab enters, before the control it would land on
            // (Shift+Tab from the status bar: after the search field).
            passed = back ? r.Min.y >= to.rect.Max.y - 0.5f : r.Max.y <= to.rect.Min.y + 0.5f;
        }
        if (passed && (nearest == nullptr || (back ? r.Max.y > nearest->Rect().Max.y : r.Min.y < nearest->Rect().Min.y)))
            nearest = w;
    }
    return nearest;
}

// One step round the controls; the window the keyboard went round, or null
// when it went nowhere. With `reveal`, a region passed over because none of it
// showed is scrolled into view instead, its end that Tab enters first, and the
// step is taken again in the next frame, once its controls were drawn.
const ImGuiWindow* step_by_tab(ImGuiContext& g, bool back, bool reveal) {
    const std::vector<KeyboardStop> round = tab_round(g, drawn_stops());
    if (round.empty()) return nullptr;
    const ImGuiID marked = marked_control(g);
    const KeyboardStop& to = next_stop(round, marked, back);
    const KeyboardStop* from = marked != 0 ? drawn_stop(marked) : nullptr;
    TabPresses& presses = context_state<TabPresses>();
    if (ImGuiWindow* hidden = reveal && from != nullptr ? hidden_region_between(g, *from, to, back) : nullptr) {
        presses.revealed = hidden->ID;
        presses.revealed_from.clear();
        for (ImGuiWindow* w = hidden->ParentWindow; w != nullptr;
             w = (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? w->ParentWindow : nullptr)
            presses.revealed_from.emplace_back(w->ID, w->Scroll.y);
        // The region whole where the view around it can show it, else its end
        // that Tab enters first.
        const ImRect r = hidden->Rect();
        const float room = hidden->ParentWindow->InnerClipRect.GetHeight();
        const float shown = std::min(r.GetHeight(), std::max(room, hidden->CalcFontSize() * 2));
        scroll_ring_into_view(*hidden->ParentWindow, back ? ImRect(r.Min.x, r.Max.y - shown, r.Max.x, r.Max.y)
                                                          : ImRect(r.Min.x, r.Min.y, r.Max.x, r.Min.y + shown));
        // A region that drew nothing yet, or nothing in the last frame (the
        // window's size changed while it lay out of sight), lays itself out
        // again in the frame after it first shows (its scroll bar comes, and
        // its text wraps anew): the step waits for that frame, or the control
        // it lands on moves away from where it was scrolled to.
        presses.carried_from = g.FrameCount + (hidden->ContentSize.y <= 0 || hidden->SkipItems ? 2 : 1);
        presses.carried_back = back;
        request_frame_at_once();
        return from->part();
    }
    // The region scrolled into view held no control for Tab (a list of cells
    // without one), which goes on into another part: the windows around it go
    // back to where they stood.
    const ImGuiID revealed_id = std::exchange(presses.revealed, 0);
    if (const ImGuiWindow* revealed = revealed_id != 0 ? ImGui::FindWindowByID(revealed_id) : nullptr;
        revealed != nullptr && to.window->RootWindow != revealed->RootWindow)
        for (const auto& [id, scroll] : presses.revealed_from)
            if (ImGuiWindow* w = ImGui::FindWindowByID(id)) scroll_region_to(*w, scroll);
    give_keyboard_to(to, KeyboardLanding::ByTab);
    return to.part();
}

}  // namespace

void move_by_tab(ImGuiContext& g) {
    TabPresses& presses = context_state<TabPresses>();
    ImGuiIO& io = g.IO;
    // Before NewFrame counts it, the frame number is still the last frame's.
    const int frame = g.FrameCount + 1;
    // The Tab of the last frame, whose window closed in it, moves from the
    // control the keyboard went back to; unless a menu is still open.
    const bool carried = presses.carried_from == g.FrameCount;
    if (presses.carried_from > g.FrameCount)
        request_frame_at_once();
    else
        presses.carried_from = -1;
    if (carried && (io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) != 0 && g.NavWindowingTarget == nullptr &&
        !menu_open(g))
        step_by_tab(g, presses.carried_back, /*reveal=*/false);

    const int tab = io.KeyMap[ImGuiKey_Tab];
    if (tab < 0 || tab >= IM_ARRAYSIZE(io.KeysDown) || !io.KeysDown[tab]) return;
    if (io.KeyCtrl || io.KeyAlt || (io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) == 0) return;
    // Every Tab that goes down (a repeat too) is one step, and the toolkit never
    // sees it. The key is put back up: the window loop sets it down again only
    // on its next key event, so a held Tab is not taken twice.
    io.KeysDown[tab] = false;
    if (g.NavWindowingTarget != nullptr) return;
    presses.taken_frame = frame;
    presses.taken_back = io.KeyShift;
    // Over an open menu the Tab waits for the frame's end: it acts only when the
    // menu closed in this frame (the Escape pressed with it).
    presses.taken_in = menu_open(g) ? g.OpenPopupStack.back().Window : step_by_tab(g, io.KeyShift, /*reveal=*/true);
}

void carry_tab_past_a_close(ImGuiContext& g) {
    TabPresses& presses = context_state<TabPresses>();
    if (presses.taken_frame != g.FrameCount || presses.taken_in == nullptr) return;
    const ImGuiWindow* held = g.NavWindow != nullptr ? g.NavWindow->RootWindow : nullptr;
    if (held == presses.taken_in->RootWindow) return;
    presses.carried_from = g.FrameCount;
    presses.carried_back = presses.taken_back;
    request_frame_at_once();
}

}  // namespace marovela::ui
