// Reading OpenType font files and collections from memory: a face by index, the
// strings of its "name" table, its vertical metrics and its character coverage.
// Pure functions over bytes; they never read past the data they are given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::ui {

// One face of a font file: the whole file's bytes and where its table directory lies.
struct FontFace {
    std::span<const std::uint8_t> data;
    std::uint32_t directory = 0;

    // The table with this four-letter tag; empty when the face has none or it
    // doesn't fit in the file.
    std::span<const std::uint8_t> table(std::string_view tag) const;
};

// True when the bytes start like a single font: 00 01 00 00, "true" or "OTTO".
bool is_single_font(std::span<const std::uint8_t> data);

// The face at the index: index 0 of a single font, or any face of a "ttcf"
// collection; none when there is no such face or its directory is damaged.
std::optional<FontFace> parse_face(std::span<const std::uint8_t> data, std::uint32_t index);

// Every decodable name with one of the IDs, IDs in the given order and, within
// an ID, in the order of the name table's records.
std::vector<std::string> face_names(const FontFace& face, std::span<const std::uint16_t> ids);

struct FaceMetrics {
    float ascender = 0;     // in em
    float line_height = 0;  // ascender - descender + line gap, in em
};

// The ascender and line height of the face at the index; zeros when the face
// can't be parsed or has no units per em.
FaceMetrics face_metrics(std::span<const std::uint8_t> data, std::uint32_t index);

// The face's hhea ascender minus descender in em: the span the toolkit's
// rasteriser maps a font's pixel size onto; 0 when unknown.
float hhea_span(std::span<const std::uint8_t> data, std::uint32_t index);

// True when the face's character map has a glyph for the code point.
bool face_covers(const FontFace& face, char32_t code_point);

}  // namespace marovela::ui
