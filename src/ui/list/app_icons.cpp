// The app icons' textures: decoding the embedded PNGs, the grey copies and the cache.
#include "ui/list/app_icons.hpp"

#include "ui/i18n/lookup.hpp"
#include "ui/kit/png_image.hpp"
#include "ui/kit/textures.hpp"
#include "ui/list/embedded_app_icons.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

namespace marovela::ui {
namespace {

// Serves icon textures by app id from one process-wide cache, built on the first call and shared
// by the free functions here. A request first drops entries left from another texture generation,
// then finds or adds the id's entry, and decodes and uploads the PNG only if that kind, colour or
// grey, was not tried before. Results, null ones included, stay in the entry until a release or a
// new generation clears the map.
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
    // The weights add up to 1, so greys keep their level; pure red (255, 0, 0) gives 76.245 and so
    // 76.
    const double level = 0.299 * r + 0.587 * g + 0.114 * b;
    return static_cast<std::uint8_t>(std::clamp(std::round(level), 0.0, 255.0));
}

std::vector<std::uint8_t> grey_pixels(std::span<const std::uint8_t> rgba) {
    std::vector<std::uint8_t> grey(rgba.begin(), rgba.end());
    // The bound skips an incomplete last pixel, and empty input runs no pass.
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
    // An id without bytes gets no entry, so the map grows only with ids that have an icon.
    if (m_lookup(app_id).empty())
        return nullptr;
    auto found = m_icons.find(app_id);
    if (found == m_icons.end())
        found = m_icons.emplace(std::string(app_id), Icon{}).first;
    // Map nodes don't move on insertion, so this pointer holds until the map is cleared.
    return &found->second;
}

ImTextureID AppIconCache::make(std::string_view app_id, Icon& icon, bool grey) {
    (grey ? icon.grey_tried : icon.colour_tried) = true;
    ++m_decode_attempts;
    std::optional<DecodedImage> image = decode_png(m_lookup(app_id));
    if (!image) {
        // Stops both kinds, since they decode the same bytes: when colour fails, grey returns null
        // without a second attempt.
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
    // Clearing also forgets the tried and undecodable flags, so a later request decodes afresh.
    m_icons.clear();
}

}  // namespace marovela::ui
