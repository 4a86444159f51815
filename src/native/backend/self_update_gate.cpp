// The self-update's wait for other jobs.
#include "native/backend/self_update_gate.hpp"

#include "native/model/catalogue.hpp"
#include "native/selfupdate/self_update_job.hpp"

namespace marovela {

// Holds the self-update back until the launcher's job is the only one registered. Each pass reads
// the control signal, looks at the job map under its lock, tests the time limit, and sleeps.
// Success leaves restarting_for_update set, and start_self_update clears it again if the update
// fails afterwards.
JobResult<void> wait_for_other_jobs(BackendShared& shared, const JobControl& control,
                                    const platform::Clock& clock) {
    constexpr std::string_view kLauncherId = "marovela-launcher";
    // A steady clock keeps the limit independent of changes to the system time.
    const auto start = clock.steady_now();
    bool told = false;
    for (;;) {
        switch (read_job_signal(control)) {
        case JobSignal::Cancel: return std::unexpected(JobOutcome::cancelled());
        case JobSignal::Pause: return std::unexpected(JobOutcome::paused());
        case JobSignal::Run: break;
        }
        // The flag is set while the jobs lock is held, so that no app job can
        // register between the check and the flag.
        std::vector<std::string> busy = shared.jobs.with([&shared, kLauncherId](const JobMap& jobs) {
            std::vector<std::string> others;
            for (const auto& [id, job] : jobs)
                if (id != kLauncherId)
                    others.push_back(id);
            if (others.empty())
                shared.restarting_for_update.exchange(1);
            return others;
        });
        // An empty list means that the flag was set under the same lock, so nothing is left to do.
        if (busy.empty())
            return {};
        // Tested after the job map, so jobs that end just before the limit still let the update
        // through.
        if (clock.steady_now() - start >= kSelfUpdateGateLimit) {
            std::vector<std::string> names;
            for (const auto& id : busy) {
                const CatalogueEntry* entry = catalogue_entry_for(id);
                names.push_back(entry ? std::string(entry->name) : "another app");
            }
            return job_failure(busy_apps_message(std::move(names)));
        }
        // Sent once per wait; otherwise a full wait would push about 6,000 equal events (600 s at
        // 100 ms).
        if (!told) {
            push_event(shared, BackendEvent{events::Progress{JobProgress::of(JobProgress::Phase::WaitingForOtherApp),
                                                     std::string(kLauncherId)}});
            told = true;
        }
        clock.sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace marovela
