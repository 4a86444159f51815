// What the views ask of the keyboard, done at the frame entry's points.
#include "ui/kit/keyboard/requests.hpp"

#include "ui/kit/context_state.hpp"
#include "ui/kit/keyboard/nav_state.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui_internal.h>

#include <optional>
#include <unordered_set>
#include <utility>

namespace marovela::ui {
namespace {

// A window that is to take the keyboard as the next frame starts.
struct Handover {
    ImGuiID window = 0;
    bool first_control = false;  // else the control it last held
    int frame = 0;               // the frame that asked
};

// The control a part lands on, marked in the frame being drawn.
struct Arrival {
    ImGuiID id = 0;
    ImGuiWindow* root = nullptr;  // the part's window for the keyboard
    ImGuiNavLayer layer = ImGuiNavLayer_Main;
    ImRect rect_in_window;
    int frame = -1;
};

struct Requests {
    std::optional<Handover> handover;
    Arrival arrival;
    std::unordered_set<ImGuiID> panes;
    ImGuiID let_go = 0;
};

Requests& requests_state() { return context_state<Requests>(); }

}  // namespace

void take_keyboard_here() {
    const ImGuiWindow* window = GImGui->CurrentWindow;
    if (window == nullptr) return;
    requests_state().handover = Handover{window->ID, true, ImGui::GetFrameCount()};
    // The hand-over is done as the next frame starts, which must come without input.
    request_frame_at_once();
}

void give_keyboard_back_to(ImGuiID window) {
    if (window == 0) return;
    requests_state().handover = Handover{window, false, ImGui::GetFrameCount()};
    request_frame_at_once();
}

void land_here_on_arrival(ImGuiID id, ImVec2 min, ImVec2 max) {
    ImGuiWindow* window = GImGui->CurrentWindow;
    requests_state().arrival = Arrival{id, window->RootWindowForNav,
                                       static_cast<ImGuiNavLayer>(window->DC.NavLayerCurrent),
                                       ImGui::WindowRectAbsToRel(window, ImRect(min, max)), ImGui::GetFrameCount()};
}

void forget_keyboard_place_once_hidden(ImGuiID pane) {
    if (pane != 0) requests_state().panes.insert(pane);
}

void stop_editing(ImGuiID field) { requests_state().let_go = field; }

std::optional<KeyboardRing> keyboard_ring_outside(ImGuiID layer) {
    const ImGuiContext& g = *GImGui;
    if (g.NavId == 0 || g.NavDisableHighlight) return std::nullopt;
    ImRect shown;
    if (const KeyboardStop* held = drawn_stop(g.NavId)) {
        if (held->part()->ID == layer) return std::nullopt;
        shown = held->rect;
        shown.ClipWithFull(held->clip);
    } else {
        // A control of the toolkit's own (a menu's entry): where the toolkit
        // last saw it, in its window as that was last drawn.
        ImGuiWindow* window = g.NavWindow;
        if (window == nullptr || window->RootWindow->ID == layer || !window->WasActive) return std::nullopt;
        shown = ImGui::WindowRectRelToAbs(window, window->NavRectRel[g.NavLayer]);
        shown.ClipWithFull(window->InnerClipRect);
    }
    if (shown.GetWidth() <= 0 || shown.GetHeight() <= 0) return std::nullopt;
    // The control as the window reports it, drawn so far in this frame, may
    // reach past the part the keyboard marks: a check box's label beside its
    // square, which the toasts must leave readable too.
    for (const AccessRecord& record : access_records()) {
        if (record.id != g.NavId) continue;
        const ImRect reported(record.visible_min, record.visible_max);
        if (reported.GetWidth() > 0 && reported.GetHeight() > 0 && reported.Overlaps(shown)) shown.Add(reported);
        break;
    }
    shown.Expand(kFocusRingGap + kFocusRingWidth);
    return KeyboardRing{shown.Min, shown.Max};
}

void flatten_current_area_for_keyboard() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if ((window->Flags & ImGuiWindowFlags_ChildWindow) == 0 || window->ParentWindow == nullptr) return;
    // What the toolkit's own flattening does as the area begins, done just after:
    // the flag keeps the area from being a stop of its own when it ends, and the
    // keyboard's root is the one of the area around it. Both are set anew every
    // frame the area begins.
    window->Flags |= ImGuiWindowFlags_NavFlattened;
    window->RootWindowForNav = window->ParentWindow->RootWindowForNav;
}

