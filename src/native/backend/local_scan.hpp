// What the backend tells the UI before its first network check: publish_cached_feed
// sends the saved feed's releases and notices, and the local scan cleans the
// downloads folder, finds each listed app's installed copy, reports kept downloads
// and then runs the piano app's sound-bank job. The start-up calls
// publish_cached_feed first, so that the scan's download state sees the saved
// release; the Refresh command starts the scan again.
#pragma once

#include "native/backend/backend_context.hpp"

#include <chrono>

namespace marovela {

// The downloads folder's age limits: partial files, then every other file.
inline constexpr std::chrono::seconds kPartialDownloadAge{2'592'000};
inline constexpr std::chrono::seconds kOtherDownloadAge{604'800};

// One scan, owned by its thread.
struct LocalScanJob {
    BackendContext context;
    BackendPrefs prefs;  // copied when the scan was started
    bool at_start = false;  // the start-up scan also tidies what a stopped launcher left
};

// What a launcher stopped in the middle of a portable install may have left: for
// each listed app whose portable record names a program that carries another
// version than recorded, the record (and installed.json) takes the program's
// version, unless a job of the app runs or ran meanwhile; then the app's work
// folders that another process left in "staging" are removed when they hold no
// backup, or when the app's record now matches its program and every recorded
// file exists. Run by the start-up scan before it reads the records.
void tidy_interrupted_installs(const BackendContext& context);

// Sends AppRelease for each listed app from "feed.json" (storing each Release),
// then FeedLoaded; sends nothing when there is no readable saved feed. Runs on the
// caller's thread at start-up.
void publish_cached_feed(const BackendContext& context);

// Starts a scan on a thread of its own unless the first part of one is running.
// Returns at once.
void spawn_local_scan(const BackendContext& context, bool at_start = false);

// The body of one scan; clears local_scan_running before the sound-bank job.
void local_scan_worker(LocalScanJob job);

// The app's installed copy: the launcher's record under the app's exact id when
// its recorded path still exists (as any kind of file-system object), else what
// the system search finds, else none.
std::optional<DetectedInstall> installed_copy_for(const CatalogueEntry& entry, const InstalledApps& records,
                                                  const BackendServices& services);

}  // namespace marovela
