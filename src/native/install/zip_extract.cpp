// Portable ZIP extraction: the ZIP reader (libzip) parses the container and checks
// each entry's CRC-32; this file applies the launcher's own rules on names, sizes
// and totals and writes the files. libzip hands out every inflated byte even when
// an entry declares fewer, so the bytes are counted here and a read stops at the
// declared size plus one; and the CRC-32 is checked only by the read that finds
// the end, so that read is always made.
#include "native/install/zip_extract.hpp"

#include "native/install/zip_central_names.hpp"
#include "native/install/zip_entry_rules.hpp"
#include "platform/file_stream.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"
#include "platform/text/unicode.hpp"

#include <zip.h>

#include <array>
#include <memory>
#include <span>
#include <unordered_set>

namespace marovela {
namespace {

// Unpacks a ZIP from a file or from memory: both entry points make a libzip source and hand it to
// the same extraction. That checks the entry count, scans the directory for names with NULs, then
// takes the entries in index order, testing name, link mode, duplicates and, for files, size
// before creating anything for the entry. The keys seen, the total of declared sizes and the list
// of written files carry over from one entry to the next. The first error ends the run and comes
// back as text.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryStream = std::unique_ptr<zip_file_t, EntryCloser>;

constexpr std::size_t kCopyBuffer = 8 * 1024;

std::string open_failure(std::string_view reason) {
    return "couldn't read the portable ZIP (" + std::string(reason) + ")";
}

// Takes `source` in every case.
std::expected<Archive, std::string> open_archive(zip_source_t* source) {
    zip_error_t error;
    zip_error_init(&error);
    // On success the archive takes over the source; on failure the source is still ours, hence the
    // free below.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        zip_source_free(source);
        return std::unexpected(open_failure(reason));
    }
    zip_error_fini(&error);
    return Archive(archive);
}

// Copies the entry's bytes into `target`, at most `declared + 1` of them, and
// answers how many were written.
std::expected<std::uint64_t, std::string> copy_entry(zip_file_t* entry, platform::OutputFile& target,
                                                     std::uint64_t declared) {
    std::array<std::byte, kCopyBuffer> buffer;
    std::uint64_t written = 0;
    // For 10 declared bytes the limit is 11: the first read can give 10, the next asks for 1 and
    // gets 0, which is the read that meets the end. An entry with more bytes stops at 11 and fails
    // the caller's comparison. The maximum is kept as it is because adding 1 would wrap to 0 and
    // skip the loop.
    const std::uint64_t limit = declared == UINT64_MAX ? declared : declared + 1;
    while (written < limit) {
        const std::uint64_t want = std::min<std::uint64_t>(buffer.size(), limit - written);
        const zip_int64_t got = zip_fread(entry, buffer.data(), want);
        if (got < 0)
            return std::unexpected(std::string(zip_file_strerror(entry)));
        if (got == 0)
            break;
        if (auto wrote = target.write(std::span<const std::byte>(buffer.data(), static_cast<std::size_t>(got)));
            !wrote)
            return std::unexpected(wrote.error());
        written += static_cast<std::uint64_t>(got);
    }
    return written;
}

// State for a single run: it borrows the archive and the destination path, which must outlive it,
// and gives its list of files away at the end.
class Extraction {
public:
    Extraction(zip_t* archive, const std::filesystem::path& destination)
        : m_archive(archive), m_destination(destination) {}

    std::expected<ExtractedFiles, std::string> run(zip_source_t* source) {
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        if (count < 0)
            return std::unexpected(open_failure(zip_strerror(m_archive)));
        if (static_cast<std::uint64_t>(count) > kMaxZipEntries)
            return std::unexpected(std::string(kZipTooManyFiles));
        if (count == 0)
            return ExtractedFiles{};  // an empty file opens as an empty archive, with nothing to scan
        // Passing the count makes a successful scan return exactly that many flags, so indexing
        // them by entry stays in range.
        auto names_with_nul = scan_names_with_nul(source, static_cast<std::uint64_t>(count));
        if (!names_with_nul)
            return std::unexpected(open_failure(names_with_nul.error()));
        m_names_with_nul = std::move(*names_with_nul);
        for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index)
            if (auto handled = handle_entry(index); !handled)
                return std::unexpected(handled.error());
        return std::move(m_written);
    }

private:
    std::expected<void, std::string> handle_entry(zip_uint64_t index) {
        // Opened before the other checks, so an entry libzip can't open fails the run even if it
        // is only a folder.
        EntryStream stream(zip_fopen_index(m_archive, index, 0));
        if (!stream)
            return std::unexpected(std::string(zip_strerror(m_archive)));
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Strict decoding reads the name as CP-437 unless the entry marks it as UTF-8, and doesn't
        // guess. The pointer belongs to the archive, which outlives this call.
        const char* decoded = zip_get_name(m_archive, index, ZIP_FL_ENC_STRICT);
        if (decoded == nullptr || zip_stat_index(m_archive, index, 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0)
            return std::unexpected(std::string(zip_strerror(m_archive)));
        const std::string_view name = decoded;

        // Names the file system can't take as they are count as unsafe, as do NULs.
        const auto path = m_names_with_nul[index] || !text::is_valid_utf8(name)
                              ? std::nullopt
                              : entry_relative_path(name);
        if (!path)
            return std::unexpected(std::string(kZipUnsafePath));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_archive, index, 0, &system, &attributes) != 0)
            return std::unexpected(std::string(zip_strerror(m_archive)));
        if (!is_safe_entry(*path, name, unix_mode_of(attributes)))
            return std::unexpected(std::string(kZipUnsafePathOrLink));
        // Files and folders share the set, so a folder listed twice fails as well. Inserting
        // before writing means the second entry never reaches the disk.
        if (!m_seen_keys.insert(entry_key(*path)).second)
            return std::unexpected(std::string(kZipDuplicatePaths));

