// Font faces through FreeType. FreeType parses the collection header, the table
// directory, the "name", "head", "hhea", "OS/2", "cmap" and "fvar" tables; this
// file decodes the name strings, picks the vertical metrics the kit lines text up
// by and the named instance that draws a weight.
#include "ui/kit/opentype.hpp"

#include "platform/text/unicode.hpp"

#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

namespace marovela::ui {

// Opens faces over bytes in memory through FreeType and reads names, metrics, coverage and weight
// instances from them. parse_face builds a Handle that owns one library and one face. The
// functions that take bytes open a face of their own for the length of the call, while those that
// take a FontFace use the caller's. A face that fails to open ends in an empty or zero result.
struct FontFace::Handle {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool unicode = false;  // a Unicode character map is selected

    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // The face goes first: closing the library destroys the faces still open in it, and closing
    // one after that would touch freed memory. Either pointer is null when opening stopped
    // partway.
    ~Handle() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

namespace {

// One bad unit refuses the whole string: an odd byte count, a high surrogate without its low one,
// or a low one on its own. Empty input gives an empty string, not none.
std::optional<std::string> decode_utf16be(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    const auto unit_at = [&](std::size_t i) { return static_cast<char32_t>((bytes[i] << 8) | bytes[i + 1]); };
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char32_t unit = unit_at(i);
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (i + 2 >= bytes.size()) return std::nullopt;
            const char32_t low = unit_at(i + 2);
            if (low < 0xDC00 || low >= 0xE000) return std::nullopt;
            // A surrogate pair carries ten bits in each half above 0x10000. D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i below passes over the
            // low half.
            text::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            return std::nullopt;
        } else {
            text::append_utf8(out, unit);
        }
    }
    return out;
}

// Mac Roman names are read when they are plain ASCII; others are passed over.
std::optional<std::string> decode_ascii(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (const std::uint8_t byte : bytes) {
        if (byte >= 0x80) return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

// The platform and encoding IDs decide how the bytes are read. string_len counts bytes and the
// string has no terminator, so it is handled as a span. Microsoft's older multi-byte encodings are
// refused, as their bytes are not UTF-16.
std::optional<std::string> decode_name(const FT_SfntName& name) {
    const std::span<const std::uint8_t> bytes(name.string, name.string_len);
    switch (name.platform_id) {
    case TT_PLATFORM_APPLE_UNICODE: return decode_utf16be(bytes);
    case TT_PLATFORM_MICROSOFT:
        if (name.encoding_id == TT_MS_ID_SYMBOL_CS || name.encoding_id == TT_MS_ID_UNICODE_CS ||
            name.encoding_id == TT_MS_ID_UCS_4) {
            return decode_utf16be(bytes);
        }
        return std::nullopt;
    case TT_PLATFORM_MACINTOSH:
        if (name.encoding_id == TT_MAC_ID_ROMAN) return decode_ascii(bytes);
        return std::nullopt;
    default: return std::nullopt;
    }
}

// FreeType reads a table's fixed fields without holding them against the length
// the table directory gives, so a table shorter than its fields is refused here.
bool table_holds(FT_Face face, const char (&tag)[5], FT_ULong needed) {
    FT_ULong length = 0;
    const FT_ULong wanted = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
    // With no buffer and a length of 0, FreeType only reports the table's length. A missing table
    // gives an error and so counts as too short.
    return FT_Load_Sfnt_Table(face, wanted, 0, nullptr, &length) == 0 && length >= needed;
}

template <typename Table>
const Table* sfnt_table(FT_Face face, FT_Sfnt_Tag which, const char (&tag)[5], FT_ULong needed) {
    // The table belongs to the face, so the pointer must not be used after the face closes. Table
    // has to be the type FreeType documents for `which`, as the cast checks nothing.
    const auto* table = static_cast<const Table*>(FT_Get_Sfnt_Table(face, which));
    return table != nullptr && table_holds(face, tag, needed) ? table : nullptr;
}

// The tables' fixed lengths: "head" and "hhea" in full, "OS/2" up to usWinDescent.
constexpr FT_ULong kHeadLength = 54;
constexpr FT_ULong kHheaLength = 36;
// This is the whole of a version 0 table, so fonts with the oldest layout still pass; fields added
// by later versions must not be read on the strength of this length.
constexpr FT_ULong kOs2Length = 78;

}  // namespace

bool is_single_font(std::span<const std::uint8_t> data) {
    if (data.size() < 4) return false;
    const auto tag = [&](const char* four) {
        return data[0] == std::uint8_t(four[0]) && data[1] == std::uint8_t(four[1]) &&
               data[2] == std::uint8_t(four[2]) && data[3] == std::uint8_t(four[3]);
    };
    // The four characters are compared by index, not as a C string, so the zero bytes in the first
    // tag count. A collection starts with "ttcf" and gives false.
    return tag("\0\1\0\0") || tag("true") || tag("OTTO");
}

std::optional<FontFace> parse_face(std::span<const std::uint8_t> data, std::uint32_t index) {
    // FreeType reads the bits above the lowest 16 as a named instance of a variable face.
    if (data.empty() || index > 0xFFFF) return std::nullopt;
    // From here the handle owns whatever gets opened, so each early return below releases it.
    auto handle = std::make_shared<FontFace::Handle>();
    if (FT_Init_FreeType(&handle->library) != 0) {
        handle->library = nullptr;
        return std::nullopt;
    }
    if (FT_New_Memory_Face(handle->library, data.data(), static_cast<FT_Long>(data.size()),
                           static_cast<FT_Long>(index), &handle->face) != 0) {
        handle->face = nullptr;
        return std::nullopt;
    }
    // FreeType also opens formats without OpenType tables, such as Type 1; those are turned away
    // here.
    if (!FT_IS_SFNT(handle->face)) return std::nullopt;
    // A face without a Unicode map still opens, with its names and metrics readable; only
    // face_covers then answers false for every code point.
    handle->unicode = FT_Select_Charmap(handle->face, FT_ENCODING_UNICODE) == 0;
    return FontFace{std::move(handle)};
}

// The face must come from parse_face, as its handle is used unchecked. Repeats are kept: a name
// recorded for several platforms or languages appears once for each record that decodes.
std::vector<std::string> face_names(const FontFace& face, std::span<const std::uint16_t> ids) {
    std::vector<std::string> names;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face.handle->face);
    for (const std::uint16_t id : ids) {
        for (FT_UInt i = 0; i < count; ++i) {
            FT_SfntName name;
            if (FT_Get_Sfnt_Name(face.handle->face, i, &name) != 0 || name.name_id != id) continue;
            if (auto text = decode_name(name)) names.push_back(std::move(*text));
        }
    }
    return names;
}

FaceMetrics face_metrics(std::span<const std::uint8_t> data, std::uint32_t index) {
    const std::optional<FontFace> face = parse_face(data, index);
    if (!face) return {};
    FT_Face ft = face->handle->face;
    const auto* head = sfnt_table<TT_Header>(ft, FT_SFNT_HEAD, "head", kHeadLength);
    const auto* hhea = sfnt_table<TT_HoriHeader>(ft, FT_SFNT_HHEA, "hhea", kHheaLength);
    const auto* os2 = sfnt_table<TT_OS2>(ft, FT_SFNT_OS2, "OS/2", kOs2Length);
    // Without "head" there is no em size to divide by, and a size of 0 would divide by zero.
    if (head == nullptr || head->Units_Per_EM == 0) return {};
    const float units = head->Units_Per_EM;

    constexpr FT_UShort kUseTypoMetrics = 0x80;
    float ascender = 0;
    float descender = 0;
    float line_gap = 0;
    // A face that sets this bit gets its typographic values as they are, even zeros; the fallbacks
    // below are not tried for it.
    if (os2 != nullptr && (os2->fsSelection & kUseTypoMetrics) != 0) {
        ascender = os2->sTypoAscender;
        descender = os2->sTypoDescender;
        line_gap = os2->sTypoLineGap;
    } else {
        if (hhea != nullptr) {
            ascender = hhea->Ascender;
            descender = hhea->Descender;
            line_gap = hhea->Line_Gap;
        }
        // Reached with hhea missing, too short or zero in both values.
        if (ascender == 0 && descender == 0 && os2 != nullptr) {
            if (os2->sTypoAscender != 0 || os2->sTypoDescender != 0) {
                ascender = os2->sTypoAscender;
                descender = os2->sTypoDescender;
                line_gap = os2->sTypoLineGap;
            } else {
                // The Windows values carry no line gap: hhea's stays.
                ascender = os2->usWinAscent;
                // usWinDescent counts downwards as a positive number, so 200 becomes -200 to match
                // the other tables' sign.
                descender = -static_cast<float>(os2->usWinDescent);
            }
        }
    }
    // With 1000 units to the em, an ascender of 880, a descender of -120 and a gap of 200 give
    // 0.88 and 1.2.
    return {ascender / units, (ascender - descender + line_gap) / units};
}

float size_span(std::span<const std::uint8_t> data, std::uint32_t index) {
    const std::optional<FontFace> face = parse_face(data, index);
    if (!face) return 0;
    const FT_Face ft = face->handle->face;
    if (ft->units_per_EM == 0) return 0;
    // The descender is normally negative, so subtracting it adds the depth below the baseline: 900
    // and -300 at 1000 units give 1.2.
    return static_cast<float>(ft->ascender - ft->descender) / static_cast<float>(ft->units_per_EM);
}

bool face_covers(const FontFace& face, char32_t code_point) {
    // Glyph 0 is the missing-glyph shape, so it means not covered.
    return face.handle->unicode && FT_Get_Char_Index(face.handle->face, code_point) != 0;
}

std::uint32_t weight_instance(std::span<const std::uint8_t> data, std::uint32_t index, float weight) {
    const std::optional<FontFace> face = parse_face(data, index);
    if (!face || !FT_HAS_MULTIPLE_MASTERS(face->handle->face)) return 0;
    FT_MM_Var* variations = nullptr;
    if (FT_Get_MM_Var(face->handle->face, &variations) != 0) return 0;
    constexpr FT_ULong kWeightAxis = FT_MAKE_TAG('w', 'g', 'h', 't');
    std::optional<FT_UInt> weight_axis;
    for (FT_UInt axis = 0; axis < variations->num_axis; ++axis) {
        if (variations->axis[axis].tag == kWeightAxis) weight_axis = axis;
    }
    // Ranked by how far the other axes stand from their defaults (in parts of
    // their ranges), then by how far the weight is from the one asked for, then
    // by how near it is to regular.
    struct Rank {
        double off_default = 0;
        double weight_distance = 0;
        double nearness_to_regular = 0;
        // Compares the fields in the order they are declared, so that order is the ranking; a
        // smaller rank wins.
        auto operator<=>(const Rank&) const = default;
    };
    std::uint32_t chosen = 0;
    Rank best;
    // Without a weight axis the loop never runs and 0 is returned. It takes no early return,
    // because the variations must still be released after it.
    for (FT_UInt instance = 0; weight_axis && instance < variations->num_namedstyles; ++instance) {
        const FT_Fixed* coordinates = variations->namedstyle[instance].coords;
        Rank rank;
        for (FT_UInt axis = 0; axis < variations->num_axis; ++axis) {
            const FT_Var_Axis& range = variations->axis[axis];
            // An axis with no extent is left out, as its range is the divisor below. A width axis
            // of 75 to 125 with default 100 adds 0.5 for an instance at 75.
            if (axis == *weight_axis || range.maximum <= range.minimum) continue;
            rank.off_default += std::fabs(static_cast<double>(coordinates[axis]) - static_cast<double>(range.def)) /
                                (static_cast<double>(range.maximum) - static_cast<double>(range.minimum));
        }
        // Coordinates are 16.16 fixed point: a weight of 500 is held as 32768000.
        const double instance_weight = static_cast<double>(coordinates[*weight_axis]) / 65536.0;
        rank.weight_distance = std::fabs(instance_weight - weight);
        // Negated so that farther from regular ranks smaller. Asked for 500 with instances at 400
        // and 600, both are 100 away, but -200 beats 0 and 600 wins.
        rank.nearness_to_regular = -std::fabs(instance_weight - 400.0);
        // `best` starts as all zeros, which would beat real ranks, so the first instance is taken
        // without comparing. On a full tie the earlier one stays.
        if (chosen == 0 || rank < best) {
            best = rank;
            chosen = instance + 1;
        }
    }
    FT_Done_MM_Var(face->handle->library, variations);
    return chosen;
}

}  // namespace marovela::ui
