// Textures of the embedded brand pictures and link icons.
#include "ui/views/brand_art.hpp"

#include "ui/kit/png_image.hpp"
#include "ui/kit/textures.hpp"
#include "ui/views/embedded_brand_art.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace marovela::ui {
namespace {

// One embedded picture at one size. `png` only views the embedded bytes. `tried` tells a texture
// that couldn't be made from one not yet asked for, as both are null.
struct Size {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> png;
    ImTextureID texture = nullptr;
    bool tried = false;
};

// One picture's sizes, narrowest first.
using Sizes = std::vector<Size>;

// "<picture>@<width>x<height>" into its parts; false for any other shape.
bool split_name(std::string_view name, std::string_view& picture, int& width, int& height) {
    // Both marks are searched from the end, so an "x" inside the picture's name does no harm:
    // "box@40x20" splits into "box", 40 and 20.
    const std::size_t at = name.rfind('@');
    const std::size_t x = name.rfind('x');
    if (at == std::string_view::npos || x == std::string_view::npos || x < at) return false;
    picture = name.substr(0, at);
    const std::string_view w = name.substr(at + 1, x - at - 1);
    const std::string_view h = name.substr(x + 1);
    // from_chars stops at the first character that isn't a digit, so the end pointers are compared
    // below as well; "40a" is refused although its number parses.
    const auto wr = std::from_chars(w.data(), w.data() + w.size(), width);
    const auto hr = std::from_chars(h.data(), h.data() + h.size(), height);
    return wr.ec == std::errc() && wr.ptr == w.data() + w.size() && hr.ec == std::errc() &&
           hr.ptr == h.data() + h.size() && width > 0 && height > 0 && !picture.empty();
}

// The pixels of a PNG of exactly width x height, or none.
std::vector<std::uint8_t> decode(std::span<const std::uint8_t> png, int width, int height) {
    std::optional<DecodedImage> image = decode_png(png);
    // A picture whose real size differs from the one in its name counts as undecodable, so the
    // pixels always match the size passed to create_texture.
    if (!image || image->width != width || image->height != height) return {};
    return std::move(image->rgba);
}

// Keeps the pictures by name, parsed on first use, and makes each texture when its size is first
// picked. Textures hold only for one renderer generation, while the parsed list outlives them.
class ArtCache {
public:
    ImTextureID texture(std::string_view picture, float pixels) {
        if (m_generation != texture_generation()) {
            // A new renderer: the old textures went with the old one.
            forget();
            m_generation = texture_generation();
        }
        const auto found = pictures().find(picture);
        if (found == pictures().end()) return nullptr;
        Sizes& sizes = found->second;
        std::vector<int> widths;
        // The widths keep the order of `sizes`, so the picked index applies to both.
        for (const Size& size : sizes) widths.push_back(size.width);
        const int index = pick_art_size(widths, pixels);
        if (index < 0) return nullptr;
        Size& size = sizes[static_cast<std::size_t>(index)];
        if (!size.tried) {
            // Set before the attempt, so a picture that fails isn't decoded again in each frame.
            // forget() clears it and allows another try.
            size.tried = true;
            const std::vector<std::uint8_t> rgba = decode(size.png, size.width, size.height);
            if (!rgba.empty()) size.texture = create_texture(rgba, size.width, size.height);
        }
        return size.texture;
    }

    void release() {
        // Textures are destroyed only if they belong to the present renderer. Handles from an
        // older generation are merely dropped by forget().
        if (m_generation == texture_generation())
            for (auto& [name, sizes] : pictures())
                for (Size& size : sizes) destroy_texture(size.texture);
        forget();
    }

private:
    // Fills the map on the first call; names that split_name refuses are skipped. Callers must
    // come through here, not through m_pictures, to be sure it is loaded.
    std::map<std::string, Sizes, std::less<>>& pictures() {
        if (!m_loaded) {
            m_loaded = true;
            for (const EmbeddedArt& art : embedded_brand_art()) {
                std::string_view picture;
                Size size;
                if (split_name(art.name, picture, size.width, size.height)) {
                    size.png = art.png;
                    m_pictures[std::string(picture)].push_back(size);
                }
            }
            for (auto& [name, sizes] : m_pictures)
                std::ranges::sort(sizes, {}, &Size::width);
        }
        return m_pictures;
    }

    // Clears the handles without destroying them, so release() must destroy live ones first. The
    // PNG views and sizes stay, and the next request makes the textures anew.
    void forget() {
        for (auto& [name, sizes] : m_pictures)
            for (Size& size : sizes) size.texture = nullptr, size.tried = false;
    }

    std::map<std::string, Sizes, std::less<>> m_pictures;
    bool m_loaded = false;
    std::uint64_t m_generation = texture_generation();
};

ArtCache& cache() {
    static ArtCache art;
    return art;
}

// An empty result means that the link has no icon; has_link_icon and paint_link_icon both rely on
// that.
std::string_view link_picture(std::string_view name) {
    if (name == "Website") return "globe";
    if (name == "GitHub") return "github";
    return {};
}

// Without an ImGui context, or while the reported scale is not positive, 1 stands in, so the
// requested pixel width doesn't collapse to zero.
float framebuffer_scale() {
    const float scale = ImGui::GetCurrentContext() != nullptr ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
    return scale > 0 ? scale : 1.0f;
}

}  // namespace

// For widths 40, 80 and 160, a request for 60 pixels gives index 1 and one for 200 gives 2, the
// widest. An empty list gives 0 - 1 = -1.
int pick_art_size(std::span<const int> widths, float pixels) {
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (static_cast<float>(widths[i]) >= pixels) return static_cast<int>(i);
    return static_cast<int>(widths.size()) - 1;
}

ImTextureID brand_art_texture(std::string_view picture, float points) {
    // Sizes are picked in framebuffer pixels: 20 points at a scale of 2 ask for a width of 40.
    return cache().texture(picture, points * framebuffer_scale());
}

void release_brand_art() { cache().release(); }

// Only the rectangle's width picks the size; its height merely stretches the picture.
void paint_brand_logo(ImDrawList* draw, ImVec2 min, ImVec2 max, bool dark) {
    const ImTextureID logo = brand_art_texture(dark ? "marovela-logo-white" : "marovela-logo", max.x - min.x);
    if (logo != nullptr) draw->AddImage(logo, min, max);
}

ImTextureID brand_mark_texture(float side) { return brand_art_texture("marovela-mark", side); }

bool has_link_icon(std::string_view name) { return !link_picture(name).empty(); }

void paint_link_icon(ImDrawList* draw, std::string_view name, ImVec2 min, ImVec2 max, Rgba tint) {
    const std::string_view picture = link_picture(name);
    if (picture.empty()) return;
    const ImTextureID icon = brand_art_texture(picture, max.x - min.x);
    // The full texture coordinates are written out because the tint is the argument after them.
    if (icon != nullptr) draw->AddImage(icon, min, max, ImVec2(0, 0), ImVec2(1, 1), to_packed(tint));
}

}  // namespace marovela::ui
