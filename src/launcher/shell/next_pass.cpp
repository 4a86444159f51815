// The window loop's choice of its next pass.
#include "launcher/shell/next_pass.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace marovela {

bool LayoutWatch::changed(const PassLayout& layout, bool fonts_rebuilt) {
    const bool differs = !m_last || *m_last != layout;
    m_last = layout;
    return differs || fonts_rebuilt;
}

bool toolkit_still_fitting() {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    if (context == nullptr)
        return false;
    // Only windows drawn in this pass count: one no longer drawn keeps its counts.
    for (const ImGuiWindow* window : context->Windows)
        if (window->Active && (window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0 ||
                               window->HiddenFramesCanSkipItems > 0 || window->HiddenFramesCannotSkipItems > 0 ||
                               window->HiddenFramesForRenderOnly > 0))
            return true;
    return false;
}

std::optional<double> next_pass_wait(const PassEnd& end) {
    if (end.events_waiting || end.fed_input || end.layout_changed)
        return 0.0;
    if (end.repaint_after)
        return std::max(0.0, *end.repaint_after);
    return std::nullopt;
}

}  // namespace marovela
