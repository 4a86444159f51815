// Screenshots as textures: a loaded picture's JPEG bytes are decoded once into
// RGBA pixels and handed to the renderer's texture maker; the texture is kept
// under the picture's address for the rest of the process (or until the renderer
// changes). A picture that doesn't decode is remembered as such and not tried
// again. UI thread only.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace marovela::ui {

struct DecodedPicture {
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
    int width = 0;
    int height = 0;
};

// Decodes a JPEG file; none for anything else, a damaged file or a picture wider
// or taller than 8192 pixels.
std::optional<DecodedPicture> decode_picture(std::span<const std::uint8_t> bytes);

struct PictureTexture {
    ImTextureID texture = nullptr;
    ImVec2 size;  // in pixels
};

// The texture for the picture at `address`, decoding `bytes` on first use; none
// when it doesn't decode or no texture maker is installed.
std::optional<PictureTexture> picture_texture(std::string_view address, std::span<const std::uint8_t> bytes);

// The largest rectangle of the picture's shape that fits the box, centred in it.
void fit_picture(ImVec2 picture, ImVec2 box_min, ImVec2 box_max, ImVec2& out_min, ImVec2& out_max);

}  // namespace marovela::ui
