// The saved feed at start-up and the local scan.
#include "native/backend/local_scan.hpp"

#include "native/backend/download_targets.hpp"
#include "native/model/feed_source.hpp"
#include "native/net/download_files.hpp"
#include "native/net/log_targets.hpp"
#include "platform/log.hpp"

#include <system_error>

namespace marovela {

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
            shared.releases.with([&](auto& releases) { releases.insert_or_assign(id, *release); });
            state = ReleaseState{ReleaseState::Kind::Release, std::move(release), {}};
        }
        push_event(shared, events::AppRelease{std::move(state), id, ReleaseSource::ReleaseFeed});
    }
    push_event(shared, events::FeedLoaded{feed.notices, feed.alerts});
}

void spawn_local_scan(const BackendContext& context) {
    BackendShared& shared = *context.shared;
    if (shared.local_scan_running.exchange(1) == 1)
        return;
    LocalScanJob job{context, shared.prefs.copy()};
    std::expected<void, std::string> started =
        spawn_worker("the local scan", [job = std::move(job)]() mutable { local_scan_worker(std::move(job)); });
    if (!started) {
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

        prune_downloads(context.dirs.cache / "downloads", kPartialDownloadAge, kOtherDownloadAge);
        // Noted before the records are read: a job that finishes after this point
        // has fresher news than this scan.
        const auto finishes_at_start =
            shared.installs.with([](const InstalledCopies& installs) { return installs.job_finishes; });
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
                if (finished_now != finished_then)
                    return false;
                if (copy)
                    installs.copies.insert_or_assign(id, *copy);
                else
                    installs.copies.erase(id);
                return true;
            });
            if (written)
                push_event(shared, events::InstallRecord{id, std::move(copy)});
        }
        for (const CatalogueEntry* entry : apps)
            publish_download_state(*entry, shared, context.dirs.cache, context.platform, job.prefs);
    }
    if (context.services.run_bank_job)
        context.services.run_bank_job(context.shared, context.agents);
}

}  // namespace marovela
