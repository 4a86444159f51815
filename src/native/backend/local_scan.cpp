// The saved feed at start-up and the local scan.
#include "native/backend/local_scan.hpp"

#include "native/backend/download_targets.hpp"
#include "native/install/install_work_folder.hpp"
#include "native/model/feed_source.hpp"
#include "native/net/download_files.hpp"
#include "native/net/log_targets.hpp"
#include "platform/detached_start.hpp"
#include "platform/file_entries.hpp"
#include "platform/log.hpp"
#include "platform/path_text.hpp"

#include <algorithm>
#include <system_error>

namespace marovela {

// Turns the feed saved in the cache into release events, and compares the launcher's records with
// the disk to report installed copies. A scan goes from spawn_local_scan to local_scan_worker on
// its own thread; at start-up it first corrects records and removes leftover work folders, and
// only then reads the records, looks up each app's copy and reports downloads. It shares the
// stores in BackendShared with running jobs and reaches them through separate with() calls, so a
// value read in one call may be stale by the next. The per-app count of finished jobs shows
// whether a job came in between.
void publish_cached_feed(const BackendContext& context) {
    BackendShared& shared = *context.shared;
    const bool include_prereleases = shared.prefs.with([](const BackendPrefs& prefs) { return prefs.prereleases; });
    std::optional<Feed> saved = load_cached_feed(context.dirs.cache);
    if (!saved)
        return;
    const Feed feed = with_mirror_base(std::move(*saved), context.feed_address);
    for (const CatalogueEntry* entry : listed_apps()) {
        const std::string id(entry->id);
        std::optional<Release> release = convert_release(feed, *entry, include_prereleases);
        ReleaseState state{ReleaseState::Kind::NoRelease, std::nullopt, {}};
        if (release) {
            // Stored before the event is pushed, so a receiver of AppRelease finds the release
            // already in place. The store gets a copy because the next line moves the release into
            // the event.
            shared.releases.with([&](auto& releases) { releases.insert_or_assign(id, *release); });
            state = ReleaseState{ReleaseState::Kind::Release, std::move(release), {}};
        }
        push_event(shared, events::AppRelease{std::move(state), id, ReleaseSource::ReleaseFeed});
    }
    push_event(shared, events::FeedLoaded{feed.notices, feed.alerts});
}

namespace {

std::uint64_t finished_jobs(BackendShared& shared, const std::string& id) {
    return shared.installs.with([&](const InstalledCopies& installs) {
        const auto found = installs.job_finishes.find(id);
        return found == installs.job_finishes.end() ? std::uint64_t{0} : found->second;
    });
}

bool job_running(BackendShared& shared, const std::string& id) {
    return shared.jobs.with([&](const JobMap& jobs) { return jobs.contains(id); });
}

// Every file the record lists exists.
bool recorded_files_exist(const Record& record) {
    std::error_code error;
    // An empty file list passes, since all_of is true for no elements. A lookup error makes
    // is_regular_file return false, so a file that can't be examined counts as missing.
    return std::ranges::all_of(record.files,
                               [&](const std::filesystem::path& file) { return std::filesystem::is_regular_file(file, error); });
}

// Brings the app's portable record into line with the version its program
// carries; true when the record then matches the disk.
bool reconcile_record(BackendShared& shared, const DataDirs& dirs, const std::string& id,
                      const ExeVersionReader& read_version) {
    // Taken before the record is read, so that a job finishing in between shows up as a changed
    // count further down. A count taken after the read would miss it.
    const std::uint64_t finishes = finished_jobs(shared, id);
    if (job_running(shared, id))
        return false;
    const std::optional<Record> record = shared.installed.with([&](const InstalledApps& apps) {
        const auto found = apps.find(id);
        return found == apps.end() ? std::nullopt : std::optional(found->second);
    });
    if (!record || record->kind != PackageKind::PortableZip)
        return false;
    const std::optional<Version> on_disk = read_version(record->path);
    if (!on_disk)
        return false;
    // When the versions agree nothing is written and the answer rests on the files alone. One
    // missing file gives false, which keeps the app's work folders that hold a backup.
    if (parse_version_lenient(record->version) == on_disk)
        return recorded_files_exist(*record);
    // A job that ran since the record was read may be the one that placed the program.
    if (job_running(shared, id) || finished_jobs(shared, id) != finishes)
        return false;
    Record truthful = *record;
    // Only the version text changes; path, kind and files stay as recorded. If the record says
    // 1.4.0 and the program carries 1.5.0, the corrected record says 1.5.0.
    truthful.version = to_string(*on_disk);
    // The comparison and the write happen in one with() call, so no other user of the store can
    // slip in between. A record that was removed or replaced since it was copied wins, and the
    // correction is dropped.
    const std::expected<void, std::string> stored = shared.installed.with([&](InstalledApps& apps) {
        const auto found = apps.find(id);
        if (found == apps.end() || found->second != *record)
            return std::expected<void, std::string>(std::unexpected("the record changed meanwhile"));
        return record_install(apps, id, dirs, truthful);
    });
    if (!stored) {
        platform::log(platform::LogLevel::Warn, kBackendLogTarget, "couldn't correct the record of " + id + ": " + stored.error());
        return false;
    }
    platform::log(platform::LogLevel::Info, kBackendLogTarget,
                  "the record of " + id + " said " + record->version + ", its program is " + truthful.version);
    return recorded_files_exist(truthful);
}

bool holds_backup(const std::filesystem::path& work) {
    std::error_code error;
    const std::filesystem::path backup = work / "backup";
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(backup, error)))
        return false;
    // A backup folder that can't be read counts as holding something: is_empty gives false on an
    // error, and the error itself also makes the result true. Its files are then kept unless the
    // record is known to be true.
    return !std::filesystem::is_empty(backup, error) || error;
}

