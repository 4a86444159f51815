// The apps' own icons, built into the program as 128 x 128 PNG images (one per
// catalogue id), and their textures: the coloured icon and the grey one shown for
// apps that are not installed. Each icon is decoded at most once per texture kind
// while a renderer is installed; an icon that does not decode is remembered as
// failed and not decoded again. UI thread only (textures.hpp).
#pragma once

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::ui {

// The icons' pixel size; the PNG files are this size.
inline constexpr int kAppIconPixels = 128;

// The PNG bytes built in for the id (compared exactly); empty when it has no icon.
std::span<const std::uint8_t> app_icon_png(std::string_view app_id);

// The coloured icon's texture; nullptr when the id has no icon, its PNG does not
// decode or no renderer is installed.
ImTextureID app_icon_source(std::string_view app_id);

// The coloured icon, or the grey copy when `coloured` is false. Asking for the grey
// copy also makes the coloured texture, so an icon turns to colour at once.
ImTextureID app_icon(std::string_view app_id, bool coloured);

// "{name} icon", translated: the accessible label of an icon.
std::string app_icon_label(std::string_view name);

// Frees every icon texture; the shell calls it before it removes its renderer.
void release_app_icons();

// l = 0.299 R + 0.587 G + 0.114 B, rounded half away from zero, clamped to 0..255.
std::uint8_t grey_level(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Straight-alpha RGBA pixels with each colour replaced by its grey level; alpha kept.
std::vector<std::uint8_t> grey_pixels(std::span<const std::uint8_t> rgba);

// The textures of the icons, made on first use. The process keeps one over the
// built-in PNGs; tests make their own over other bytes. Textures of an earlier
// renderer (another texture generation) are forgotten, not freed.
class AppIconCache {
public:
    using PngLookup = std::function<std::span<const std::uint8_t>(std::string_view app_id)>;

    explicit AppIconCache(PngLookup lookup);
    ~AppIconCache();
    AppIconCache(const AppIconCache&) = delete;
    AppIconCache& operator=(const AppIconCache&) = delete;

    ImTextureID colour(std::string_view app_id);
    ImTextureID grey(std::string_view app_id);
    void release();

    // How many times a PNG was handed to the decoder.
    int decode_attempts() const { return m_decode_attempts; }

private:
    struct Icon {
        ImTextureID colour = nullptr;
        ImTextureID grey = nullptr;
        bool colour_tried = false;
        bool grey_tried = false;
        bool undecodable = false;
    };
    Icon* icon_for(std::string_view app_id);
    ImTextureID make(std::string_view app_id, Icon& icon, bool grey);

    PngLookup m_lookup;
    std::map<std::string, Icon, std::less<>> m_icons;
    std::uint64_t m_generation = 0;
    int m_decode_attempts = 0;
};

}  // namespace marovela::ui
