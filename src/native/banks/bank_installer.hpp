// The sound-bank installer: brings the piano app's sound banks on disk up to the
// bank list that fits the installed app. It works out which listed files are
// missing or wrong, downloads them one at a time through the verified, resumable
// download (each attempt with a fresh link from the link provider) and records
// every verified file in ".marovela-banks.json". Runs on the bank job's thread,
// takes no lock, and obeys the job's control byte (pause, cancel).
#pragma once

#include "native/banks/bank_list.hpp"
#include "native/banks/bank_record.hpp"
#include "native/core/job_control.hpp"
#include "native/core/job_outcome.hpp"
#include "native/net/fetcher.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

inline constexpr std::string_view kBanksTooBig = "the sound banks are too big";
inline constexpr std::string_view kUntrustedBankLink = "the shop sent a download link that isn't on its storage";

// Hands out the download link of one bank file, asked once per download attempt;
// each answer may differ. Errors are finished sentences for the user.
class BankLinkProvider {
public:
    virtual ~BankLinkProvider() = default;
    virtual std::expected<std::string, std::string> download_link(std::string_view version,
                                                                  std::string_view path) const = 0;
};

// Where bank lists and bank files may come from: the build's hosts, unless a test
// names its own.
struct BankTrust {
    std::string list_root;                                  // every bank-list address begins with it
    std::function<bool(std::string_view)> is_trusted_link;  // the download-link allow-list
};
BankTrust build_bank_trust();

// The entries whose file is missing, of another size or of another digest, in
// list order. A recorded file of the right size is judged by its recorded digest
// without being read; an unrecorded one is hashed, and when it matches it joins
// the saved record. Fails only with a pause or a cancel when the control byte
// stops the hashing.
JobResult<std::vector<ManifestEntry>> missing_bank_files(const std::filesystem::path& bank_folder,
                                                         std::span<const ManifestEntry> files,
                                                         const JobControl& control);

// One run: the fitting bank list, then every missing file. Answers the number of
// files downloaded and verified (0 when nothing was to do), or what ended the
// run: a pause, a cancel, or the sentence of the list's or link provider's or
// download's own failure, "the sound banks are too big" or "the shop sent a
// download link that isn't on its storage". Progress is one bar over all missing files.
JobResult<std::size_t> install_sound_banks(const Fetcher& fetcher, const BankLinkProvider& links,
                                           std::span<const BankRelease> releases, std::string_view wanted_version,
                                           const std::filesystem::path& bank_folder, const JobControl& control,
                                           const DownloadProgressCallback& progress,
                                           const BankTrust& trust = build_bank_trust());

}  // namespace marovela