void remove_leftover_work_folders(const std::filesystem::path& cache, const std::string& id, bool record_true) {
    const std::filesystem::path staging = cache / "staging";
    std::error_code error;
    std::vector<std::filesystem::path> leftovers;
    // A missing staging folder sets the error in the constructor, so the body doesn't run. Matches
    // are only collected here and removed after the walk, because it is unspecified whether a
    // directory iterator still sees entries that change while it runs.
    for (std::filesystem::directory_iterator it(staging, error), end; !error && it != end; it.increment(error)) {
        const std::optional<std::string> name = platform::path_to_utf8(it->path().filename());
        std::error_code status_error;
        // symlink_status doesn't follow links, so a link with a matching name is not a directory
        // here and is left alone.
        if (name && is_leftover_work_folder(*name, id, platform::current_process_id()) &&
            std::filesystem::is_directory(it->symlink_status(status_error)))
            leftovers.push_back(it->path());
    }
    for (const std::filesystem::path& work : leftovers) {
        // A backup may be the only copy of the previous version (recovery files).
        if (holds_backup(work) && !record_true)
            continue;
        if (auto removed = platform::remove_tree(work); !removed)
            platform::log(platform::LogLevel::Warn, kBackendLogTarget, "couldn't remove a leftover work folder: " + removed.error());
    }
}

}  // namespace

void tidy_interrupted_installs(const BackendContext& context) {
    for (const CatalogueEntry* entry : listed_apps()) {
        const std::string id(entry->id);
        // Correcting the record comes first because its answer decides what may be deleted.
        // Without a version reader no record can be confirmed, so record_true is false and folders
        // with a backup stay.
        const bool record_true = context.services.read_exe_version &&
                                 reconcile_record(*context.shared, context.dirs, id, context.services.read_exe_version);
        remove_leftover_work_folders(context.dirs.cache, id, record_true);
    }
}

