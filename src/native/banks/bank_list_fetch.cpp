// Choosing and fetching a bank list.
#include "native/banks/bank_list_fetch.hpp"

#include "native/model/version.hpp"
#include "native/net/url_text.hpp"
#include "platform/log.hpp"

#include <algorithm>
#include <vector>

namespace marovela {
namespace {

// Keeps the releases that have a usable address and a version no newer than the wanted one, ranks
// them newest first, then fetches and checks their lists one by one until one names a file. A
// failed fetch or a rejected list ends the loop at once, while an unpublished or empty list only
// moves it on to the next candidate.
constexpr std::size_t kMaxListsPerRun = 8;

// Points into the caller's releases, so it must not outlive them; the parsed version is kept for
// the sort.
struct Candidate {
    const BankRelease* release;
    Version version;
};

}  // namespace

std::expected<std::optional<BankList>, std::string> fetch_bank_list(const Fetcher& fetcher,
                                                                   std::span<const BankRelease> releases,
                                                                   std::string_view wanted_version,
                                                                   std::string_view list_root) {
    const auto wanted = parse_version_lenient(wanted_version);
    if (!wanted)
        return std::nullopt;
    std::vector<Candidate> candidates;
    for (const BankRelease& release : releases) {
        if (!release.manifest_url || !is_usable_bank_list_address(*release.manifest_url, list_root))
            continue;
        auto version = parse_version_lenient(release.version);
        if (!version || version_newer_than(*version, *wanted))
            continue;
        candidates.push_back({&release, std::move(*version)});
    }
    std::ranges::stable_sort(candidates, [](const Candidate& a, const Candidate& b) {
        return version_newer_than(a.version, b.version);
    });
    // Cut only after the sort, so the oldest go: of 10 candidates, the 2 oldest are never fetched.
    if (candidates.size() > kMaxListsPerRun)
        candidates.resize(kMaxListsPerRun);

    for (const Candidate& candidate : candidates) {
        const std::string& url = *candidate.release->manifest_url;
        auto fetched = fetcher.get_bytes(url);
        if (!fetched)
            return std::unexpected(std::move(fetched.error()));
        // An outer error was handled above; an empty inner value means the list isn't there.
        if (!*fetched) {
            platform::log(platform::LogLevel::Info, kBanksLogTarget, redact_url(url) + " isn't published yet");
            continue;
        }
        const ByteBuffer& bytes = **fetched;
        // Checked against this release's own version text, since the chosen release may be older
        // than the wanted one.
        auto files = read_bank_list(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                    kPianoAppId, candidate.release->version);
        if (!files)
            return std::unexpected(std::move(files.error()));
        if (!files->empty())
            return BankList{candidate.release->version, std::move(*files)};
    }
    return std::nullopt;
}

}  // namespace marovela
