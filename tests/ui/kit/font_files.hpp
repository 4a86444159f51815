// Real font files of the build machine (Debian's DejaVu and Noto CJK packages),
// temporary font folders, and small collections assembled from real faces.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::testing {

// A file under /usr/share/fonts, reached through drive Z: under wine.
inline std::optional<std::filesystem::path> real_font(const std::string& relative) {
    for (const std::string root : {"/usr/share/fonts/", "Z:/usr/share/fonts/"}) {
        std::filesystem::path path(root + relative);
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return std::nullopt;
}

// Read in one piece: the CJK collections run to 26 MB, and a byte at a time
// through stream iterators takes minutes in the sanitizer build.
inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("marovela-fonts-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// The bytes of one table of a face, read through FreeType; empty when the face
// or the table is missing.
inline std::vector<std::uint8_t> face_table(const std::vector<std::uint8_t>& file, std::uint32_t index,
                                            const char* tag) {
    std::vector<std::uint8_t> table;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return table;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), index, &face) == 0) {
        const FT_ULong wanted = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, wanted, 0, nullptr, &length) == 0) {
            table.resize(length);
            if (FT_Load_Sfnt_Table(face, wanted, 0, table.data(), &length) != 0) table.clear();
        }
    }
    FT_Done_FreeType(library);
    return table;
}

// A font collection made of the given faces, each keeping only the tables that
// name and measure it ("OS/2", "head", "hhea", "hmtx", "maxp", "name") and an
// empty glyph index ("loca"), without which FreeType opens no TrueType face.
inline std::vector<std::uint8_t> build_collection(const std::vector<std::pair<std::filesystem::path, std::uint32_t>>& faces) {
    const char* kept[] = {"OS/2", "head", "hhea", "hmtx", "loca", "maxp", "name"};
    constexpr std::size_t kTables = std::size(kept);
    std::vector<std::uint8_t> out = {'t', 't', 'c', 'f', 0, 1, 0, 0};
    const auto put32 = [](std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
    out.resize(12 + faces.size() * 4);
    put32(out, 8, static_cast<std::uint32_t>(faces.size()));
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const std::vector<std::uint8_t> source = read_bytes(faces[f].first);
        const std::size_t directory = out.size();
        put32(out, 12 + f * 4, static_cast<std::uint32_t>(directory));
        out.insert(out.end(), {0, 1, 0, 0, 0, static_cast<std::uint8_t>(kTables), 0, 0, 0, 0, 0, 0});
        out.resize(directory + 12 + kTables * 16);
        for (std::size_t t = 0; t < kTables; ++t) {
            const bool glyph_index = std::string_view(kept[t]) == "loca";
            const std::vector<std::uint8_t> table =
                glyph_index ? std::vector<std::uint8_t>(4) : face_table(source, faces[f].second, kept[t]);
            EXPECT_FALSE(table.empty()) << faces[f].first << " face " << faces[f].second << " " << kept[t];
            const std::size_t record = directory + 12 + t * 16;
            const std::size_t offset = out.size();
            for (std::size_t i = 0; i < 4; ++i) out[record + i] = static_cast<std::uint8_t>(kept[t][i]);
            put32(out, record + 8, static_cast<std::uint32_t>(offset));
            put32(out, record + 12, static_cast<std::uint32_t>(table.size()));
            out.insert(out.end(), table.begin(), table.end());
            while (out.size() % 4 != 0) out.push_back(0);
        }
    }
    return out;
}

}  // namespace marovela::testing
