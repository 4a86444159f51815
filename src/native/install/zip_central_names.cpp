// A minimal walk over a ZIP central directory: the end record (and its ZIP64
// record), then each file header's name bytes. Everything else about the archive
// is the ZIP reader's business.
#include "native/install/zip_central_names.hpp"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace marovela {
namespace {

// Finds the ZIP central directory and reports, for each of its headers, whether the stored name
// holds a zero byte. The search runs backwards through the file's tail for an end record, turns
// each candidate into a directory's place and size, and walks the headers there; a candidate that
// fails at either step gives way to the one before it. Every read goes through one reader that
// seeks first, so no step depends on where the last one left the source.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kHeaderSignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kHeaderSize = 46;
constexpr std::size_t kMaxComment = 65535;

// Goes from the last byte down, so the first ends up lowest: hex 50 4B 05 06 gives 0x06054b50.
// More than 8 bytes would push the high ones out of the value.
std::uint64_t little_endian(const unsigned char* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

class SourceReader {
public:
    explicit SourceReader(zip_source* source) : m_source(source) {}

    std::optional<std::uint64_t> size() {
        if (zip_source_seek(m_source, 0, SEEK_END) != 0)
            return std::nullopt;
        const zip_int64_t end = zip_source_tell(m_source);
        if (end < 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(end);
    }

    // All or nothing: exactly `count` bytes, or none when the seek fails or the source ends early.
    // The string is allocated before reading, so callers bound `count` first.
    std::optional<std::string> read_at(std::uint64_t offset, std::uint64_t count) {
        if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
            zip_source_seek(m_source, static_cast<zip_int64_t>(offset), SEEK_SET) != 0)
            return std::nullopt;
        std::string bytes(count, '\0');
        std::uint64_t done = 0;
        while (done < count) {
            const zip_int64_t got = zip_source_read(m_source, bytes.data() + done, count - done);
            if (got <= 0)
                return std::nullopt;
            done += static_cast<std::uint64_t>(got);
        }
        return bytes;
    }

private:
    zip_source* m_source;
};

struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

const unsigned char* bytes_of(const std::string& text, std::size_t at) {
    return reinterpret_cast<const unsigned char*>(text.data()) + at;
}

// The directory described by the end record at `end_offset`, through its ZIP64
// record where the 16- and 32-bit fields overflowed.
std::optional<Directory> directory_at(SourceReader& reader, const std::string& end, std::uint64_t end_offset) {
    Directory directory{little_endian(bytes_of(end, 10), 2), little_endian(bytes_of(end, 12), 4),
                        little_endian(bytes_of(end, 16), 4)};
    const bool overflowed = directory.entries == 0xFFFF || directory.size == 0xFFFFFFFF ||
                            directory.offset == 0xFFFFFFFF;
    // The locator sits directly before the end record, so an end record nearer than 20 bytes to
    // the start can't have one, and the subtraction below can't wrap.
    if (!overflowed || end_offset < kLocatorSize)
        return directory;
    const auto locator = reader.read_at(end_offset - kLocatorSize, kLocatorSize);
    // Without a locator the small fields stand as they are: 65535 may be the true entry count.
    if (!locator || little_endian(bytes_of(*locator, 0), 4) != kZip64LocatorSignature)
        return directory;
    const auto record = reader.read_at(little_endian(bytes_of(*locator, 8), 8), kZip64EndSize);
    // A locator that leads to no ZIP64 record rejects the candidate, and the caller goes on to an
    // earlier one.
    if (!record || little_endian(bytes_of(*record, 0), 4) != kZip64EndSignature)
        return std::nullopt;
    return Directory{little_endian(bytes_of(*record, 32), 8), little_endian(bytes_of(*record, 40), 8),
                     little_endian(bytes_of(*record, 48), 8)};
}

std::optional<std::vector<bool>> scan_directory(SourceReader& reader, const Directory& directory,
                                                std::uint64_t file_size, std::uint64_t expected_entries) {
    // The order matters: the offset is checked first so that the subtraction can't wrap. The last
    // test bounds the count by what fits, e.g. 100 bytes hold at most 2 headers of 46, which also
    // caps the reservation below.
    if (directory.entries != expected_entries || directory.offset > file_size ||
        directory.size > file_size - directory.offset || directory.entries > directory.size / kHeaderSize)
        return std::nullopt;
    const auto bytes = reader.read_at(directory.offset, directory.size);
    if (!bytes)
        return std::nullopt;
    std::vector<bool> has_nul;
    has_nul.reserve(directory.entries);
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < directory.entries; ++i) {
        // `at` never passes the end, because the length check further down covers each step
        // forward; the subtraction therefore can't wrap.
        if (bytes->size() - at < kHeaderSize || little_endian(bytes_of(*bytes, at), 4) != kHeaderSignature)
            return std::nullopt;
        // The lengths are 16 bits each. Those of the extra field and the comment serve only to
        // find the next header: with lengths 5, 0 and 0 it is 51 bytes on.
        const std::size_t name_length = little_endian(bytes_of(*bytes, at + 28), 2);
        const std::size_t rest = name_length + little_endian(bytes_of(*bytes, at + 30), 2) +
                                 little_endian(bytes_of(*bytes, at + 32), 2);
        if (bytes->size() - at - kHeaderSize < rest)
            return std::nullopt;
        const std::string_view name(bytes->data() + at + kHeaderSize, name_length);
        has_nul.push_back(name.find('\0') != std::string_view::npos);
        at += kHeaderSize + rest;
    }
    return has_nul;
}

std::expected<std::vector<bool>, std::string> scan_open_source(SourceReader& reader, std::uint64_t expected_entries) {
    const auto file_size = reader.size();
    if (!file_size || *file_size < kEndSize)
        return std::unexpected("no end of central directory");
    // An end record is 22 bytes plus a comment of up to 65535, so it starts within the last 65557
    // bytes.
    const std::uint64_t tail_size = std::min<std::uint64_t>(*file_size, kEndSize + kMaxComment);
    const std::uint64_t tail_offset = *file_size - tail_size;
    const auto tail = reader.read_at(tail_offset, tail_size);
    if (!tail)
        return std::unexpected("no end of central directory");
    // The last end record that describes a directory of the expected size wins,
    // which is the one the ZIP reader settled on.
    for (std::size_t at = tail->size() - kEndSize + 1; at-- > 0;) {
        if (little_endian(bytes_of(*tail, at), 4) != kEndSignature)
            continue;
        const auto directory = directory_at(reader, tail->substr(at, kEndSize), tail_offset + at);
        if (!directory)
            continue;
        if (auto flags = scan_directory(reader, *directory, *file_size, expected_entries))
            return std::move(*flags);
    }
    return std::unexpected("the central directory does not match its entries");
}

}  // namespace

std::expected<std::vector<bool>, std::string> scan_names_with_nul(zip_source* source,
                                                                   std::uint64_t expected_entries) {
    if (zip_source_open(source) != 0)
        return std::unexpected(zip_error_strerror(zip_source_error(source)));
    SourceReader reader(source);
    // Failures come back as values, so the one close below serves success and failure alike.
    auto result = scan_open_source(reader, expected_entries);
    zip_source_close(source);
    return result;
}

}  // namespace marovela
