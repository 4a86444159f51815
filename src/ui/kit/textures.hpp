// Pictures become textures through one small interface: the window shell installs
// its renderer's maker (OpenGL or Direct3D), tests install a fake. Views never talk
// to a graphics API themselves. UI thread only.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <span>

namespace marovela::ui {

// What a renderer offers to turn pixels into something ImGui::Image can draw.
class TextureMaker {
public:
    virtual ~TextureMaker() = default;
    // Uploads width x height pixels, 4 bytes each (R, G, B, straight alpha), rows
    // top to bottom; `rgba` holds exactly width * height * 4 bytes. Returns nullptr
    // when the renderer cannot make it.
    virtual ImTextureID create(std::span<const std::uint8_t> rgba, int width, int height) = 0;
    // Uploads width x height coverage values, one byte each, drawn as white with
    // that alpha: the font atlas. A renderer that has a one-channel format keeps
    // a quarter of the memory; by default the coverage becomes white RGBA pixels.
    virtual ImTextureID create_coverage(std::span<const std::uint8_t> alpha, int width, int height);
    // Frees a texture this maker created; never called with nullptr.
    virtual void destroy(ImTextureID texture) = 0;
};

// Installs the maker (nullptr removes it; the caller keeps ownership). Every
// installation starts a new generation: textures of an earlier one belong to a
// renderer that may be gone, so holders compare generations and forget them.
// The shell destroys what it still wants freed before it removes its maker.
void set_texture_maker(TextureMaker* maker);
std::uint64_t texture_generation();

// Through the installed maker; nullptr without one, for a size that is not
// positive, for a pixel span of the wrong length or when the renderer refuses.
ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height);
// The same for coverage values: `alpha` holds exactly width * height bytes.
ImTextureID create_coverage_texture(std::span<const std::uint8_t> alpha, int width, int height);
// Frees through the installed maker; nothing for nullptr or without a maker.
void destroy_texture(ImTextureID texture);

}  // namespace marovela::ui
