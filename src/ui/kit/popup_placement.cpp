// Popup placement inside the window.
#include "ui/kit/popup_placement.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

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
    // No wider than the window, whatever width its caller asked for: a menu
    // wider than a small window zoomed far in would reach past its edge.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGuiNextWindowData& next = g.NextWindowData;
    if ((next.Flags & ImGuiNextWindowDataFlags_HasSizeConstraint) != 0) {
        next.SizeConstraintRect.Min.x = std::min(next.SizeConstraintRect.Min.x, display.x);
        next.SizeConstraintRect.Max.x = std::min(next.SizeConstraintRect.Max.x, display.x);
    } else {
        ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(display.x, FLT_MAX));
    }
    ImVec2 size(0, 0);
    if (ImGuiWindow* popup = ImGui::FindWindowByName(name); popup != nullptr && popup->WasActive)
        size = ImGui::CalcWindowNextAutoFitSize(popup);
    size.x = std::min(size.x, display.x);
    ImGui::SetNextWindowPos(popup_position(anchor, size, display, gap));
}

void place_tooltip(const Response& anchor, std::string_view text) {
    // The tooltip's size is taken from its text rather than from its window in the
    // last frame: a tooltip that is new in this frame has no window yet, and one
    // placed without its size would run past the window's edge until a frame
    // that may never come while the window rests.
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 text_size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    const ImVec2 size(text_size.x + 2 * style.WindowPadding.x, text_size.y + 2 * style.WindowPadding.y);
    ImGui::SetNextWindowPos(popup_position(anchor, size, ImGui::GetIO().DisplaySize, kTooltipGap));
}

}  // namespace marovela::ui
