// Ctrl+Tab in a fixed order, steering the toolkit's window switching.
#include "ui/kit/keyboard/area_switch.hpp"

#include "ui/kit/context_state.hpp"

#include <string>
#include <utility>
#include <vector>

namespace marovela::ui {
namespace {

struct AreaSwitch {
    bool installed = false;
    std::vector<std::string> names;
    int step = 0;                // +1 or -1 asked for by a Ctrl+Tab of this frame
    float switch_timer = -1;     // the toolkit's switching clock, kept while its list is held back
};

// Takes Tab away from the toolkit while Ctrl is held, so that its switching
// never starts or moves by itself; every Tab that goes down (a repeat too) is one
// step. The key is put back up: the window loop sets it down again only on its
// next key event, so a held Tab is not taken twice.
void before_new_frame(ImGuiContext* context, ImGuiContextHook* hook) {
    auto* state = static_cast<AreaSwitch*>(hook->UserData);
    ImGuiIO& io = context->IO;
    const int tab = io.KeyMap[ImGuiKey_Tab];
    if (state->names.empty() || tab < 0 || tab >= IM_ARRAYSIZE(io.KeysDown)) return;
    if (!io.KeyCtrl || !io.KeysDown[tab] || (io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) == 0) return;
    io.KeysDown[tab] = false;
    state->step = io.KeyShift ? -1 : +1;
}

// The areas drawn in the last frame that can take the keyboard, in their order.
std::vector<ImGuiWindow*> drawn_areas(const AreaSwitch& state) {
    std::vector<ImGuiWindow*> areas;
    for (const std::string& name : state.names) {
        ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
        if (window != nullptr && ImGui::IsWindowNavFocusable(window)) areas.push_back(window);
    }
    return areas;
}

// After the toolkit has read the keys: starts the switch, or moves it on, to the
// next area from the one it stands on (or the one with the keyboard). Releasing
// Ctrl in a later frame lets the toolkit give that area the keyboard.
void after_new_frame(ImGuiContext* context, ImGuiContextHook* hook) {
    auto* state = static_cast<AreaSwitch*>(hook->UserData);
    ImGuiContext& g = *context;
    const int step = std::exchange(state->step, 0);
    if (step == 0 || ImGui::GetTopMostPopupModal() != nullptr) return;
    const std::vector<ImGuiWindow*> areas = drawn_areas(*state);
    if (areas.empty()) return;
    const ImGuiWindow* from = g.NavWindowingTarget != nullptr ? g.NavWindowingTarget
                              : g.NavWindow != nullptr        ? g.NavWindow->RootWindow
                                                              : nullptr;
    const int count = static_cast<int>(areas.size());
    // Outside every area (a sheet, a toast), forward starts at the first area and
    // back at the last.
    int at = step > 0 ? -1 : count;
    for (int i = 0; i < count; ++i)
        if (areas[static_cast<std::size_t>(i)] == from) at = i;
    ImGuiWindow* next = areas[static_cast<std::size_t>(((at + step) % count + count) % count)];
    if (g.NavWindowingTarget == nullptr) {
        g.NavWindowingTimer = g.NavWindowingHighlightAlpha = 0;
        g.NavWindowingToggleLayer = false;
        g.NavInputSource = ImGuiInputSource_Keyboard;
    }
    g.NavWindowingTarget = g.NavWindowingTargetAnim = next;
}

// The toolkit lists the windows by name once the switch has been held a moment;
// the areas have no names worth showing, so its clock is held back while the
// frame ends and given back afterwards (the dim and outline run by it).
void before_end_frame(ImGuiContext* context, ImGuiContextHook* hook) {
    auto* state = static_cast<AreaSwitch*>(hook->UserData);
    ImGuiContext& g = *context;
    if (g.NavWindowingTarget == nullptr) return;
    state->switch_timer = g.NavWindowingTimer;
    g.NavWindowingTimer = 0;
}

void after_end_frame(ImGuiContext* context, ImGuiContextHook* hook) {
    auto* state = static_cast<AreaSwitch*>(hook->UserData);
    if (state->switch_timer < 0) return;
    context->NavWindowingTimer = std::exchange(state->switch_timer, -1.0f);
}

void install(AreaSwitch& state) {
    state.installed = true;
    ImGuiContextHook hook;
    hook.UserData = &state;
    const std::pair<ImGuiContextHookType, ImGuiContextHookCallback> hooks[] = {
        {ImGuiContextHookType_NewFramePre, before_new_frame},
        {ImGuiContextHookType_NewFramePost, after_new_frame},
        {ImGuiContextHookType_EndFramePre, before_end_frame},
        {ImGuiContextHookType_EndFramePost, after_end_frame},
    };
    for (const auto& [type, callback] : hooks) {
        hook.Type = type;
        hook.Callback = callback;
        ImGui::AddContextHook(GImGui, &hook);
    }
}

}  // namespace

void keyboard_areas(std::initializer_list<std::string_view> window_names) {
    AreaSwitch& state = context_state<AreaSwitch>();
    if (!state.installed) install(state);
    state.names.assign(window_names.begin(), window_names.end());
}

std::vector<ImGuiWindow*> keyboard_area_windows() {
    std::vector<ImGuiWindow*> windows;
    for (const std::string& name : context_state<AreaSwitch>().names)
        if (ImGuiWindow* window = ImGui::FindWindowByName(name.c_str())) windows.push_back(window);
    return windows;
}

void land_here_on_arrival(ImGuiID id, ImVec2 min, ImVec2 max) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    // An area's first control is looked for in this frame: still, or found already.
    const bool looking = g.NavInitRequest || g.NavInitResultId != 0;
    if (!looking || g.NavWindow != window->RootWindowForNav || g.NavLayer != window->DC.NavLayerCurrent) return;
    // What the toolkit's default focus does, also for an area that has been shown
    // for a while (the toolkit's own asks only in the frame a window appears).
    g.NavInitRequest = false;
    g.NavInitResultId = id;
    g.NavInitResultRectRel = ImGui::WindowRectAbsToRel(window, ImRect(min, max));
    g.NavAnyRequest = g.NavMoveScoringItems;
}

}  // namespace marovela::ui
