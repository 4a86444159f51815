// The OpenType table reading behind font selection: the collection header, the
// table directory, "name", "head", "hhea", "OS/2" and "cmap".
#include "ui/kit/opentype.hpp"

namespace marovela::ui {
namespace {

// Big-endian reads that yield none past the end.
struct Reader {
    std::span<const std::uint8_t> bytes;

    bool fits(std::size_t offset, std::size_t length) const {
        return offset <= bytes.size() && length <= bytes.size() - offset;
    }
    std::uint16_t u16(std::size_t offset) const {
        if (!fits(offset, 2)) return 0;
        return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
    }
    std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::uint32_t u32(std::size_t offset) const {
        if (!fits(offset, 4)) return 0;
        return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
               (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
    }
};

bool tag_is(std::span<const std::uint8_t> data, std::size_t offset, std::string_view tag) {
    if (offset > data.size() || data.size() - offset < 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (data[offset + i] != static_cast<std::uint8_t>(tag[i])) return false;
    }
    return true;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::string> decode_utf16be(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    const Reader in{bytes};
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char32_t unit = in.u16(i);
        if (unit >= 0xD800 && unit < 0xDC00) {
            const char32_t low = in.u16(i + 2);
            if (i + 2 >= bytes.size() || low < 0xDC00 || low >= 0xE000) return std::nullopt;
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            return std::nullopt;
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

// Mac Roman names are read when they are plain ASCII; others are passed over.
std::optional<std::string> decode_ascii(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::uint8_t byte : bytes) {
        if (byte >= 0x80) return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

std::optional<std::string> decode_name(std::uint16_t platform, std::uint16_t encoding,
                                       std::span<const std::uint8_t> bytes) {
    if (platform == 0) return decode_utf16be(bytes);
    if (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10)) return decode_utf16be(bytes);
    if (platform == 1 && encoding == 0) return decode_ascii(bytes);
    return std::nullopt;
}

// Looks a code point up in one cmap subtable of format 4 or 12.
bool subtable_covers(const Reader& cmap, std::size_t at, char32_t c) {
    const std::uint16_t format = cmap.u16(at);
    if (format == 4) {
        if (c > 0xFFFF) return false;
        const std::size_t segments = cmap.u16(at + 6) / 2;
        const std::size_t ends = at + 14;
        const std::size_t starts = ends + segments * 2 + 2;
        const std::size_t deltas = starts + segments * 2;
        const std::size_t offsets = deltas + segments * 2;
        for (std::size_t s = 0; s < segments; ++s) {
            if (c > cmap.u16(ends + s * 2)) continue;
            const std::uint16_t start = cmap.u16(starts + s * 2);
            if (c < start) return false;
            const std::uint16_t range_offset = cmap.u16(offsets + s * 2);
            if (range_offset == 0) return ((c + cmap.u16(deltas + s * 2)) & 0xFFFF) != 0;
            const std::size_t glyph_at = offsets + s * 2 + range_offset + (c - start) * 2;
            if (!cmap.fits(glyph_at, 2)) return false;
            return cmap.u16(glyph_at) != 0;
        }
        return false;
    }
    if (format == 12) {
        const std::uint32_t groups = cmap.u32(at + 12);
        for (std::uint32_t g = 0; g < groups; ++g) {
            const std::size_t group = at + 16 + std::size_t{g} * 12;
            if (!cmap.fits(group, 12)) return false;
            if (c >= cmap.u32(group) && c <= cmap.u32(group + 4)) return true;
        }
    }
    return false;
}

}  // namespace

std::span<const std::uint8_t> FontFace::table(std::string_view tag) const {
    const Reader in{data};
    const std::uint16_t count = in.u16(directory + 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = directory + 12 + i * 16;
        if (!in.fits(record, 16)) return {};
        if (!tag_is(data, record, tag)) continue;
        const std::uint32_t offset = in.u32(record + 8);
        const std::uint32_t length = in.u32(record + 12);
        if (!in.fits(offset, length)) return {};
        return data.subspan(offset, length);
    }
    return {};
}

bool is_single_font(std::span<const std::uint8_t> data) {
    if (data.size() < 4) return false;
    const bool truetype = data[0] == 0 && data[1] == 1 && data[2] == 0 && data[3] == 0;
    return truetype || tag_is(data, 0, "true") || tag_is(data, 0, "OTTO");
}

std::optional<FontFace> parse_face(std::span<const std::uint8_t> data, std::uint32_t index) {
    const Reader in{data};
    std::uint32_t directory = 0;
    if (tag_is(data, 0, "ttcf")) {
        const std::uint32_t count = in.u32(8);
        if (index >= count || !in.fits(12 + std::size_t{index} * 4, 4)) return std::nullopt;
        directory = in.u32(12 + std::size_t{index} * 4);
    } else if (index != 0) {
        return std::nullopt;
    }
    if (!is_single_font(data.subspan(std::min<std::size_t>(directory, data.size())))) return std::nullopt;
    const std::uint16_t tables = in.u16(directory + 4);
    if (!in.fits(directory, 12 + std::size_t{tables} * 16)) return std::nullopt;
    return FontFace{data, directory};
}

std::vector<std::string> face_names(const FontFace& face, std::span<const std::uint16_t> ids) {
    std::vector<std::string> names;
    const std::span<const std::uint8_t> table = face.table("name");
    if (table.size() < 6) return names;
    const Reader in{table};
    const std::uint16_t count = in.u16(2);
    const std::size_t strings = in.u16(4);
    if (!in.fits(6, std::size_t{count} * 12)) return names;
    for (std::uint16_t id : ids) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = 6 + i * 12;
            if (in.u16(record + 6) != id) continue;
            const std::size_t length = in.u16(record + 8);
            const std::size_t offset = strings + in.u16(record + 10);
            if (!in.fits(offset, length)) continue;
            if (auto name = decode_name(in.u16(record), in.u16(record + 2), table.subspan(offset, length))) {
                names.push_back(std::move(*name));
            }
        }
    }
    return names;
}

FaceMetrics face_metrics(std::span<const std::uint8_t> data, std::uint32_t index) {
    const std::optional<FontFace> face = parse_face(data, index);
    if (!face) return {};
    const std::span<const std::uint8_t> head = face->table("head");
    const float units = head.size() >= 54 ? Reader{head}.u16(18) : 0.0f;
    if (units == 0) return {};

    const std::span<const std::uint8_t> os2_table = face->table("OS/2");
    const Reader os2{os2_table};
    const bool has_os2 = os2_table.size() >= 78;
    float ascender = 0;
    float descender = 0;
    float line_gap = 0;
    if (has_os2 && (os2.u16(62) & 0x80) != 0) {
        ascender = os2.i16(68);
        descender = os2.i16(70);
        line_gap = os2.i16(72);
    } else {
        const std::span<const std::uint8_t> hhea_table = face->table("hhea");
        if (hhea_table.size() >= 36) {
            const Reader hhea{hhea_table};
            ascender = hhea.i16(4);
            descender = hhea.i16(6);
            line_gap = hhea.i16(8);
        }
        if (ascender == 0 && descender == 0 && has_os2) {
            ascender = os2.i16(68);
            descender = os2.i16(70);
            if (ascender == 0 && descender == 0) {
                ascender = os2.u16(74);
                descender = -static_cast<float>(os2.u16(76));
            } else {
                line_gap = os2.i16(72);
            }
        }
    }
    return {ascender / units, (ascender - descender + line_gap) / units};
}

float hhea_span(std::span<const std::uint8_t> data, std::uint32_t index) {
    const std::optional<FontFace> face = parse_face(data, index);
    if (!face) return 0;
    const std::span<const std::uint8_t> head = face->table("head");
    const std::span<const std::uint8_t> hhea = face->table("hhea");
    if (head.size() < 54 || hhea.size() < 36) return 0;
    const float units = Reader{head}.u16(18);
    if (units == 0) return 0;
    return static_cast<float>(Reader{hhea}.i16(4) - Reader{hhea}.i16(6)) / units;
}

bool face_covers(const FontFace& face, char32_t code_point) {
    const std::span<const std::uint8_t> table = face.table("cmap");
    const Reader cmap{table};
    const std::uint16_t count = cmap.u16(2);
    // Prefer the full-repertoire table, then the BMP one.
    for (const std::uint16_t wanted : {std::uint16_t{12}, std::uint16_t{4}}) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = 4 + i * 8;
            const std::uint16_t platform = cmap.u16(record);
            const std::uint16_t encoding = cmap.u16(record + 2);
            const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
            const std::uint32_t offset = cmap.u32(record + 4);
            if (!unicode || cmap.u16(offset) != wanted) continue;
            if (subtable_covers(cmap, offset, code_point)) return true;
        }
    }
    return false;
}

}  // namespace marovela::ui