        const std::filesystem::path relative = to_relative_path(*path);
        // A name such as `./` resolves to no components; joining an empty path would only add a
        // trailing separator.
        const std::filesystem::path target = relative.empty() ? m_destination : m_destination / relative;
        std::error_code error;
        // A trailing slash alone marks a folder; its declared size isn't counted and its data
        // isn't read.
        if (name.ends_with('/')) {
            std::filesystem::create_directories(target, error);
            if (error)
                return std::unexpected(platform::error_code_text(error));
            return {};
        }
        // The first test keeps the subtraction from wrapping. With 3 GiB declared so far, 1 GiB
        // more passes (3 > 3 is false) and 2 GiB fails (3 > 2). No file has been created for the
        // entry yet.
        if (stat.size > kMaxZipUnpackedTotal || m_declared_total > kMaxZipUnpackedTotal - stat.size)
            return std::unexpected(std::string(kZipTooLarge));
        m_declared_total += stat.size;
        std::filesystem::create_directories(target.parent_path(), error);
        if (error)
            return std::unexpected(platform::error_code_text(error));
        return write_file(stream.get(), target, relative, stat.size);
    }

    std::expected<void, std::string> write_file(zip_file_t* stream, const std::filesystem::path& target,
                                                const std::filesystem::path& relative, std::uint64_t declared) {
        auto file = platform::OutputFile::open(target, platform::OutputFile::Mode::CreateNew);
        if (!file)
            return std::unexpected(file.error());
        const auto written = copy_entry(stream, *file, declared);
        if (!written)
            return std::unexpected(written.error());
        // Catches both directions: 9 or 11 bytes against 10 declared. The file stays on disk but
        // is left out of the list.
        if (*written != declared)
            return std::unexpected(std::string(kZipUnexpectedSize));
        m_written.push_back(relative);
        return {};
    }

    zip_t* m_archive;
    const std::filesystem::path& m_destination;
    std::vector<bool> m_names_with_nul;
    std::unordered_set<std::string> m_seen_keys;
    // Sum of the declared sizes of the files let through; never above kMaxZipUnpackedTotal.
    std::uint64_t m_declared_total = 0;
    ExtractedFiles m_written;
};

std::expected<ExtractedFiles, std::string> extract_from_source(zip_source_t* source,
                                                               const std::filesystem::path& destination) {
    // The extraction scans the source once more itself; keep it alive past a failed open.
    zip_source_keep(source);
    // Declared before the archive and so released after it. The reference count is 1 at creation
    // and 2 after the keep; a failed open frees one and this frees the last.
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> kept(source, zip_source_free);
    auto archive = open_archive(source);
    if (!archive)
        return std::unexpected(archive.error());
    return Extraction(archive->get(), destination).run(source);
}

}  // namespace

std::expected<ExtractedFiles, std::string> extract_portable_zip(const std::filesystem::path& archive,
                                                                const std::filesystem::path& destination) {
    auto stream = platform::open_c_stream(archive);
    if (!stream)
        return std::unexpected(stream.error());
    zip_error_t error;
    zip_error_init(&error);
    // Once created, the source owns the C stream and closes it when freed; only if creating it
    // fails does the stream need closing by hand.
    zip_source_t* source = zip_source_filep_create(*stream, 0, -1, &error);
    if (source == nullptr) {
        std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        std::fclose(*stream);
        return std::unexpected(open_failure(reason));
    }
    zip_error_fini(&error);
    return extract_from_source(source, destination);
}

std::expected<ExtractedFiles, std::string> extract_portable_zip_bytes(std::string_view archive,
                                                                      const std::filesystem::path& destination) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It isn't copied either, so `archive` must stay
    // valid until the extraction returns.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    if (source == nullptr) {
        std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        return std::unexpected(open_failure(reason));
    }
    zip_error_fini(&error);
    return extract_from_source(source, destination);
}

std::string relative_path_text(const std::filesystem::path& relative) {
    std::string text;
    for (const std::filesystem::path& component : relative) {
        if (!text.empty())
            text += '\\';
        text += platform::path_display(component);
    }
    return text;
}

}  // namespace marovela
