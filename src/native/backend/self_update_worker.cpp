// The self-update job of the backend.
#include "native/backend/self_update_worker.hpp"

#include "native/backend/app_job.hpp"
#include "native/backend/progress_sink.hpp"
#include "native/backend/self_update_gate.hpp"
#include "native/install/zip_entry_rules.hpp"
#include "native/selfupdate/self_update_job.hpp"
#include "platform/internal_error.hpp"

namespace marovela {

// Builds the launcher's update run and drives it as a registered job. start_self_update registers
// the job, and a worker thread calls the run, whose services supply the download, the gate and the
// ZIP entry rule. Every outcome, including a thrown exception or a thread that didn't start, goes
// through `finish`, which unregisters the job before it sends the final event.
SelfUpdateRun build_self_update_run(const BackendContext& context) {
    return [context](const LauncherInstallKind& kind, const Release& release, const JobControl& control,
                     const ProgressSink& progress) -> JobResult<void> {
        // Must precede the dereference of `context.agents` below.
        if (!context.agents)
            return job_failure(std::string(kNoSecureConnectionsForJob));
        SelfUpdateServices services;
        const HttpClients agents = *context.agents;
        const platform::Clock* clock = context.clock;
        services.download = [agents, dirs = context.dirs, clock](const ReleaseAsset& asset, const JobControl& job,
                                                                 const ProgressSink& sink) {
            return download_launcher_asset(agents, dirs, asset, job, sink, *clock);
        };
        // `control` is held by reference, so this closure may be called only while the job's
        // control lives. The shared state is held by pointer copy.
        services.gate = [shared = context.shared, &control, clock] {
            return wait_for_other_jobs(*shared, control, *clock);
        };
        services.zip_entry_rule = [](std::string_view name) -> std::expected<void, std::string> {
            const std::optional<EntryPath> path = entry_relative_path(name);
            // is_safe_entry runs only when the name gave a relative path; a name that fails either
            // test gets the same message.
            if (!path || !is_safe_entry(*path, name, std::nullopt))
                return std::unexpected(std::string(kZipUnsafePath));
            return {};
        };
        services.clock = clock;
        return run_self_update(kind, release, context.platform, context.dirs, control, progress, services);
    };
}

void start_self_update(const BackendContext& context, const LauncherInstallKind& kind, const Release& release,
                       const SelfUpdateRun& run) {
    BackendShared& shared = *context.shared;
    // Null means that the job wasn't registered: no worker starts and no event is sent.
    std::shared_ptr<JobControl> control = register_job(shared, kLauncherJobId);
    if (!control)
        return;
    const auto finish = [shared = context.shared, control](JobResult<void> outcome) {
        // Unregistering comes before the event, so whoever reacts to the event no longer finds
        // this job registered.
        unregister_job(*shared, kLauncherJobId, control);
        if (outcome) {
            push_event(*shared, events::QuitForSelfUpdate{});
            return;
        }
        // Reached on every failure, even one before the gate set the flag. On success the flag
        // stays set, which keeps app jobs out until the launcher quits.
        shared->restarting_for_update.store(0);
        push_event(*shared, events::JobFailed{std::move(outcome.error()), std::string(kLauncherJobId)});
    };
    // Everything is captured by value because the worker can outlive this call and the arguments
    // behind its references.
    const auto started = spawn_worker(shared, "the launcher's update", [context, kind, release, run, control, finish] {
        JobResult<void> outcome;
        try {
            const ProgressSink sink = app_progress_sink(context.shared, std::string(kLauncherJobId), *context.clock);
            outcome = run(kind, release, *control, sink);
        } catch (...) {
            // An exception that left the thread would skip `finish` and leave the job registered,
            // so it becomes an ordinary failure here.
            platform::report_caught_failure("the launcher's update");
            outcome = job_failure(std::string(kJobStoppedByFault));
        }
        finish(std::move(outcome));
    });
    // Without a thread nobody else would end the job, so `finish` runs on the calling thread.
    if (!started)
        finish(job_failure(started.error()));
}

}  // namespace marovela
