// Real font files of the build machine (Debian's DejaVu and Noto CJK packages),
// temporary font folders, and small collections assembled from real faces.
#pragma once

#include "ui/kit/opentype.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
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

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// A font collection made of the given faces, each keeping only the tables that
// name and measure it ("head", "hhea", "OS/2", "name").
inline std::vector<std::uint8_t> build_collection(const std::vector<std::pair<std::filesystem::path, std::uint32_t>>& faces) {
    const char* kept[] = {"head", "hhea", "OS/2", "name"};
    std::vector<std::uint8_t> out = {'t', 't', 'c', 'f', 0, 1, 0, 0};
    const auto put32 = [](std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
    out.resize(12 + faces.size() * 4);
    put32(out, 8, static_cast<std::uint32_t>(faces.size()));
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const std::vector<std::uint8_t> source = read_bytes(faces[f].first);
        const auto face = ui::parse_face(source, faces[f].second);
        EXPECT_TRUE(face.has_value()) << faces[f].first;
        if (!face) return {};
        const std::size_t directory = out.size();
        put32(out, 12 + f * 4, static_cast<std::uint32_t>(directory));
        out.insert(out.end(), {0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0});
        out.resize(directory + 12 + 4 * 16);
        for (std::size_t t = 0; t < 4; ++t) {
            const std::span<const std::uint8_t> table = face->table(kept[t]);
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
