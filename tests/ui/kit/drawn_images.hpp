// The pictures a rendered frame drew: each draw command over a texture other
// than the font atlas, with the rectangle its vertices cover and the colour of
// its first vertex (the tint). Read after ImGui::Render, before the next frame.
#pragma once

#include <imgui.h>

#include <algorithm>
#include <vector>

namespace marovela::testing {

struct DrawnImage {
    ImTextureID texture = nullptr;
    ImVec2 min;
    ImVec2 max;
    ImU32 tint = 0;
};

inline std::vector<DrawnImage> drawn_images() {
    std::vector<DrawnImage> images;
    const ImDrawData* data = ImGui::GetDrawData();
    if (data == nullptr) return images;
    const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback != nullptr || cmd.TextureId == atlas || cmd.TextureId == nullptr || cmd.ElemCount == 0)
                continue;
            DrawnImage image{cmd.TextureId, ImVec2(1e9f, 1e9f), ImVec2(-1e9f, -1e9f), 0};
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                const ImDrawVert& v = list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + i]];
                image.min = ImVec2(std::min(image.min.x, v.pos.x), std::min(image.min.y, v.pos.y));
                image.max = ImVec2(std::max(image.max.x, v.pos.x), std::max(image.max.y, v.pos.y));
                if (i == 0) image.tint = v.col;
            }
            images.push_back(image);
        }
    }
    return images;
}

}  // namespace marovela::testing
