/*
 * Looks up the embedded art by a name built from the wanted side, so 64 asks for
 * "marovela-mark@64x64"; a picture that decodes to any other size counts as none.
 */
#include "launcher/shell/launcher_icon.hpp"

#include "ui/views/embedded_brand_art.hpp"

#include <string>

namespace marovela {

std::optional<ui::DecodedImage> launcher_icon(int side) {
    const std::string name = "marovela-mark@" + std::to_string(side) + "x" + std::to_string(side);
    for (const ui::EmbeddedArt& art : ui::embedded_brand_art()) {
        if (art.name != name)
            continue;
        std::optional<ui::DecodedImage> image = ui::decode_png(art.png, side);
        if (!image || image->width != side || image->height != side)
            return std::nullopt;
        return image;
    }
    return std::nullopt;
}

}  // namespace marovela
