// The sound-bank job.
#include "native/backend/bank_job.hpp"

#include "build_config.hpp"
#include "native/backend/progress_sink.hpp"
#include "native/banks/bank_sources.hpp"
#include "native/model/catalogue.hpp"
#include "native/model/feed_source.hpp"
#include "native/model/version.hpp"

#include <atomic>

namespace marovela {
namespace {

// Removes the job's entry when the installer returns, however it returns.
class JobRegistration {
public:
    JobRegistration(BackendShared& shared, std::shared_ptr<JobControl> control)
        : m_shared(shared), m_control(std::move(control)) {}
    ~JobRegistration() { unregister_job(m_shared, kPianoAppId, m_control); }
    JobRegistration(const JobRegistration&) = delete;
    JobRegistration& operator=(const JobRegistration&) = delete;

private:
    BackendShared& m_shared;
    std::shared_ptr<JobControl> m_control;
};

// Registers the job unless one runs for the piano app, the launcher restarts or
// the program quits.
std::shared_ptr<JobControl> register_bank_job(BackendShared& shared) {
    auto [admission, control] = admit_job(shared, kPianoAppId);
    return admission == JobAdmission::Admitted ? std::move(control) : nullptr;
}

std::string piano_name() {
    const CatalogueEntry* entry = catalogue_entry_for(kPianoAppId);
    return entry != nullptr ? std::string(entry->name) : std::string(kPianoAppId);
}

}  // namespace

BankJobInputs download_host_bank_job_inputs(std::optional<Fetcher> fetcher, std::string_view feed_address) {
    BankJobInputs inputs;
    inputs.fetcher = std::move(fetcher);
    inputs.links = std::make_shared<DownloadHostBankLinks>(std::string(build::kDownloadRoot));
    if (is_local_mirror_url(feed_address)) {
        // Bank lists and bank files are taken only over https from the download
        // host, where the mirror's versions need not exist.
        inputs.releases = [](std::string_view) { return std::vector<BankRelease>{}; };
        return inputs;
    }
    inputs.releases = [](std::string_view wanted) { return download_host_bank_releases(build::kDownloadRoot, wanted); };
    return inputs;
}

void run_bank_job(const std::shared_ptr<BackendShared>& shared, const BankJobInputs& inputs) {
    if (!inputs.fetcher || !inputs.links || !inputs.releases)
        return;
    const auto record = shared->installed.with([](const InstalledApps& apps) -> std::optional<Record> {
        const auto found = apps.find(std::string(kPianoAppId));
        return found != apps.end() ? std::optional<Record>(found->second) : std::nullopt;
    });
    if (!record)
        return;
    const auto version = parse_version_lenient(record->version);
    if (!version)
        return;
    const std::string wanted = to_string(*version);
    const auto bank_folder = record->path.parent_path();
    if (bank_folder.empty() || bank_folder == record->path)
        return;
    const auto control = register_bank_job(*shared);
    if (!control)
        return;

    const auto sent = std::make_shared<std::atomic<bool>>(false);
    JobResult<std::size_t> result = 0;
    {
        JobRegistration registration(*shared, control);
        const ProgressSink sink = bank_progress_sink(shared, std::string(kPianoAppId), sent, *inputs.clock);
        const std::vector<BankRelease> releases = inputs.releases(wanted);
        result = install_sound_banks(*inputs.fetcher, *inputs.links, releases, wanted, bank_folder, *control,
                                     download_progress_to(sink), inputs.trust);
    }

    const bool progressed = sent->load();
    if (result) {
        if (*result == 0 && !progressed)
            return;
        push_event(*shared, events::JobFailed{JobOutcome::succeeded(piano_name() + ": sound banks installed"),
                                              std::string(kPianoAppId)});
        return;
    }
    if (result.error().is_stop()) {
        push_event(*shared, events::JobFailed{std::move(result.error()), std::string(kPianoAppId)});
        return;
    }
    const std::string& error = result.error().message;
    // A failure that stays (an unreadable list, a refused link) would otherwise
    // raise the same toast after every local scan. A run that showed progress
    // always ends it with its outcome.
    const bool first_time = inputs.reported->with([&](auto& reported) { return reported.emplace(wanted, error).second; });
    if (!first_time && !progressed)
        return;
    push_event(*shared, events::JobFailed{JobOutcome::failure(piano_name() + "'s sound banks: " + error),
                                          std::string(kPianoAppId)});
}

}  // namespace marovela
