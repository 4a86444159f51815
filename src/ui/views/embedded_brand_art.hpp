// The brand pictures and link icons as built into the program: PNG images drawn
// from the SVG sources when the build is configured (generated source).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace marovela::ui {

struct EmbeddedArt {
    std::string_view name;  // "<picture>@<width>x<height>", e.g. "marovela-mark@88x88"
    std::span<const std::uint8_t> png;
};

// Every embedded picture at every size it was drawn at.
std::span<const EmbeddedArt> embedded_brand_art();

}  // namespace marovela::ui
