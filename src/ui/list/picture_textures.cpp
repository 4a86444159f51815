// Decoding screenshots with stb_image and keeping their textures.
#include "ui/list/picture_textures.hpp"

#include "ui/kit/textures.hpp"

// The decoder is compiled here for JPEG only, its functions kept private to this
// file, so it cannot clash with another copy linked into the program.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 8192
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <climits>
#include <map>
#include <string>

namespace marovela::ui {
namespace {

// Turns JPEG bytes into textures and keeps the outcome of each attempt, good or bad, under the
// picture's address. picture_texture looks in the map first and decodes only when there is no
// entry or the entry's generation differs from the current one. Entries are replaced but not
// removed, so the map grows with the number of addresses seen.
struct Kept {
    std::optional<PictureTexture> texture;
    std::uint64_t generation = 0;
};

// The transparent comparison lets a string_view be looked up without building a string on each
// pass.
std::map<std::string, Kept, std::less<>>& kept() {
    static std::map<std::string, Kept, std::less<>> textures;
    return textures;
}

}  // namespace

std::optional<DecodedPicture> decode_picture(std::span<const std::uint8_t> bytes) {
    // stb_image takes the length as an int, so a larger buffer is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) return std::nullopt;
    DecodedPicture picture;
    picture.width = width;
    picture.height = height;
    // Copied so that stb_image's buffer can be freed at once. With sides of at most 8192 the size
    // stays within 268,435,456 bytes.
    picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return picture;
}

// While an entry is current, `bytes` is ignored, even if it has changed. Callers still pass it
// each time, because a new generation decodes again.
std::optional<PictureTexture> picture_texture(std::string_view address, std::span<const std::uint8_t> bytes) {
    const std::uint64_t generation = texture_generation();
    auto it = kept().find(address);
    // A texture of an earlier renderer is gone with it: make it again.
    if (it != kept().end() && it->second.generation == generation) return it->second.texture;
    // Starts as a failure and is stored either way, so a failed decode or texture creation is not
    // repeated in this generation.
    Kept entry{std::nullopt, generation};
    if (const std::optional<DecodedPicture> decoded = decode_picture(bytes)) {
        if (ImTextureID texture = create_texture(decoded->rgba, decoded->width, decoded->height))
            entry.texture = PictureTexture{
                texture, ImVec2(static_cast<float>(decoded->width), static_cast<float>(decoded->height))};
    }
    kept().insert_or_assign(std::string(address), entry);
    return entry.texture;
}

void fit_picture(ImVec2 picture, ImVec2 box_min, ImVec2 box_max, ImVec2& out_min, ImVec2& out_max) {
    const float box_w = box_max.x - box_min.x;
    const float box_h = box_max.y - box_min.y;
    float scale = 0;
    // The smaller ratio makes both sides fit, and it may enlarge: 1000 by 2000 in a box of 400 by
    // 250 gives min(0.4, 0.125), so 125 by 250 with 137.5 free at either side. A picture without
    // width or height keeps scale 0 and becomes a point at the centre.
    if (picture.x > 0 && picture.y > 0) scale = std::min(box_w / picture.x, box_h / picture.y);
    const ImVec2 size(picture.x * scale, picture.y * scale);
    out_min = ImVec2(box_min.x + (box_w - size.x) * 0.5f, box_min.y + (box_h - size.y) * 0.5f);
    out_max = ImVec2(out_min.x + size.x, out_min.y + size.y);
}

}  // namespace marovela::ui
