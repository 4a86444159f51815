// The renderers make their own font texture, in colour, from whatever atlas the
// toolkit holds when they first set up their device objects. The kit uploads its
// atlas itself, as coverage, so each frame sets its renderer up over an empty
// stand-in atlas (the renderer's texture of it is a few kilobytes) and the real
// atlas never gets a colour copy. UI thread, outside a frame.
#pragma once

#include <imgui.h>

#include <utility>

namespace marovela::platform {

template <class Setup>
auto with_stand_in_atlas(Setup&& setup) {
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* const real = io.Fonts;
    const ImTextureID real_texture = real->TexID;
    ImFontAtlas stand_in;
    io.Fonts = &stand_in;
    struct Restore {
        ImGuiIO& io;
        ImFontAtlas* real;
        ImTextureID texture;
        ~Restore() {
            io.Fonts = real;
            real->SetTexID(texture);
        }
    } restore{io, real, real_texture};
    return std::forward<Setup>(setup)();
}

}  // namespace marovela::platform
