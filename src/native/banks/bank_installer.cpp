// Installing the sound banks file by file.
#include "native/banks/bank_installer.hpp"

#include "build_config.hpp"
#include "native/banks/bank_list_fetch.hpp"
#include "native/net/download_files.hpp"
#include "native/net/download_link.hpp"
#include "platform/log.hpp"
#include "platform/text/ascii.hpp"

#include <limits>

namespace marovela {
namespace {

// A file is tried at most this many times, each time with a fresh link.
constexpr std::size_t kAttemptsPerFile = 60;

// Turns the control signal into the outcome that ends a run; none means carry on.
std::optional<JobOutcome> stop_requested(const JobControl& control) {
    switch (read_job_signal(control)) {
    case JobSignal::Run: return std::nullopt;
    case JobSignal::Pause: return JobOutcome::paused();
    case JobSignal::Cancel: return JobOutcome::cancelled();
    }
    return std::nullopt;
}

void save_logging_failure(const std::filesystem::path& bank_folder, const BankRecord& record) {
    // A failed save is only logged, since the bank files themselves are in place. Files absent
    // from the saved record are hashed again by the next missing_bank_files.
    if (auto saved = save_bank_record(bank_folder, record); !saved)
        platform::log(platform::LogLevel::Warn, kBanksLogTarget, "couldn't save the sound banks' record: " + saved.error());
}

// A failed download worth another attempt with a fresh link: the server refused
// the link, or the download gave up without progress while nobody paused it.
bool wants_new_link(const JobOutcome& error) {
    // The kind alone can't tell a stall from a user's pause, so the caller must ask stop_requested
    // first. The other two tests read the message text, so rewording the download's errors changes
    // which ones are retried.
    return error.kind == JobOutcome::Kind::Paused || error.message.find("403") != std::string::npos ||
           error.message.find("HTTP") != std::string::npos;
}

}  // namespace

BankTrust build_bank_trust() {
    return {std::string(build::kDownloadRoot), [](std::string_view link) { return is_trusted_download_link(link); }};
}

JobResult<std::vector<ManifestEntry>> missing_bank_files(const std::filesystem::path& bank_folder,
                                                         std::span<const ManifestEntry> files,
                                                         const JobControl& control) {
    BankRecord record = load_bank_record(bank_folder);
    bool gained = false;
    std::vector<ManifestEntry> missing;
    for (const ManifestEntry& entry : files) {
        const auto place = bank_file_path(bank_folder, entry.path);
        std::error_code error;
        const auto size = std::filesystem::file_size(place, error);
        // The cheapest test comes first: a missing file or a wrong size needs neither the record
        // nor a hash.
        if (error || size != entry.size) {
            missing.push_back(entry);
            continue;
        }
        if (const auto recorded = record.find(entry.path); recorded != record.end()) {
            // An exact comparison is enough because read_bank_list lower-cases the digests and the
            // record stores them as listed. A mismatch queues the file without hashing it.
            if (recorded->second != entry.sha256)
                missing.push_back(entry);
            continue;
        }
        const auto digest = sha256_file(place, control);
        if (!digest) {
            // Hashing can fail because of the control byte or because the file can't be read. Only
            // the first ends the pass; an unreadable file is downloaded again.
            if (auto stop = stop_requested(control)) {
                // Keeps the digests worked out so far, so that a resumed run doesn't hash those
                // files again.
                if (gained)
                    save_logging_failure(bank_folder, record);
                return std::unexpected(std::move(*stop));
            }
            missing.push_back(entry);
            continue;
        }
        if (!text::equals_ignoring_ascii_case(*digest, entry.sha256)) {
            missing.push_back(entry);
            continue;
        }
        record[entry.path] = entry.sha256;
        gained = true;
    }
    if (gained)
        save_logging_failure(bank_folder, record);
    return missing;
}

JobResult<std::size_t> install_sound_banks(const Fetcher& fetcher, const BankLinkProvider& links,
                                           std::span<const BankRelease> releases, std::string_view wanted_version,
                                           const std::filesystem::path& bank_folder, const JobControl& control,
                                           const DownloadProgressCallback& progress, const BankTrust& trust) {
    auto list = fetch_bank_list(fetcher, releases, wanted_version, trust.list_root);
    if (!list)
        return job_failure(std::move(list.error()));
    // No list was found for this version: a success with nothing to do, not a failure.
    if (!*list)
        return 0;
    auto missing = missing_bank_files(bank_folder, (*list)->files, control);
    if (!missing)
        return std::unexpected(std::move(missing.error()));
    if (missing->empty())
        return 0;

    std::uint64_t total = 0;
    for (const ManifestEntry& entry : *missing) {
        // Compares with the room left, because the sum itself could wrap. With 10 bytes of room, a
        // size of 10 fits and 11 is refused.
        if (entry.size > std::numeric_limits<std::uint64_t>::max() - total)
            return job_failure(std::string(kBanksTooBig));
        total += entry.size;
    }

    // Loaded only now because missing_bank_files may just have saved new digests; an older copy
    // would overwrite them at the next save.
    BankRecord record = load_bank_record(bank_folder);
    std::uint64_t done = 0;
    for (const ManifestEntry& entry : *missing) {
        const auto place = bank_file_path(bank_folder, entry.path);
        // One bar over every missing file: this file's bytes count after those before it.
        const DownloadProgressCallback file_progress = [&](const DownloadProgress& value) {
            // With 300 bytes of earlier files done and 50 of this one, the bar shows 350 of
            // `total`.
            progress({value.phase, text::add_saturating(done, value.done), total});
        };
        // `retries` counts this file's failed attempts and starts again at 0 for the next file.
        for (std::size_t retries = 0;; ++retries) {
            if (auto stop = stop_requested(control))
                return std::unexpected(std::move(*stop));
            auto link = links.download_link((*list)->version, entry.path);
            if (!link)
                return job_failure(std::move(link.error()));
            // Tested for each new link, before any request goes to it. A refused link ends the run
            // without another try.
            if (!trust.is_trusted_link(*link))
                return job_failure(std::string(kUntrustedBankLink));
            auto downloaded = fetcher.download(*link, place, entry.size, entry.sha256, control, file_progress);
            if (downloaded)
                break;
            const JobOutcome& error = downloaded.error();
            if (error.kind == JobOutcome::Kind::Cancelled)
                return std::unexpected(error);
            // A stalled download also reports Paused, so the control byte decides: a real pause or
            // cancel ends the run here, and a stall goes on to the retry test.
            if (auto stop = stop_requested(control))
                return std::unexpected(std::move(*stop));
            // The 60th attempt has `retries` at 59, and 59 + 1 reaches the limit. The last error
            // is returned as it is, so a stall on that attempt ends the run as paused.
            if (retries + 1 >= kAttemptsPerFile || !wants_new_link(error))
                return std::unexpected(error);
            platform::log(platform::LogLevel::Warn, kBanksLogTarget,
                          entry.path + ": " + error.message + "; asking for a new link");
        }
        // Advances by the listed size, the same figure that went into `total`, so the bar ends
        // exactly at the total.
        done = text::add_saturating(done, entry.size);
        record[entry.path] = entry.sha256;
        // Saved after each file, so a pause or failure later in the run keeps what is already
        // verified.
        save_logging_failure(bank_folder, record);
    }
    return missing->size();
}

}  // namespace marovela
