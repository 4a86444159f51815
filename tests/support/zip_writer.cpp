// A byte-level ZIP writer for tests, with zlib for DEFLATE and CRC-32.
#include "support/zip_writer.hpp"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace marovela::testing {
namespace {

// Builds a ZIP archive in one forward pass. add() writes an entry's local header and data to the
// file at once and appends its central directory record to a string, which finish() writes after
// the last entry, followed by the end records. The running offset ties the two together, as a
// directory record holds the place where its local header begins. Header fields are laid down by
// put() in file order, so the order of those calls is the format itself.
void put(std::string& out, std::uint64_t value, int bytes) {
    // Bytes go out lowest first, as ZIP stores its numbers: 0x04034b50 in four bytes becomes 50 4B
    // 03 04. Bits above the given width are dropped.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::uint32_t crc32_of(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!bytes.empty()) {
        // zlib takes the length as a uInt, so longer input is fed in pieces of at most 1 GiB, each
        // continuing from the CRC of the last.
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), chunk);
        bytes.remove_prefix(chunk);
    }
    return static_cast<std::uint32_t>(crc);
}

std::string deflate_bytes(std::string_view bytes, int level) {
    z_stream stream{};
    // Negative window bits ask for raw DEFLATE without the zlib header and checksum, which is the
    // form ZIP method 8 holds.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound() gives the worst case for these settings, so the single Z_FINISH call has room
    // to end the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // The stream's state is freed before the result is checked, so that the throw doesn't leak it.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

ZipWriter::ZipWriter(const std::filesystem::path& path, bool zip64) : m_zip64(zip64) {
    std::filesystem::create_directories(path.parent_path());
    m_file.open(path, std::ios::binary | std::ios::trunc);
    if (!m_file)
        throw std::runtime_error("couldn't create the test archive");
}

// The directory isn't written here: without finish() the file holds only local headers and data.
ZipWriter::~ZipWriter() = default;

void ZipWriter::add(const ZipEntry& entry) {
    const std::string stored = entry.deflate ? deflate_bytes(entry.data) : entry.data;
    // A declared size or CRC-32 changes only the header fields; the data and its stored size stay
    // real.
    const std::uint64_t size = entry.declared_size.value_or(entry.data.size());
    const std::uint32_t crc = entry.crc.value_or(crc32_of(entry.data));
    const std::uint16_t method = entry.deflate ? 8 : 0;
    const std::uint16_t flags = static_cast<std::uint16_t>((entry.utf8_name ? 0x800 : 0) | (entry.encrypted ? 1 : 0));
    const std::uint16_t version = m_zip64 ? 45 : 20;

    std::string extra;
    if (m_zip64) {
        put(extra, 0x0001, 2);
        put(extra, 24, 2);
        put(extra, size, 8);
        put(extra, stored.size(), 8);
        put(extra, m_offset, 8);
    }
    // All ones in a 32-bit field sends the reader to the ZIP64 field for the real value.
    const std::uint64_t small_size = m_zip64 ? 0xFFFFFFFF : size;
    const std::uint64_t small_stored = m_zip64 ? 0xFFFFFFFF : stored.size();

    std::string local;
    put(local, 0x04034b50, 4);
    put(local, version, 2);
    put(local, flags, 2);
    put(local, method, 2);
    put(local, 0, 4);  // time and date
    put(local, crc, 4);
    put(local, small_stored, 4);
    put(local, small_size, 4);
    put(local, entry.name.size(), 2);
    // The local ZIP64 field holds only the two sizes.
    const std::string local_extra = m_zip64 ? extra.substr(0, 20) : std::string();
    std::string local_extra_fixed = local_extra;
    // The 20 bytes kept are tag, length and two sizes, so the length's low byte drops from 24 to
    // 16 to match.
    if (m_zip64)
        local_extra_fixed[2] = 16;
    put(local, local_extra_fixed.size(), 2);
    local += entry.name;
    local += local_extra_fixed;

    std::string& header = m_directory;
    put(header, 0x02014b50, 4);
    put(header, entry.unix_mode ? 0x0300 | version : version, 2);  // made by Unix when a mode is given
    put(header, version, 2);
    put(header, flags, 2);
    put(header, method, 2);
    put(header, 0, 4);
    put(header, crc, 4);
    put(header, small_stored, 4);
    put(header, small_size, 4);
    put(header, entry.name.size(), 2);
    put(header, extra.size(), 2);
    put(header, 0, 2);  // comment
    put(header, 0, 2);  // disk
    put(header, 0, 2);  // internal attributes
    // A Unix mode belongs in the upper 16 bits; 0x10 is the DOS directory bit.
    const std::uint32_t external = entry.unix_mode ? (*entry.unix_mode << 16) : (entry.name.ends_with('/') ? 0x10 : 0);
    put(header, external, 4);
    put(header, m_zip64 ? 0xFFFFFFFF : m_offset, 4);
    header += entry.name;
    header += extra;

    m_file.write(local.data(), static_cast<std::streamsize>(local.size()));
    m_file.write(stored.data(), static_cast<std::streamsize>(stored.size()));
    m_offset += local.size() + stored.size();
    ++m_count;
}

void ZipWriter::finish() {
    std::string end;
    const bool needs_zip64 = m_zip64 || m_count >= 0xFFFF || m_offset >= 0xFFFFFFFF;
    if (needs_zip64) {
        const std::uint64_t record_offset = m_offset + m_directory.size();
        put(end, 0x06064b50, 4);
        // The record's size leaves out its signature and this field: 2 + 2 + 4 + 4 + 8 + 8 + 8 + 8
        // = 44.
        put(end, 44, 8);
        put(end, 45, 2);
        put(end, 45, 2);
        put(end, 0, 4);
        put(end, 0, 4);
        put(end, m_count, 8);
        put(end, m_count, 8);
        put(end, m_directory.size(), 8);
        put(end, m_offset, 8);
        put(end, 0x07064b50, 4);
        put(end, 0, 4);
        put(end, record_offset, 8);
        put(end, 1, 4);
    }
    put(end, 0x06054b50, 4);
    put(end, 0, 2);
    put(end, 0, 2);
    put(end, needs_zip64 ? 0xFFFF : m_count, 2);
    put(end, needs_zip64 ? 0xFFFF : m_count, 2);
    put(end, needs_zip64 ? 0xFFFFFFFF : m_directory.size(), 4);
    put(end, needs_zip64 ? 0xFFFFFFFF : m_offset, 4);
    put(end, 0, 2);
    m_file.write(m_directory.data(), static_cast<std::streamsize>(m_directory.size()));
    m_file.write(end.data(), static_cast<std::streamsize>(end.size()));
    // Closing flushes the last buffered bytes, and a failed write in add() stays marked on the
    // stream, so the one check after it covers the whole archive.
    m_file.close();
    if (!m_file)
        throw std::runtime_error("couldn't write the test archive");
}

void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries, bool zip64) {
    ZipWriter writer(path, zip64);
    for (const ZipEntry& entry : entries)
        writer.add(entry);
    writer.finish();
}

}  // namespace marovela::testing
