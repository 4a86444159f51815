// The keyboard's steps, in the order every frame runs them.
//
// The toolkit handles the keys inside NewFrame: it first applies the move an
// arrow asked for in the frame before (its controls were scored while that
// frame was drawn), then reads this frame's keys (Ctrl+Tab, Space and Enter, the
// arrows, the page keys). The steps run around that, at four points:
//
// Before the toolkit reads the keys (NewFrame's start):
//   1. The Alt key's toggle between a window's menu layer and its controls is
//      disarmed: the toolkit arms it in the frame where Alt goes down alone and
//      toggles in the one where it comes up, so disarmed before every frame it
//      never toggles (the window has no menu bar, and the letters typed next
//      must go on into the field).
//   2. A text field a screen reader's text waits for is let go (requests.hpp).
//   3. Ctrl+Tab: Tab held with Ctrl is taken from the toolkit and becomes a step
//      of the part switch, before the toolkit would start its own.
//   4. Space or Enter pressed while a move is still to land drops the move, so
//      the key acts on the control whose ring the user sees.
//   5. Tab and Shift+Tab go round the controls (tab_order.hpp): before the
//      arrows, because a Tab asks for no arrow move, and the toolkit must not
//      see a Tab it took. A Tab carried from the last frame (step 18) goes first.
//   6. The arrows: Up or Down in a one-line text field being edited (one that
//      Tab reached) ends the editing, keeping the text, so that the toolkit
//      reads the arrow as a move; the move found in the last frame is corrected
//      before the toolkit applies it: the columns' order, and moving or reading
//      by line.
// After the toolkit read the keys (NewFrame's end):
//   7. A menu or drop-down closed by the keys is noted, before any step below
//      looks at the popups. Escape pressed in a scrolled area (the list, a
//      table, a sheet's body) hides the ring, as it does elsewhere, but leaves
//      the keyboard on its control, for the next arrow to move from: the
//      toolkit would put it on the area as a whole, which is no control, and
//      the next arrow would start from the area's edge.
//   8. Ctrl+Tab moves the switch on; from here the toolkit's switch is settled.
//      A switch let go gave its part the keyboard back: where that control no
//      longer shows, the part's first control in view takes it.
//   9. A window a view asked for in the last frame takes the keyboard (the
//      details sheet as it opens, on its first control): before the steps
//      below, which start from where it is.
//  10. A page key's scroll drawn in the last frame places the keyboard in view.
//  11. An arrow pressed now lands in view when the keyboard's control shows
//      nothing, lies covered, or its part has no control marked; it drops the
//      toolkit's move. Before 12, so that the control it lands on is scrolled
//      into view there.
//  12. Reading: the control the keyboard moved to scrolls into view with its
//      ring, Space or Enter on a control out of view is dropped, the page keys
//      scroll.
//  13. An arrow shows the ring even where nothing lies that way.
//  14. Space or Enter pressed as the keyboard landed elsewhere, or on a control
//      that lies covered, activates nothing; Enter on a control that isn't a
//      text field activates it. Last, because every step above may move the
//      keyboard.
// As the frame ends, everything drawn (EndFrame's start):
//  15. The keyboard goes back where a view asked in this frame (the area a
//      closing sheet came from), so that the next frame's keys act from there;
//      a part looking for its first control lands on the one it marked. An
//      Escape kept in its area (step 7) that closed nothing hides the ring.
//  16. An arrow that found nothing in a dialog leaves the keyboard where it is,
//      before the toolkit wraps it round as the frame ends.
//  17. A control that held the keyboard and went hands it on (place.hpp).
//  18. A Tab taken in this frame whose window lost the keyboard in it (a sheet,
//      dialog or menu closed) is carried to the next frame's step 5, to move
//      from where the keyboard went back to. After every step that moves it.
//      So is an arrow read in such a frame: its move is dropped, and the
//      arrow goes down again as the next frame starts, before every step.
//  19. Whether the keyboard's control was drawn is kept for step 11.
//  20. The switch's clock is held back, so that the toolkit lists no windows.
// After the frame ended:
//  21. The clock is given back; the frame's stops and column regions become
//      the last frame's, its stops marked where they lie covered; a pane not
//      drawn in the frame forgets its last control.
#include "ui/kit/keyboard/frame.hpp"