void requests_before_keys(ImGuiContext& g) {
    Requests& state = context_state<Requests>();
    const ImGuiID field = std::exchange(state.let_go, 0);
    if (field != 0 && g.ActiveId == field) ImGui::ClearActiveID();
}

namespace {

// The keyboard goes back, as the frame that asked ends, to the control it last
// held in the window (a sheet, dialog or lightbox closing). The next frame's
// keys then act from there, as they would once what closed is gone: the toolkit
// reads them before any step of that frame could move the keyboard, and Space
// or Enter pressed then finds the keyboard where it already was. An arrow read
// in this frame still looked for its control in the window that closed: it
// looks again from the control the keyboard went back to.
void give_back_as_frame_ends(ImGuiContext& g, ImGuiWindow& window) {
    // The arrow's move, or the arrow itself where a step took it as the first
    // press in the window that closed (Escape left its pane with no control).
    const bool moving = (g.NavMoveSubmitted || g.NavMoveScoringItems) && g.NavMoveDir != ImGuiDir_None &&
                        !g.NavMoveForwardToNextFrame && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) == 0;
    const ImGuiDir dir = moving ? g.NavMoveDir : arrow_pressed();
    const ImGuiNavMoveFlags flags = moving ? g.NavMoveFlags : ImGuiNavMoveFlags_None;
    const ImGuiScrollFlags scroll = moving ? g.NavMoveScrollFlags
                                           : ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY;
    ImGui::NavMoveRequestCancel();
    g.NavMoveResultLocal.Clear();
    g.NavMoveResultLocalVisible.Clear();
    g.NavMoveResultOther.Clear();
    ImGui::FocusWindow(&window);
    if (dir != ImGuiDir_None && !g.NavMoveForwardToNextFrame)
        ImGui::NavMoveRequestForward(dir, dir, flags & ~ImGuiNavMoveFlags_Forwarded, scroll);
    request_frame_at_once();
}

}  // namespace

void requests_after_keys(ImGuiContext& g) {
    std::optional<Handover>& handover = context_state<Requests>().handover;
    if (!handover || handover->frame >= g.FrameCount) return;
    const Handover to = *std::exchange(handover, std::nullopt);
    ImGuiWindow* window = ImGui::FindWindowByID(to.window);
    if (window == nullptr || !window->WasActive) return;
    ImGui::FocusWindow(window);
    // The toolkit looks for the window's first control while this frame is drawn
    // and puts the keyboard there as the next one starts, which comes at once.
    if (to.first_control) ImGui::NavInitWindow(window, /*force_reinit=*/true);
    request_frame_at_once();
}

void requests_before_end(ImGuiContext& g) {
    std::optional<Handover>& handover = context_state<Requests>().handover;
    if (handover && !handover->first_control && handover->frame == g.FrameCount) {
        ImGuiWindow* window = ImGui::FindWindowByID(std::exchange(handover, std::nullopt)->window);
        if (window != nullptr && window->Active) give_back_as_frame_ends(g, *window);
    }
    const Arrival& arrival = context_state<Requests>().arrival;
    if (arrival.frame != g.FrameCount) return;
    // A part's first control is looked for in this frame: still, or found already.
    const bool looking = g.NavInitRequest || g.NavInitResultId != 0;
    if (!looking || g.NavWindow != arrival.root || g.NavLayer != arrival.layer) return;
    // What the toolkit's default focus does, also for a part that has been shown
    // for a while (the toolkit's own asks only in the frame a window appears).
    g.NavInitRequest = false;
    g.NavInitResultId = arrival.id;
    g.NavInitResultRectRel = arrival.rect_in_window;
}

void requests_after_end(ImGuiContext&) {
    std::erase_if(context_state<Requests>().panes, [](ImGuiID id) {
        ImGuiWindow* pane = ImGui::FindWindowByID(id);
        if (pane == nullptr) return true;
        if (pane->Active) return false;
        pane->NavLastIds[ImGuiNavLayer_Main] = 0;
        return true;
    });
}

}  // namespace marovela::ui
