// The PNG reader of Debian's stb, compiled into this file alone.
#include "ui/kit/png_image.hpp"

#include <climits>
#include <memory>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

namespace marovela::ui {

// Decodes a PNG held in memory in two passes: the header is read first, so that a picture with a
// side over the limit is turned away before its pixels are decoded, and every failure comes back
// as no value.
std::optional<DecodedImage> decode_png(std::span<const std::uint8_t> png, int largest_side) {
    // The reader takes the length as an int.
    if (png.empty() || png.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    int width = 0;
    int height = 0;
    int channels = 0;
    const auto* bytes = reinterpret_cast<const stbi_uc*>(png.data());
    const int length = static_cast<int>(png.size());
    if (stbi_info_from_memory(bytes, length, &width, &height, &channels) == 0 || width <= 0 || height <= 0 ||
        width > largest_side || height > largest_side)
        return std::nullopt;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes, length, &width, &height, &channels, 4), stbi_image_free);
    if (pixels == nullptr)
        return std::nullopt;
    DecodedImage image{width, height, {}};
    // The load asked for 4 channels, so there are 4 bytes a pixel whatever the file stores.
    image.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 4);
    return image;
}

}  // namespace marovela::ui
