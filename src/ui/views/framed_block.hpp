// A block of the full available width drawn inside a filled, outlined frame with
// an inner margin, its height taken from what the body drew. The banners of the
// central panel use it. UI thread only.
#pragma once

#include "ui/kit/hairlines.hpp"
#include "ui/kit/palette.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace marovela::ui {

// Square corners, 1-point stroke inside the frame's edge, no shadow.
template <class Body>
ImRect framed_block(Rgba fill, Rgba stroke, float margin_x, float margin_y, Body&& body) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* draw = window->DrawList;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = std::max(0.0f, ImGui::GetContentRegionAvail().x);
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);

    // The body sees an area narrowed by the margins.
    const ImRect saved_content = window->ContentRegionRect;
    const ImRect saved_work = window->WorkRect;
    const float right = start.x + width - margin_x;
    window->ContentRegionRect.Max.x = std::min(window->ContentRegionRect.Max.x, right);
    window->WorkRect.Max.x = std::min(window->WorkRect.Max.x, right);
    ImGui::SetCursorScreenPos(ImVec2(start.x + margin_x, start.y + margin_y));
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
    const float bottom = std::max(ImGui::GetItemRectMax().y, start.y + margin_y) + margin_y;
    window->ContentRegionRect = saved_content;
    window->WorkRect = saved_work;

    const ImRect frame(start, ImVec2(start.x + width, bottom));
    draw->ChannelsSetCurrent(0);
    draw->AddRectFilled(frame.Min, frame.Max, to_packed(fill));
    hairline_rect(draw, frame.Min, frame.Max, stroke);
    draw->ChannelsMerge();
    ImGui::SetCursorScreenPos(start);
    ImGui::ItemSize(frame.GetSize());
    return frame;
}

}  // namespace marovela::ui
