// App jobs: install, update, reinstall or remove one app on a worker thread of its
// own. start_app_job admits at most one job per app and none while the launcher
// restarts for its update; the worker gathers the app's state, runs the install
// or uninstall dispatcher, stores the record, and ends every job, whatever its
// outcome and however it ends, with the same finish sequence: the download state,
// the refreshed installed copy (InstallRecord), the job's removal and one
// JobFailed carrying the outcome; after an install or update of the piano app it
// then runs the sound-bank job.
#pragma once

#include "native/backend/backend_context.hpp"
#include "native/backend/install_engines.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace marovela {

enum class AppJobMode : std::uint8_t { Install = 0, InstallReplacing = 1, Uninstall = 2 };

inline constexpr std::string_view kRestartingForUpdate =
    "Marovela Launcher is restarting to finish its update. Try again once it's back.";
inline constexpr std::string_view kNoSecureConnectionsForJob = "secure connections aren't available on this system";
inline constexpr std::string_view kNoReleaseYet = "the latest release hasn't been found yet. Check for updates first.";
inline constexpr std::string_view kPausedByItself =
    "The download paused because the connection keeps dropping. Press Resume to continue where it stopped.";
inline constexpr std::string_view kRecordNotSaved = "couldn't save the install record: ";
inline constexpr std::string_view kJobStoppedByFault =
    "The job stopped because of an internal error. Try again; if it keeps happening, restart Marovela Launcher.";

// What every app job of the backend shares; fixed when the backend is built.
struct AppJobEnvironment {
    BackendContext context;
    InstallEngines engines;
};

// One job, owned by its thread.
struct AppJob {
    std::shared_ptr<const AppJobEnvironment> environment;
    const CatalogueEntry* entry = nullptr;
    AppJobMode mode = AppJobMode::Install;
    BackendPrefs prefs;  // copied when the job started
    std::shared_ptr<JobControl> control;
};

// The UI thread's call for Install, InstallReplacing and Uninstall. An id the
// catalogue doesn't know is ignored, an install of an app other than the piano
// app is refused, a second job for a busy app is ignored, and no job starts while
// the launcher restarts. A thread that can't start ends the job at once with its
// sentence.
void start_app_job(const std::shared_ptr<const AppJobEnvironment>& environment, std::string_view app_id,
                   AppJobMode mode);

// The thread body; whatever the branch throws is reported as an internal error
// and still ends in the finish sequence.
void app_job_worker(AppJob job);

}  // namespace marovela
