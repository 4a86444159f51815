// The files of the downloads folder.
#include "native/net/download_files.hpp"

#include "native/net/log_targets.hpp"
#include "platform/log.hpp"
#include "platform/file_stream.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"
#include "platform/sha256.hpp"

#include <array>
#include <vector>

namespace marovela {
namespace {

// Tied to the signal check in hash_file: 8 pieces of 8 KiB make its 64 KiB interval, so a larger
// piece delays a pause or cancel.
constexpr std::size_t kHashPiece = 8 * 1024;

// Recognises the names partial_download_path makes, so the two must change together.
// "app.zip.1000.part" loses its ending, four digits are counted from the back and a '.' must
// precede them; "app.part" has no digits and "1000.part" no dot, so both fail.
bool ends_with_sized_part(std::string_view name) {
    constexpr std::string_view kPart = ".part";
    if (!name.ends_with(kPart))
        return false;
    name.remove_suffix(kPart.size());
    std::size_t digits = 0;
    while (digits < name.size() && name[name.size() - 1 - digits] >= '0' && name[name.size() - 1 - digits] <= '9')
        ++digits;
    return digits > 0 && digits < name.size() && name[name.size() - 1 - digits] == '.';
}

// Reads piece by piece, so memory use doesn't grow with the file. A null control means that no
// signal is read and the hashing can't be interrupted.
std::expected<std::string, std::string> hash_file(const std::filesystem::path& path, const JobControl* control) {
    auto fail = [&](const std::string& why) { return std::unexpected("couldn't read " + platform::path_display(path) + " (" + why + ")"); };
    auto file = platform::InputFile::open(path);
    if (!file)
        return fail(file.error());
    platform::Sha256 hash;
    std::array<std::byte, kHashPiece> buffer;
    // Counting from 0 makes the first signal check come before the first read, so a job already
    // stopped reads nothing.
    for (std::uint64_t pieces = 0;; ++pieces) {
        // Every 8 pieces (64 KiB) is often enough to stop within milliseconds.
        if (control != nullptr && pieces % 8 == 0) {
            switch (read_job_signal(*control)) {
            case JobSignal::Run: break;
            case JobSignal::Pause: return std::unexpected(std::string(kPausedText));
            case JobSignal::Cancel: return std::unexpected(std::string(kCancelledText));
            }
        }
        auto got = file->read(buffer);
        if (!got)
            return fail(got.error());
        if (*got == 0)
            break;
        hash.update(std::span(buffer.data(), *got));
    }
    auto digest = hash.finish();
    if (!digest)
        return fail(digest.error());
    return platform::to_hex(*digest);
}

// The digest is in lower case, so only `expected` is folded. A stop and a read failure both come
// out as false; a caller that passes a control must look at the signal before taking false for a
// wrong file.
bool file_matches(const std::filesystem::path& path, std::string_view expected, const JobControl* control) {
    auto actual = hash_file(path, control);
    // Equal lengths keep the index below within both texts, and an empty `expected` never matches.
    if (!actual || actual->size() != expected.size())
        return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        char c = expected[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != (*actual)[i])
            return false;
    }
    return true;
}

}  // namespace

std::expected<std::string, std::string> sha256_file(const std::filesystem::path& path) {
    return hash_file(path, nullptr);
}

std::expected<std::string, std::string> sha256_file(const std::filesystem::path& path, const JobControl& control) {
    return hash_file(path, &control);
}

bool file_matches_sha256(const std::filesystem::path& path, std::string_view expected) {
    return file_matches(path, expected, nullptr);
}

bool file_matches_sha256(const std::filesystem::path& path, std::string_view expected, const JobControl& control) {
    return file_matches(path, expected, &control);
}

// "app.zip" with size 1000 gives "app.zip.1000.part". With the size in the name, a release that
// lists another size doesn't resume from these bytes.
std::filesystem::path partial_download_path(const std::filesystem::path& destination, std::uint64_t size) {
    auto name = destination.filename();
    name += ".";
    name += std::to_string(size);
    name += ".part";
    return destination.parent_path() / name;
}

std::optional<std::uint64_t> partial_download_len(const std::filesystem::path& destination, std::uint64_t size) {
    std::error_code error;
    const auto length = std::filesystem::file_size(partial_download_path(destination, size), error);
    // An empty file counts as none, as there is nothing to resume from; a missing or unreadable
    // one arrives here as an error.
    if (error || length == 0)
        return std::nullopt;
    return length;
}

void discard_download(const std::filesystem::path& destination, std::uint64_t size) {
    std::error_code ignored;
    // The two removals are independent: a failure on the partial file doesn't keep the destination
    // from being deleted.
    std::filesystem::remove(partial_download_path(destination, size), ignored);
    std::filesystem::remove(destination, ignored);
}

void prune_downloads(const std::filesystem::path& folder, std::chrono::seconds partial_age,
                     std::chrono::seconds other_age) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return;
    const auto now = std::filesystem::file_time_type::clock::now();
    // Paths are gathered first and deleted after the walk, because the standard leaves open how an
    // iterator sees entries removed during it.
    std::vector<std::filesystem::path> stale;
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
        // A listing error ends the walk, but what was gathered so far is still deleted.
        if (error)
            break;
        const auto& entry = *it;
        std::error_code entry_error;
        // The link test comes first because is_regular_file follows links and would accept a link
        // to a file. An entry that can't be examined is kept.
        if (entry.is_symlink(entry_error) || entry_error || !entry.is_regular_file(entry_error) || entry_error)
            continue;
        const auto changed = entry.last_write_time(entry_error);
        // The future test comes before the subtraction, so the age is never negative. The minute
        // of grace spares a file that another job may still be writing.
        if (entry_error || changed > now || now - changed < std::chrono::seconds(60))
            continue;
        const std::string name = platform::path_display(entry.path().filename());
        std::chrono::seconds limit = other_age;
        if (name.ends_with(".part")) {
            // No sized name means partial_download_path can't lead back to this file for a resume,
            // so the age limits don't apply.
            if (!ends_with_sized_part(name)) {
                stale.push_back(entry.path());
                continue;
            }
            limit = partial_age;
        }
        // With a limit of one hour, a file changed exactly an hour ago stays and one a second
        // older goes.
        if (now - changed > limit)
            stale.push_back(entry.path());
    }
    for (const auto& path : stale) {
        platform::log(platform::LogLevel::Info, kHttpLogTarget, "removing stale download " + platform::path_display(path));
        std::error_code ignored;
        // The log line above is written before the attempt, so it doesn't prove that the file is
        // gone.
        std::filesystem::remove(path, ignored);
    }
}

}  // namespace marovela