void spawn_local_scan(const BackendContext& context, bool at_start) {
    BackendShared& shared = *context.shared;
    // The exchange tests and claims the flag in one step, so of two simultaneous calls just one
    // sees 0 and starts a scan. The other request is dropped, not queued.
    if (shared.local_scan_running.exchange(1) == 1)
        return;
    LocalScanJob job{context, shared.prefs.copy(), at_start};
    std::expected<void, std::string> started =
        spawn_worker(shared, "the local scan", [job = std::move(job)]() mutable { local_scan_worker(std::move(job)); });
    if (!started) {
        // No worker exists to clear the flag in this case. Left at 1, it would make every later
        // call return at once.
        shared.local_scan_running.store(0);
        platform::log(platform::LogLevel::Warn, kBackendLogTarget, "couldn't scan for installed apps: " + started.error());
    }
}

std::optional<DetectedInstall> installed_copy_for(const CatalogueEntry& entry, const InstalledApps& records,
                                                  const BackendServices& services) {
    const auto record = records.find(std::string(entry.id));
    if (record != records.end()) {
        // Any file-system object counts, a dangling link included: only a path that
        // can't be looked up at all means the copy has gone.
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(record->second.path, error);
        if (!error && std::filesystem::exists(status))
            return detected_install_from_record(record->second);
    }
    // Reached both when the app has no record and when the recorded path has gone, so a copy
    // installed by other means can still be found.
    if (services.find_system_install)
        return services.find_system_install(entry);
    return std::nullopt;
}

void local_scan_worker(LocalScanJob job) {
    const BackendContext& context = job.context;
    BackendShared& shared = *context.shared;
    {
        // Clears the flag also when the first part ends abnormally, so that Refresh works again.
        struct ClearOnExit {
            BackendShared& shared;
            ~ClearOnExit() { shared.local_scan_running.store(0); }
        } clear{shared};

        // Done before the download states are published at the end, so that they describe the
        // files that are left.
        prune_downloads(context.dirs.cache / "downloads", kPartialDownloadAge, kOtherDownloadAge);
        if (job.at_start)
            tidy_interrupted_installs(context);
        // Noted before the records are read: a job that finishes after this point
        // has fresher news than this scan.
        const auto finishes_at_start =
            shared.installs.with([](const InstalledCopies& installs) { return installs.job_finishes; });
        // A copy, so the lookups below can touch the disk without holding the store's lock. Taken
        // after the tidying, it already contains the corrected versions.
        const InstalledApps records = shared.installed.copy();
        const std::vector<const CatalogueEntry*> apps = listed_apps();
        for (const CatalogueEntry* entry : apps) {
            const std::string id(entry->id);
            std::optional<DetectedInstall> copy = installed_copy_for(*entry, records, context.services);
            const bool written = shared.installs.with([&](InstalledCopies& installs) {
                const auto now = installs.job_finishes.find(id);
                const auto then = finishes_at_start.find(id);
                const std::uint64_t finished_now = now == installs.job_finishes.end() ? 0 : now->second;
                const std::uint64_t finished_then = then == finishes_at_start.end() ? 0 : then->second;
                // If the count was 2 at the start and is 3 now, a job of this app ended during the
                // scan, so this older result is neither stored nor sent. The check shares one
                // with() call with the write, which leaves no gap for another finish.
                if (finished_now != finished_then)
                    return false;
                if (copy)
                    installs.copies.insert_or_assign(id, *copy);
                else
                    installs.copies.erase(id);
                return true;
            });
            // An empty copy is sent too: it tells the receiver that the app is no longer found.
            if (written)
                push_event(shared, events::InstallRecord{id, std::move(copy)});
        }
        for (const CatalogueEntry* entry : apps)
            publish_download_state(*entry, shared, context.dirs.cache, context.platform, job.prefs);
    }
    // Outside the block above, so the flag is already clear and a Refresh can start another scan
    // while this job is still working.
    if (context.services.run_bank_job)
        context.services.run_bank_job(context.shared, context.agents);
}

}  // namespace marovela
