// Ctrl+Tab in a fixed order, steering the toolkit's window switching.
#include "ui/kit/keyboard/part_switch.hpp"

#include "ui/kit/access.hpp"
#include "ui/kit/context_state.hpp"
#include "ui/kit/keyboard/stops.hpp"

#include <imgui_internal.h>

#include <string>
#include <utility>
#include <vector>

namespace marovela::ui {
namespace {

struct PartSwitch {
    std::vector<std::string> names;
    int step = 0;                // +1 or -1 asked for by a Ctrl+Tab of this frame
    bool switching = false;      // the switch stood on a part as this frame started
    int landing = 0;             // frames left for the part let go to mark its control
    float switch_timer = -1;     // the toolkit's switching clock, kept while its list is held back
};

PartSwitch& switch_state() { return context_state<PartSwitch>(); }

}  // namespace

// Takes Tab away from the toolkit while Ctrl is held, so that its switching
// never starts or moves by itself; every Tab that goes down (a repeat too) is one
// step. The key is put back up: the window loop sets it down again only on its
// next key event, so a held Tab is not taken twice.
void part_switch_before_keys(ImGuiContext& g) {
    PartSwitch* state = &switch_state();
    state->switching = g.NavWindowingTarget != nullptr;
    ImGuiIO& io = g.IO;
    const int tab = io.KeyMap[ImGuiKey_Tab];
    if (state->names.empty() || tab < 0 || tab >= IM_ARRAYSIZE(io.KeysDown)) return;
    if (!io.KeyCtrl || !io.KeysDown[tab] || (io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) == 0) return;
    io.KeysDown[tab] = false;
    state->step = io.KeyShift ? -1 : +1;
}

namespace {

// The parts drawn in the last frame that can take the keyboard, in their order:
// none that lay covered (below the details sheet's scrim), where no click and
// no key reaches.
std::vector<ImGuiWindow*> drawn_parts(const PartSwitch& state) {
    std::vector<ImGuiWindow*> parts;
    for (const std::string& name : state.names) {
        ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
        if (window != nullptr && ImGui::IsWindowNavFocusable(window) && !covered_as_frame_ended(window->ID, 0))
            parts.push_back(window);
    }
    return parts;
}

// Whether the keyboard is in a window in front of the parts that isn't one of
// them (the details sheet, the picture viewer over it): the switch stays there,
// as it does in a dialog, for the parts lie below its backdrop.
bool in_sheet(const ImGuiContext& g, const PartSwitch& state) {
    if (g.NavWindowingTarget != nullptr || g.NavWindow == nullptr) return false;
    const ImGuiWindow* root = g.NavWindow->RootWindow;
    if (!root->WasActive || covered_as_frame_ended(root->ID, 0)) return false;
    for (const std::string& name : state.names)
        if (ImGui::FindWindowByName(name.c_str()) == root) return false;
    return true;
}

// The part's first control in view, else, where none shows (the settings
// zoomed so far in that their view shows a heading), its first one; null for
// none.
const KeyboardStop* first_stop_of(const ImGuiWindow& part) {
    const KeyboardStop* first = stop_in_view(part, /*last=*/false);
    for (const KeyboardStop& stop : drawn_stops())
        if (first == nullptr && stop.part() == &part && stop.may_take_keyboard()) first = &stop;
    return first;
}

// The switch let go as this frame started, and the toolkit gave the keyboard
// back to what it last held in the part: a control that no longer shows whole
// (the wheel scrolled it away while another part had the keyboard) scrolls
// into view with its ring; where it is no control (a scrolled area as a whole,
// which the toolkit counts as one of its parent's items) or one not drawn (a
// card the list left out, far out of view), the part's first control in view
// takes it instead, else its first one, so that the ring shows.
void show_ring_after_switch(ImGuiContext& g) {
    if (g.NavWindowingTarget != nullptr || g.NavWindow == nullptr || g.NavId == 0) return;
    const KeyboardStop* held = drawn_stop(g.NavId);
    if (held != nullptr && held->may_take_keyboard()) {
        if (!held->in_view() || g.NavDisableHighlight) give_keyboard_to(*held, KeyboardLanding::InView);
        return;
    }
    if (const KeyboardStop* first = first_stop_of(*g.NavWindow->RootWindow))
        give_keyboard_to(*first, KeyboardLanding::InView);
}

}  // namespace

// After the toolkit has read the keys: starts the switch, or moves it on, to the
// next part from the one it stands on (or the one with the keyboard). Releasing
// Ctrl in a later frame lets the toolkit give that part the keyboard.
void part_switch_after_keys(ImGuiContext& g) {
    PartSwitch* state = &switch_state();
    // The toolkit marks the part's control a frame after the switch let go
    // where it first looks for it.
    if (std::exchange(state->switching, false)) state->landing = 3;
    if (state->landing > 0 && g.NavWindowingTarget == nullptr) {
        --state->landing;
        if (g.NavId != 0) {
            show_ring_after_switch(g);
            state->landing = 0;
        }
    }
    const int step = std::exchange(state->step, 0);
    if (step == 0) return;
    // With a dialog or sheet open the switch stays inside it: the keyboard
    // stays where it is, its ring showing. Where its control was not drawn
    // (scrolled so far out of the release notes' view that they left it out)
    // or none is marked, the first control in view takes it, else the first
    // one, scrolled into view.
    if (ImGuiWindow* modal = ImGui::GetTopMostPopupModal(); modal != nullptr || in_sheet(g, *state)) {
        if (g.NavWindowingTarget != nullptr) return;
        const KeyboardStop* held = g.NavId != 0 ? drawn_stop(g.NavId) : nullptr;
        if (held != nullptr && held->may_take_keyboard()) {
            if (!held->in_view() || g.NavDisableHighlight) give_keyboard_to(*held, KeyboardLanding::InView);
            return;
        }
        ImGuiWindow* part = modal != nullptr ? modal : g.NavWindow->RootWindow;
        if (const KeyboardStop* first = first_stop_of(*part)) give_keyboard_to(*first, KeyboardLanding::InView);
        return;
    }
    const std::vector<ImGuiWindow*> parts = drawn_parts(*state);
    if (parts.empty()) return;
    const ImGuiWindow* from = g.NavWindowingTarget != nullptr ? g.NavWindowingTarget
                              : g.NavWindow != nullptr        ? g.NavWindow->RootWindow
                                                              : nullptr;
    const int count = static_cast<int>(parts.size());
    // Outside every part (a sheet), forward starts at the first part and back at
    // the last.
    int at = step > 0 ? -1 : count;
    for (int i = 0; i < count; ++i)
        if (parts[static_cast<std::size_t>(i)] == from) at = i;
    ImGuiWindow* next = parts[static_cast<std::size_t>(((at + step) % count + count) % count)];
    if (g.NavWindowingTarget == nullptr) {
        g.NavWindowingTimer = g.NavWindowingHighlightAlpha = 0;
        g.NavWindowingToggleLayer = false;
        g.NavInputSource = ImGuiInputSource_Keyboard;
    }
    g.NavWindowingTarget = g.NavWindowingTargetAnim = next;
}

// The toolkit lists the windows by name once the switch has been held a moment;
// the parts have no names worth showing, so its clock is held back while the
// frame ends and given back afterwards (the dim and outline run by it).
void part_switch_before_end(ImGuiContext& g) {
    PartSwitch* state = &switch_state();
    if (g.NavWindowingTarget == nullptr) return;
    state->switch_timer = g.NavWindowingTimer;
    g.NavWindowingTimer = 0;
}

void part_switch_after_end(ImGuiContext& g) {
    PartSwitch* state = &switch_state();
    if (state->switch_timer < 0) return;
    g.NavWindowingTimer = std::exchange(state->switch_timer, -1.0f);
}

void keyboard_parts(std::initializer_list<std::string_view> window_names) {
    PartSwitch& state = switch_state();
    state.names.assign(window_names.begin(), window_names.end());
}

std::vector<ImGuiWindow*> keyboard_part_windows() {
    std::vector<ImGuiWindow*> windows;
    for (const std::string& name : switch_state().names)
        if (ImGuiWindow* window = ImGui::FindWindowByName(name.c_str())) windows.push_back(window);
    return windows;
}

}  // namespace marovela::ui
