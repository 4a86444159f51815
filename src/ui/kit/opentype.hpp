// Font files and font collections read through FreeType: a face by index, the
// strings of its "name" table, its vertical metrics, its character coverage and
// the named instance of a variable face that has a weight. Damaged or truncated
// data makes a face fail to open; nothing reads past the bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marovela::ui {

// One face of a font file, open over bytes that the caller keeps alive for as
// long as any copy of the face lives. Each face has a FreeType instance of its
// own, so different faces may be used on different threads at once.
struct FontFace {
    struct Handle;  // FreeType's library and face, closed with the last copy
    std::shared_ptr<Handle> handle;
};

// True when the bytes start like a single font: 00 01 00 00, "true" or "OTTO".
bool is_single_font(std::span<const std::uint8_t> data);

// The face at the index: index 0 of a single font, or any face of a collection;
// none when there is no such face or it can't be read as an OpenType face.
std::optional<FontFace> parse_face(std::span<const std::uint8_t> data, std::uint32_t index);

// Every decodable name with one of the IDs, IDs in the given order and, within
// an ID, in the order of the name table's records.
std::vector<std::string> face_names(const FontFace& face, std::span<const std::uint16_t> ids);

struct FaceMetrics {
    float ascender = 0;     // in em
    float line_height = 0;  // ascender - descender + line gap, in em
};

// The ascender and line height of the face at the index; zeros when the face
// can't be read.
FaceMetrics face_metrics(std::span<const std::uint8_t> data, std::uint32_t index);

// The face's ascender minus descender in em as FreeType measures it (the
// typographic values when the face asks for them, else hhea's, else the OS/2
// fallbacks): the span the rasteriser maps a font's pixel size onto; 0 when unknown.
float size_span(std::span<const std::uint8_t> data, std::uint32_t index);

// True when the face's Unicode character map has a glyph for the code point.
bool face_covers(const FontFace& face, char32_t code_point);

// The named instance of a variable face that draws it at the weight: the number
// FreeType reads from the upper 16 bits of a face index (1 for the first
// instance), or 0 when the face has no weight axis or no named instance (it is
// then drawn as it stands). Among the instances whose other axes (optical size,
// width, slant) stand nearest their defaults, the one whose weight is nearest
// wins; of two as near, the one farther from regular (400), so that a medium
// asked of a face without one is drawn heavier than regular text.
std::uint32_t weight_instance(std::span<const std::uint8_t> data, std::uint32_t index, float weight);

}  // namespace marovela::ui
