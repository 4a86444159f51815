// The installed texture maker and the checks in front of it.
#include "ui/kit/textures.hpp"

#include "platform/window_frame.hpp"

#include <cstddef>

namespace marovela::ui {
namespace {

// Passes pixels to the one installed maker after checking that the size is positive and the data
// length matches it. The generation number tells holders whether their textures came from the
// present installation.
TextureMaker* g_maker = nullptr;
std::uint64_t g_generation = 0;

}  // namespace

ImTextureID TextureMaker::create_coverage(std::span<const std::uint8_t> alpha, int width, int height) {
    return create(platform::coverage_as_rgba(alpha), width, height);
}

void set_texture_maker(TextureMaker* maker) {
    g_maker = maker;
    // Removing the maker counts as well, so install, remove and install again moves the number
    // from 0 to 3.
    ++g_generation;
}

std::uint64_t texture_generation() { return g_generation; }

ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height) {
    if (g_maker == nullptr || width <= 0 || height <= 0) return nullptr;
    // Widening before multiplying avoids int overflow: 30000 x 30000 x 4 is 3.6 billion.
    const auto expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (rgba.size() != expected) return nullptr;
    return g_maker->create(rgba, width, height);
}

ImTextureID create_coverage_texture(std::span<const std::uint8_t> alpha, int width, int height) {
    if (g_maker == nullptr || width <= 0 || height <= 0) return nullptr;
    if (alpha.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return nullptr;
    return g_maker->create_coverage(alpha, width, height);
}

void destroy_texture(ImTextureID texture) {
    if (g_maker == nullptr || texture == nullptr) return;
    g_maker->destroy(texture);
}

}  // namespace marovela::ui
