// Writes ZIP archives for tests and benchmarks, byte by byte, so that hostile
// archives can be made as easily as good ones: any name bytes (a NUL included),
// sizes and CRC-32s that lie, link modes, encryption flags, ZIP64 records, and as
// many entries as a test needs. Entries are streamed to the file as they are added.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::testing {

struct ZipEntry {
    std::string name{};  // the stored name bytes; a folder ends with "/"
    std::string data{};
    bool deflate = false;
    std::optional<std::uint32_t> unix_mode{};      // stored in the external attributes
    std::optional<std::uint64_t> declared_size{};  // instead of data.size()
    std::optional<std::uint32_t> crc{};            // instead of the real CRC-32
    bool utf8_name = true;                        // the name's UTF-8 flag
    bool encrypted = false;                       // only the flag; the data stays plain
};

class ZipWriter {
public:
    // `zip64` writes ZIP64 size fields and end records for every entry.
    explicit ZipWriter(const std::filesystem::path& path, bool zip64 = false);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void add(const ZipEntry& entry);
    // Writes the central directory and closes the file.
    void finish();

private:
    std::ofstream m_file;
    bool m_zip64;
    std::uint64_t m_offset = 0;
    std::uint64_t m_count = 0;
    std::string m_directory;
};

// A whole archive of the given entries.
void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries, bool zip64 = false);

// Raw DEFLATE data of `bytes` at the given level (zlib).
std::string deflate_bytes(std::string_view bytes, int level = 6);

std::uint32_t crc32_of(std::string_view bytes);

}  // namespace marovela::testing
