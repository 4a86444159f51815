// Popup placement inside the window.
#include "ui/kit/popup_placement.hpp"

#include <imgui_internal.h>

#include <algorithm>

namespace marovela::ui {

ImVec2 popup_position(const Response& anchor, ImVec2 size, ImVec2 display, float gap) {
    const float x = std::max(0.0f, std::min(anchor.min.x, display.x - size.x));
    const float below = anchor.max.y + gap;
    const float above = anchor.min.y - gap - size.y;
    float y = below;
    if (below + size.y > display.y) {
        if (above >= 0)
            y = above;
        else if (anchor.min.y > display.y - anchor.max.y)
            y = above;  // more room above; pushed back in below
        y = std::clamp(y, 0.0f, std::max(0.0f, display.y - size.y));
    }
    return {x, y};
}

void place_popup(const char* str_id, const Response& anchor, float gap) {
    ImGuiContext& g = *GImGui;
    // The name BeginPopup gives the popup's window.
    char name[20];
    ImFormatString(name, IM_ARRAYSIZE(name), "##Popup_%08x", g.CurrentWindow->GetID(str_id));
    ImVec2 size(0, 0);
    if (ImGuiWindow* popup = ImGui::FindWindowByName(name); popup != nullptr && popup->WasActive)
        size = ImGui::CalcWindowNextAutoFitSize(popup);
    ImGui::SetNextWindowPos(popup_position(anchor, size, ImGui::GetIO().DisplaySize, gap));
}

void place_tooltip(const Response& anchor) {
    ImGuiContext& g = *GImGui;
    // The name SetTooltip gives the tooltip's window in this frame.
    char name[20];
    ImFormatString(name, IM_ARRAYSIZE(name), "##Tooltip_%02d", g.TooltipOverrideCount);
    ImVec2 size(0, 0);
    if (ImGuiWindow* tooltip = ImGui::FindWindowByName(name); tooltip != nullptr && tooltip->WasActive)
        size = tooltip->Size;
    ImGui::SetNextWindowPos(popup_position(anchor, size, ImGui::GetIO().DisplaySize, kTooltipGap));
}

}  // namespace marovela::ui
