// The sound-bank job: the backend's entry to the sound-bank installer. It has no
// thread of its own: the local scan, every install or update of the piano app and
// every sign-in attempt call it at their end, on their own worker thread. While
// it downloads it is the piano app's registered job, so the piano app's Pause and
// Cancel act on it and no other job of the piano app runs beside it. It reports
// only through events: Progress while files download, and at most one JobFailed.
#pragma once

#include "native/backend/backend_shared.hpp"
#include "native/banks/bank_installer.hpp"
#include "native/core/guarded.hpp"
#include "platform/clock.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marovela {

// The published bank releases to consider for an installed piano app version.
using BankReleaseSource = std::function<std::vector<BankRelease>(std::string_view wanted_version)>;

// The (version, message) pairs of failures already shown in this run of the
// launcher: a lasting failure is reported once, not after every local scan.
using ReportedBankFailures = Guarded<std::set<std::pair<std::string, std::string>>>;

struct BankJobInputs {
    std::optional<Fetcher> fetcher;  // none when the backend has no network
    std::shared_ptr<const BankLinkProvider> links;
    BankReleaseSource releases;
    BankTrust trust = build_bank_trust();
    std::shared_ptr<ReportedBankFailures> reported = std::make_shared<ReportedBankFailures>();
    const platform::Clock* clock = &platform::system_clock();  // paces the progress events
};

// The job's inputs over the build's download host, sharing one failure memory.
// Bank lists and bank files come from the download host alone, over https: a
// developer's local mirror stands in for the release feed and the app's files
// only. So while the feed comes from a local mirror, no bank release is
// published for the mirror's apps and the job finds nothing to do.
BankJobInputs download_host_bank_job_inputs(std::optional<Fetcher> fetcher, std::string_view feed_address);

// Runs the installer for the piano app when the launcher installed it, nothing
// else of the piano app runs and no restart is pending; otherwise returns at
// once without a word. Never throws out of its registered section without
// unregistering. Call from a worker thread.
void run_bank_job(const std::shared_ptr<BackendShared>& shared, const BankJobInputs& inputs);

}  // namespace marovela
