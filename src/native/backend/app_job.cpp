// The app job worker.
#include "native/backend/app_job.hpp"

#include "native/backend/download_targets.hpp"
#include "native/backend/install_dispatcher.hpp"
#include "native/backend/local_scan.hpp"
#include "native/backend/progress_sink.hpp"
#include "native/backend/uninstall_dispatcher.hpp"
#include "native/banks/bank_list.hpp"
#include "native/install/external_advice.hpp"
#include "native/net/log_targets.hpp"
#include "platform/internal_error.hpp"
#include "platform/log.hpp"
#include "platform/path_text.hpp"

namespace marovela {
namespace {

// Carries an install, update or uninstall from the command to its final event. start_app_job
// admits the job and starts a worker; the worker looks up the detected copy and the stored record,
// runs the matching branch and gets back one JobOutcome. Whatever the branch did, finish then
// refreshes what is known about the app, unregisters the job and sends the outcome. The branches
// report trouble as outcomes, and exceptions are turned into one too, so an admitted job doesn't
// stay registered after a failure.
JobOutcome failure(std::string sentence) { return JobOutcome::failure(std::move(sentence)); }

// Returns a copy made under the lock, so the job can go on using the record while others change
// the map.
std::optional<Record> record_for(BackendShared& shared, std::string_view id) {
    return shared.installed.with([&](const InstalledApps& apps) -> std::optional<Record> {
        const auto found = apps.find(std::string(id));
        return found == apps.end() ? std::nullopt : std::optional(found->second);
    });
}

// Stores the app's record, or removes it when `changed` is none, and saves the
// store. The store changes only once its file holds the change, so a failed save
// leaves memory and file alike; the job then fails with the sentence, because the
// app's files no longer match the record. A save whose map did not change (the
// portable install's commit step has already stored this record) is only logged.
std::expected<void, std::string> change_record(const BackendContext& context, const std::string& id,
                                               const std::optional<Record>& changed) {
    // The lock is held across the file write, so two jobs can't both copy the old map and lose one
    // another's change.
    return context.shared->installed.with([&](InstalledApps& apps) -> std::expected<void, std::string> {
        // Edits go to a copy, which replaces the shared map only after a successful save.
        InstalledApps next = apps;
        if (changed)
            next.insert_or_assign(id, *changed);
        else if (next.erase(id) == 0)
            return {};
        auto saved = save_installed(next, installed_file_path(context.dirs));
        if (saved) {
            apps = std::move(next);
            return {};
        }
        const std::string sentence = std::string(kRecordNotSaved) + saved.error();
        // Equal maps mean the failed save had nothing new to hold, so the job need not fail. With
        // a changed map the caller gets the sentence, and memory keeps the old record.
        if (next == apps) {
            platform::log(platform::LogLevel::Warn, kBackendLogTarget, sentence);
            return {};
        }
        return std::unexpected(sentence);
    });
}

JobOutcome run_uninstall(const AppJob& job, const std::optional<DetectedInstall>& detected,
                         const std::optional<Record>& record) {
    const BackendContext& context = job.environment->context;
    const CatalogueEntry& entry = *job.entry;
    const std::string id(entry.id);
    // Sent before the checks, so the removing phase shows even when the job then ends at once.
    push_event(*context.shared, events::Progress{JobProgress::of(JobProgress::Phase::Removing), id});
    if (!detected)
        return failure(std::string(entry.name) + " isn't installed");
    // Held until the record is gone too, so that a quit never separates the two.
    const PlacingGate::Pass placing = context.shared->placing.enter(*job.control);
    // Without a pass nothing has been touched yet, so the job can still end as cancelled.
    if (!placing.is_held())
        return JobOutcome::cancelled();
    const ProgressSink sink = plain_progress_sink(context.shared, id);
    if (auto removed = uninstall_app(entry, *detected, record, *job.control, sink, job.environment->engines); !removed)
        return std::move(removed.error());
    // The record goes only after the files did; a failed removal returns above and keeps it.
    if (auto saved = change_record(context, id, std::nullopt); !saved)
        return failure(std::move(saved.error()));
    return JobOutcome::succeeded(std::string(entry.name) + " was removed");
}

JobOutcome run_install(const AppJob& job, const std::optional<DetectedInstall>& detected,
                       const std::optional<Record>& record) {
    const AppJobEnvironment& environment = *job.environment;
    const BackendContext& context = environment.context;
    const CatalogueEntry& entry = *job.entry;
    const std::string id(entry.id);
    // Applies only to a copy already on the computer; a first install has nothing to advise on.
    if (detected)
        if (std::optional<std::string> advice = system_package_update_advice(entry, *detected))
            return failure(std::move(*advice));
    if (!context.agents)
        return failure(std::string(kNoSecureConnectionsForJob));
    // The release is copied out under the lock, so the rest of the job works with one release even
    // if the map is refreshed meanwhile.
    const std::optional<Release> release =
        context.shared->releases.with([&](const auto& releases) -> std::optional<Release> {
            const auto found = releases.find(id);
            return found == releases.end() ? std::nullopt : std::optional(found->second);
        });
    if (!release)
        return failure(std::string(kNoReleaseYet));
    const std::optional<ChosenAsset> asset =
        choose_install_asset(entry, *release, context.platform.os, context.platform.arch, job.prefs.preferred_kinds,
                             detected, record);
    if (!asset)
        return failure(std::string(entry.name) + " " + release_version_text(*release) + " has no download for " +
                       platform_display_name(context.platform.os, context.platform.arch));
    // Only a plain install stops for an existing destination; InstallReplacing is the mode that
    // has permission to go over it.
    if (job.mode == AppJobMode::Install) {
        const auto existing = install_destination(entry, asset->kind, detected, record,
                                                  job.prefs.install_locations, context.dirs, environment.engines);
        if (!existing)
            return failure(existing.error());
        // Two layers: the outer result failed if no destination could be worked out, and the inner
        // optional holds a path only when something is already there. The job doesn't wait for an
        // answer: it sends the question and ends, so going on takes a new job.
        if (*existing) {
            const std::string path = platform::path_display(**existing);
            push_event(*context.shared, events::ConfirmReplace{id, path});
            return failure(path + " already exists");
        }
    }
    const ProgressSink sink = app_progress_sink(context.shared, id, *context.clock);
    const InstallRecorder recorder(context.shared->installed, id, context.dirs);
    // Taken by the dispatcher as the engine starts and held until the record is
    // saved, so that a quit waits for both.
    PlacingGate::Pass placing;
    // The callback writes to the local pass by reference. The pass therefore outlives
    // install_release and is still held while change_record saves below; returning false tells the
    // engine that no pass was given.
    const InstallJobContext install_context{
        .http_clients = context.agents,
        .data_folder = context.dirs,
        .control = *job.control,
        .progress = sink,
        .install_locations = job.prefs.install_locations,
        .replacing = job.mode == AppJobMode::InstallReplacing,
        .clock = *context.clock,
        .begin_placing =
            [&] {
                placing = context.shared->placing.enter(*job.control);
                return placing.is_held();
            },
    };
    const auto installed =
        install_release(entry, *release, *asset, detected, record, install_context, recorder, environment.engines);
    if (!installed)
        return std::move(installed.error());
    // Saves what the engine returned, even if the recorder stored it before; in that case the map
    // is unchanged and a failed save is only logged.
    if (auto saved = change_record(context, id, *installed); !saved)
        return failure(std::move(saved.error()));
    // The wording follows the copy found at the start: with release text "2.1" the sentence ends
    // in "updated to 2.1" if there was one, otherwise in "installed: 2.1".
    return JobOutcome::succeeded(std::string(entry.name) + " " + (detected ? "updated to" : "installed:") + " " +
                                 release_version_text(*release));
}

JobOutcome run_branch(const AppJob& job) {
    BackendShared& shared = *job.environment->context.shared;
    const std::string_view id = job.entry->id;
    // Read once, before the work; both branches judge by this state and leave the refresh to
    // finish.
    const std::optional<DetectedInstall> detected = installed_record_for(shared, id);
    const std::optional<Record> record = record_for(shared, id);
    if (job.mode == AppJobMode::Uninstall)
        return run_uninstall(job, detected, record);
    JobOutcome outcome = run_install(job, detected, record);
    // A download that stopped by itself (nobody asked) says why; as a failure, so
    // that the UI shows the sentence instead of treating it as the user's pause.
    if (outcome.kind == JobOutcome::Kind::Paused && read_job_signal(*job.control) == JobSignal::Run)
        outcome = failure(std::string(kPausedByItself));
    return outcome;
}

// To be called inside a catch handler, as the callers here do, while the exception is still the
// current one.
void report_fault(const AppJob& job, std::string_view step) {
    platform::report_caught_failure(std::string(step) + " of the " + std::string(job.entry->id) + " job");
}

void finish(const AppJob& job, JobOutcome outcome) {
    const BackendContext& context = job.environment->context;
    BackendShared& shared = *context.shared;
    const std::string id(job.entry->id);
    // A fault while refreshing is reported and swallowed, because the steps after this block must
    // still run: otherwise the app would stay registered as busy and its outcome would never be
    // sent.
    try {
        publish_download_state(*job.entry, shared, context.dirs.cache, context.platform, job.prefs);
        const InstalledApps records = shared.installed.copy();
        // Looked up anew from the computer, not derived from the outcome, since a failed or
        // cancelled job may have changed files as well. The lookup runs outside the installs lock.
        std::optional<DetectedInstall> refreshed = installed_copy_for(*job.entry, records, context.services);
        // The copy and the finish count change under one lock, so a reader never sees the new copy
        // with the old count.
        shared.installs.with([&](InstalledCopies& installs) {
            if (refreshed)
                installs.copies.insert_or_assign(id, *refreshed);
            else
                installs.copies.erase(id);
            ++installs.job_finishes[id];
        });
        push_event(shared, events::InstallRecord{id, std::move(refreshed)});
    } catch (...) {
        report_fault(job, "the finish");
    }
    // Comes before the outcome event, so whoever reacts to that event by starting another job
    // doesn't meet this one still registered.
    unregister_job(shared, id, job.control);
    // Despite its name this event carries every outcome, success included.
    push_event(shared, events::JobFailed{std::move(outcome), id});
    // Depends on the mode and the app, not on the outcome, so it also follows a failed install. It
    // has its own try block because the outcome has already been sent.
    if (job.mode != AppJobMode::Uninstall && id == kPianoAppId && context.services.run_bank_job) {
        try {
            context.services.run_bank_job(context.shared, context.agents);
        } catch (...) {
            report_fault(job, "the sound-bank step");
        }
    }
}

}  // namespace

void start_app_job(const std::shared_ptr<const AppJobEnvironment>& environment, std::string_view app_id,
                   AppJobMode mode) {
    const CatalogueEntry* entry = catalogue_entry_for(app_id);
    // An unknown identifier ends quietly, with no event.
    if (entry == nullptr)
        return;
    BackendShared& shared = *environment->context.shared;
    const std::string id(entry->id);
    // Installing is open to the piano app alone, while uninstalling passes for any catalogue
    // entry.
    if (mode != AppJobMode::Uninstall && id != kPianoAppId) {
        push_event(shared,
                   events::JobFailed{JobOutcome::failure(std::string(entry->name) + " isn't available yet"), id});
        return;
    }
    platform::log(platform::LogLevel::Info, kBackendLogTarget,
                  std::string(entry->name) + ": starting " +
                      (mode == AppJobMode::Uninstall ? "uninstall" : "install/update") + " job");
    auto [admission, control] = admit_job(shared, id);
    // These two refusals send nothing; only the restart case below gives the user a sentence.
    if (admission == JobAdmission::Busy || admission == JobAdmission::Quitting)
        return;
    if (admission == JobAdmission::Restarting) {
        push_event(shared, events::JobFailed{JobOutcome::failure(std::string(kRestartingForUpdate)), id});
        return;
    }
    // Preferences are copied now, so later changes to them don't reach a running job.
    AppJob job{environment, entry, mode, shared.prefs.copy(), control};
    const auto started = spawn_worker(shared, "the " + id + " job", [job]() mutable { app_job_worker(std::move(job)); });
    // No worker means finish will never run, so the admission is undone and the outcome sent here.
    if (!started) {
        unregister_job(shared, id, control);
        push_event(shared, events::JobFailed{JobOutcome::failure(started.error()), id});
    }
}

void app_job_worker(AppJob job) {
    JobOutcome outcome;
    try {
        outcome = run_branch(job);
    } catch (...) {
        report_fault(job, "the work");
        outcome = failure(std::string(kJobStoppedByFault));
    }
    // Reached after a normal return and after a caught exception alike, so both end through the
    // same steps.
    finish(job, std::move(outcome));
}

}  // namespace marovela