#include "ui/kit/context_state.hpp"
#include "ui/kit/keyboard/arrows.hpp"
#include "ui/kit/keyboard/nav_state.hpp"
#include "ui/kit/keyboard/part_switch.hpp"
#include "ui/kit/keyboard/place.hpp"
#include "ui/kit/keyboard/reading.hpp"
#include "ui/kit/keyboard/requests.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/keyboard/tab_order.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui_internal.h>

#include <utility>

namespace marovela::ui {
namespace {

// What the steps carry from one point of the frame to a later one.
struct KeyboardFrame {
    bool installed = false;
    int popups_before = 0;
    int popup_closed_frame = -1;
    ImGuiID focus_before = 0;
    bool activation_pressed = false;
    // Where the keyboard was as the toolkit read an Escape, in a scrolled area.
    struct {
        ImGuiWindow* area = nullptr;
        ImGuiID focus_scope = 0;
        ImGuiID parent_last = 0;
        ImGuiID kept = 0;  // the control it stayed on, to hide the ring of as the frame ends
    } escape;
};

// Whether the mapped key is down in this frame and was up in the last; called
// before the toolkit ages the keys, so the last frame's duration is still there.
bool newly_down(const ImGuiIO& io, ImGuiKey key) {
    const int index = io.KeyMap[key];
    if (index < 0 || index >= IM_ARRAYSIZE(io.KeysDown)) return false;
    return io.KeysDown[index] && io.KeysDownDuration[index] < 0;
}

// A one-line text field takes Left and Right for its caret but not Up and Down,
// which the toolkit still ignores while the field is being edited.
void leave_text_field_by_arrow(ImGuiContext& g) {
    if (g.ActiveId == 0 || g.InputTextState.ID != g.ActiveId) return;
    if ((g.ActiveIdUsingNavDirMask & ((1u << ImGuiDir_Up) | (1u << ImGuiDir_Down))) != 0) return;
    if (!newly_down(g.IO, ImGuiKey_UpArrow) && !newly_down(g.IO, ImGuiKey_DownArrow)) return;
    ImGui::ClearActiveID();
}

// Notes where the keyboard is when Escape goes down in a scrolled area on its
// main layer, with no field being edited and no menu open, where the toolkit
// would take the keyboard out of the area.
void note_escape_in_area(ImGuiContext& g, KeyboardFrame& frame) {
    frame.escape.area = nullptr;
    ImGuiWindow* nav = g.NavWindow;
    if (!newly_down(g.IO, ImGuiKey_Escape) || nav == nullptr || g.NavId == 0 || g.ActiveId != 0) return;
    if (g.NavLayer != ImGuiNavLayer_Main || g.OpenPopupStack.Size > 0) return;
    if ((nav->Flags & ImGuiWindowFlags_ChildWindow) == 0 || (nav->Flags & ImGuiWindowFlags_Popup) != 0) return;
    if (nav->ParentWindow == nullptr || nav->ChildId == 0) return;
    frame.escape = {nav, g.NavFocusScopeId, nav->ParentWindow->NavLastIds[ImGuiNavLayer_Main], 0};
}

// Undoes the toolkit's step out of the area noted, if it took it.
void stay_in_area_on_escape(ImGuiContext& g, KeyboardFrame& frame) {
    ImGuiWindow* area = std::exchange(frame.escape.area, nullptr);
    if (area == nullptr || g.NavWindow != area->ParentWindow || g.NavId != area->ChildId) return;
    area->ParentWindow->NavLastIds[ImGuiNavLayer_Main] = frame.escape.parent_last;
    g.NavWindow = area;
    g.NavId = frame.escape.kept = frame.focus_before;
    g.NavFocusScopeId = frame.escape.focus_scope;
}

// As the frame ends: where the Escape closed nothing, so that the keyboard is
// still on the control it stayed on, the ring is hidden, as the toolkit hides
// it where it lets the keyboard go. An Escape that closed a sheet leaves the
// keyboard where the sheet gave it back, ring and all.
void hide_ring_after_escape(ImGuiContext& g, KeyboardFrame& frame) {
    if (const ImGuiID kept = std::exchange(frame.escape.kept, 0); kept != 0 && g.NavId == kept)
        g.NavDisableHighlight = true;
}

void before_keys(ImGuiContext* context, ImGuiContextHook* hook) {
    auto& frame = *static_cast<KeyboardFrame*>(hook->UserData);
    ImGuiContext& g = *context;
    press_carried_arrow(g);  // 18
    frame.popups_before = g.OpenPopupStack.Size;
    frame.focus_before = g.NavId;
    frame.activation_pressed = newly_down(g.IO, ImGuiKey_Space) || newly_down(g.IO, ImGuiKey_Enter);
    note_escape_in_area(g, frame);

    g.NavWindowingToggleLayer = false;  // 1
    requests_before_keys(g);            // 2
    part_switch_before_keys(g);         // 3
    // 4. A move the toolkit found in the last frame lands only now, as this frame
    // starts (and a move that wrapped around a menu looks again in this frame
    // and lands in the next).
    if (frame.activation_pressed && (g.NavMoveSubmitted || g.NavMoveForwardToNextFrame)) drop_move(g);
    move_by_tab(g);                // 5
    leave_text_field_by_arrow(g);  // 6
    arrows_before_keys(g);         // 6
}

void after_keys(ImGuiContext* context, ImGuiContextHook* hook) {
    auto& frame = *static_cast<KeyboardFrame*>(hook->UserData);
    ImGuiContext& g = *context;
    note_arrow_read(g);  // 18
    if (g.OpenPopupStack.Size < frame.popups_before) frame.popup_closed_frame = g.FrameCount;  // 7
    stay_in_area_on_escape(g, frame);                                                          // 7
    part_switch_after_keys(g);                                                                 // 8
    requests_after_keys(g);                                                                    // 9
    place_after_page_keys(g);                                                                  // 10
    arrows_after_keys(g);                                                                      // 11
    read_after_keys(g);                                                                        // 12
    // 13. The toolkit shows the ring only after a move that found a control.
    if (g.NavMoveDir != ImGuiDir_None && g.NavId != 0 && g.NavDisableHighlight) {
        g.NavDisableHighlight = false;
        g.NavDisableMouseHover = g.NavMousePosDirty = true;
    }
    // 14. The keyboard landed on another control as this frame started (a
    // dialog that just opened gave it its first control, a window took it):
    // Space or Enter pressed in this same frame was meant for what the user saw,
    // which is no longer there. Above all, the press that opened a dialog must
    // not also act inside it. Nor does the key act on a control that lies
    // covered (below the lightbox, behind a dialog), which no click reaches.
    const KeyboardStop* held = drawn_stop(g.NavId);
    if (frame.activation_pressed && (g.NavId != frame.focus_before || (held != nullptr && held->covered))) {
        g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = g.NavActivateInputId = 0;
        return;
    }
    // This toolkit version activates buttons only by Space; Enter only asks a text
    // field to start editing. Enter on a focused button, link, check box or menu
    // entry activates it the same way, as a programmatic activation would.
    if (g.NavActivateInputId != 0 && g.ActiveId == 0 && g.NavActivateId == 0)
        g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = g.NavActivateInputId;
}

void before_end(ImGuiContext* context, ImGuiContextHook* hook) {
    auto& frame = *static_cast<KeyboardFrame*>(hook->UserData);
    ImGuiContext& g = *context;
    requests_before_end(g);          // 15
    hide_ring_after_escape(g, frame);  // 15
    keep_arrows_inside_dialog(g);  // 16
    keep_keyboard_place();         // 17
    carry_tab_past_a_close(g);     // 18
    carry_arrow_past_a_close(g);   // 18
    note_keyboard_control_at_end(g);  // 19
    part_switch_before_end(g);        // 20
}

void after_end(ImGuiContext* context, ImGuiContextHook*) {
    part_switch_after_end(*context);  // 21
    end_stops_frame();
    end_columns_frame();
    requests_after_end(*context);
}

}  // namespace

void install_keyboard_frame() {
    KeyboardFrame& frame = context_state<KeyboardFrame>();
    if (frame.installed) return;
    frame.installed = true;
    ImGuiContextHook hook;
    hook.UserData = &frame;
    const std::pair<ImGuiContextHookType, ImGuiContextHookCallback> points[] = {
        {ImGuiContextHookType_NewFramePre, before_keys},
        {ImGuiContextHookType_NewFramePost, after_keys},
        {ImGuiContextHookType_EndFramePre, before_end},
        {ImGuiContextHookType_EndFramePost, after_end},
    };
    for (const auto& [type, callback] : points) {
        hook.Type = type;
        hook.Callback = callback;
        ImGui::AddContextHook(GImGui, &hook);
    }
}

bool popup_closed_by_key_this_frame() {
    return context_state<KeyboardFrame>().popup_closed_frame == ImGui::GetFrameCount();
}

}  // namespace marovela::ui
