// The app icons' textures: decoding the embedded PNGs, the grey copies and the cache.
#include "ui/list/app_icons.hpp"

#include "ui/i18n/lookup.hpp"
#include "ui/kit/textures.hpp"
#include "ui/list/embedded_app_icons.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

// The PNG reader of Debian's stb, compiled into this file alone; the icons are
// the only pictures it reads.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

namespace marovela::ui {
namespace {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Straight-alpha RGBA pixels, 8 bits a channel; none when the bytes are not a PNG
// the reader understands or are larger than the icons ever are.
std::optional<DecodedImage> decode_png(std::span<const std::uint8_t> png) {
    constexpr int kLargestSide = 1024;
    if (png.empty() || png.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    int width = 0;
    int height = 0;
    int channels = 0;
    const auto* bytes = reinterpret_cast<const stbi_uc*>(png.data());
    const int length = static_cast<int>(png.size());
    if (stbi_info_from_memory(bytes, length, &width, &height, &channels) == 0 || width <= 0 || height <= 0 ||
        width > kLargestSide || height > kLargestSide)
        return std::nullopt;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes, length, &width, &height, &channels, 4), stbi_image_free);
    if (pixels == nullptr)
        return std::nullopt;
    DecodedImage image{width, height, {}};
    image.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 4);
    return image;
}

AppIconCache& built_in_icons() {
    static AppIconCache cache(embedded_app_icon);
    return cache;
}

}  // namespace

std::span<const std::uint8_t> app_icon_png(std::string_view app_id) { return embedded_app_icon(app_id); }

ImTextureID app_icon_source(std::string_view app_id) { return built_in_icons().colour(app_id); }

ImTextureID app_icon(std::string_view app_id, bool coloured) {
    return coloured ? built_in_icons().colour(app_id) : built_in_icons().grey(app_id);
}

std::string app_icon_label(std::string_view name) {
    return i18n::fill_placeholders(i18n::t("{name} icon"), {{"name", name}});
}

void release_app_icons() { built_in_icons().release(); }

std::uint8_t grey_level(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const double level = 0.299 * r + 0.587 * g + 0.114 * b;
    return static_cast<std::uint8_t>(std::clamp(std::round(level), 0.0, 255.0));
}

std::vector<std::uint8_t> grey_pixels(std::span<const std::uint8_t> rgba) {
    std::vector<std::uint8_t> grey(rgba.begin(), rgba.end());
    for (std::size_t i = 0; i + 3 < grey.size(); i += 4) {
        const std::uint8_t level = grey_level(grey[i], grey[i + 1], grey[i + 2]);
        grey[i] = grey[i + 1] = grey[i + 2] = level;
    }
    return grey;
}

AppIconCache::AppIconCache(PngLookup lookup) : m_lookup(std::move(lookup)), m_generation(texture_generation()) {}

AppIconCache::~AppIconCache() { release(); }

AppIconCache::Icon* AppIconCache::icon_for(std::string_view app_id) {
    if (m_generation != texture_generation()) {
        // A new renderer: the old textures went with the old one.
        m_icons.clear();
        m_generation = texture_generation();
    }
    if (m_lookup(app_id).empty())
        return nullptr;
    auto found = m_icons.find(app_id);
    if (found == m_icons.end())
        found = m_icons.emplace(std::string(app_id), Icon{}).first;
    return &found->second;
}

ImTextureID AppIconCache::make(std::string_view app_id, Icon& icon, bool grey) {
    (grey ? icon.grey_tried : icon.colour_tried) = true;
    ++m_decode_attempts;
    std::optional<DecodedImage> image = decode_png(m_lookup(app_id));
    if (!image) {
        icon.undecodable = true;
        return nullptr;
    }
    if (grey)
        image->rgba = grey_pixels(image->rgba);
    return create_texture(image->rgba, image->width, image->height);
}

ImTextureID AppIconCache::colour(std::string_view app_id) {
    Icon* icon = icon_for(app_id);
    if (icon == nullptr || icon->undecodable)
        return nullptr;
    if (!icon->colour_tried)
        icon->colour = make(app_id, *icon, /*grey=*/false);
    return icon->colour;
}

ImTextureID AppIconCache::grey(std::string_view app_id) {
    // The coloured icon comes first, so that it is ready the moment the app turns
    // to colour (the pointer entering its card).
    colour(app_id);
    Icon* icon = icon_for(app_id);
    if (icon == nullptr || icon->undecodable)
        return nullptr;
    if (!icon->grey_tried)
        icon->grey = make(app_id, *icon, /*grey=*/true);
    return icon->grey;
}

void AppIconCache::release() {
    if (m_generation == texture_generation()) {
        for (auto& [id, icon] : m_icons) {
            destroy_texture(icon.colour);
            destroy_texture(icon.grey);
        }
    }
    m_icons.clear();
}

}  // namespace marovela::ui
