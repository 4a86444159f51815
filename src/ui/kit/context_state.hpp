// State the kit keeps for one toolkit context, so that two contexts (a test's and
// the window's, or two tests' in turn) never share it.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cassert>
#include <map>

namespace marovela::ui {

// The current context's value of T, made on first use and dropped when the context
// is destroyed. UI thread only, with a context current.
template <class T>
T& context_state() {
    // One table per kind of state; a context's row goes away with the context, so a
    // new context that happens to get the same address starts from a fresh value.
    static std::map<ImGuiContext*, T> states;
    ImGuiContext* context = ImGui::GetCurrentContext();
    assert(context != nullptr && "the kit's state belongs to a toolkit context");
    if (const auto found = states.find(context); found != states.end()) return found->second;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = [](ImGuiContext* ending, ImGuiContextHook*) { states.erase(ending); };
    ImGui::AddContextHook(context, &hook);
    return states[context];
}

// Has the current context call back as each frame ends (before the toolkit
// ends it), once for the flag given: the kit's records of a frame are
// finished there.
inline void call_at_frame_end(bool& hooked, ImGuiContextHookCallback callback, void* data = nullptr) {
    if (hooked) return;
    hooked = true;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_EndFramePre;
    hook.Callback = callback;
    hook.UserData = data;
    ImGui::AddContextHook(GImGui, &hook);
}

}  // namespace marovela::ui
