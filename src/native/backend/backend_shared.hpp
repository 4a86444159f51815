// The state that the backend and all of its worker threads share through one
// shared reference, and the way workers talk back to the UI: push_event appends
// to the event queue and then wakes the window; the UI thread takes the whole
// queue each pass.
//
// Each part has a lock of its own (Guarded) or is an atomic byte; no code holds
// two of these locks at once (debug builds stop a thread that tries), and none is
// held across a sleep, a request, a file operation, a child process or a
// push_event. The one exception is the installed-apps store: a writer keeps its
// lock until the new installed.json is saved, so that two jobs that record at
// the same time never lose each other's record. The waker is called with no lock held.
#pragma once

#include "native/backend/backend_events.hpp"
#include "native/backend/backend_prefs.hpp"
#include "native/core/guarded.hpp"
#include "native/install/install_origin.hpp"
#include "native/core/job_control.hpp"
#include "native/core/placing_gate.hpp"
#include "native/core/task_runner.hpp"
#include "native/model/feed_throttle.hpp"
#include "native/model/installed.hpp"
#include "native/model/package_kind.hpp"
#include "native/model/release.hpp"
#include "native/selfupdate/launcher_install_kind.hpp"
#include "native/settings/settings.hpp"

#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marovela {

// Asks the window to repaint so that the UI's next pass takes the queue. Thread-safe.
using UiWaker = std::function<void()>;

// The account part: what the sign-in page shows.
struct AccountState {
    std::optional<std::string> signed_in;
    std::optional<std::string> pending;
    std::optional<std::string> error;
    bool busy = false;
    bool account_unknown = false;
    // Counts sign-outs. A sign-in worker remembers the count it started under and
    // keeps nothing when a sign-out came in between.
    std::uint64_t sign_outs = 0;
};

// The installed-state table: each app's installed copy as last found, and how many
// app jobs have finished per app. A local scan notes the counts before it looks at
// the disk and writes an app's copy only when no job of that app finished
// meanwhile, so a slow scan never replaces a job's fresher result; the count and
// the copy change in one critical section.
struct InstalledCopies {
    std::map<std::string, DetectedInstall, std::less<>> copies;
    std::map<std::string, std::uint64_t, std::less<>> job_finishes;
};

// App id to the control byte of the job that runs for it.
using JobMap = std::map<std::string, std::shared_ptr<JobControl>, std::less<>>;

struct BackendShared {
    // Every part empty, as in tests.
    explicit BackendShared(UiWaker wake) : waker(std::move(wake)) {}
    // The start of a run: the records read from installed.json, the feed back-off
    // read from feed-throttle.json and the saved account's address (kept only when
    // the credential store also holds its token); every other part starts empty.
    BackendShared(UiWaker wake, InstalledApps installed_apps, FeedThrottle throttle,
                  std::optional<std::string> signed_in)
        : waker(std::move(wake)), installed(std::move(installed_apps)), feed_throttle(std::move(throttle)),
          account(AccountState{.signed_in = std::move(signed_in)}) {}

    const UiWaker waker;
    Guarded<std::vector<BackendEvent>> events;
    Guarded<std::map<std::string, Release>> releases;
    Guarded<InstalledCopies> installs;
    Guarded<JobMap> jobs;
    InstalledStore installed;
    Guarded<BackendPrefs> prefs;
    Guarded<std::optional<std::int64_t>> last_feed_check;
    Guarded<std::optional<Release>> launcher_release;
    // Not yet computed (outer none), or computed with a kind or with none.
    Guarded<std::optional<std::optional<LauncherInstallKind>>> launcher_install_kind;
    Guarded<std::set<std::string>> answered_apps;
    Guarded<FeedThrottle> feed_throttle;
    Guarded<AccountState> account;
    Guarded<std::set<std::string>> picture_requests;
    std::atomic<std::uint8_t> restarting_for_update{0};
    std::atomic<std::uint8_t> feed_check_running{0};
    std::atomic<std::uint8_t> local_scan_running{0};
    std::atomic<std::uint8_t> all_apps_answered{0};
    // Passed by the app jobs before they place files; closed when the program quits.
    PlacingGate placing;
    // Owns every worker thread of the backend; closed and joined when the program quits.
    TaskRunner workers;
};

// Appends the event and then calls the waker once. Any thread; never fails.
void push_event(BackendShared& shared, BackendEvent event);

// Everything queued, oldest first; the queue is left empty. The UI thread's call.
std::vector<BackendEvent> take_events(BackendShared& shared);

// Pushes Picture with copies of the id and the name.
void send_picture_result(BackendShared& shared, std::string_view app_id, std::string_view name,
                         std::variant<std::vector<std::uint8_t>, std::string> result);

// Lets a later request fetch the app's pictures again.
void forget_picture_request(BackendShared& shared, std::string_view app_id);

// Registers a new job under `app_id` with a control byte holding Run and returns
// that byte, or returns nothing when a job already runs for the id (at most one
// job runs per id, and a second request is ignored) or the program is quitting.
// Any thread.
std::shared_ptr<JobControl> register_job(BackendShared& shared, std::string_view app_id);

enum class JobAdmission { Admitted, Busy, Restarting, Quitting };

// register_job that also refuses while the launcher restarts for its update; the
// test of both and the insertion are one critical section, so no job can slip in
// after the self-update's gate has let the restart go. Once the program quits
// (wind_down) no job is admitted and none is told.
std::pair<JobAdmission, std::shared_ptr<JobControl>> admit_job(BackendShared& shared, std::string_view app_id);

// The app's installed copy as last found, or none.
std::optional<DetectedInstall> installed_record_for(BackendShared& shared, std::string_view app_id);

// Removes the job's entry as the job ends; an entry that holds another job's byte
// stays. Any thread.
void unregister_job(BackendShared& shared, std::string_view app_id, const std::shared_ptr<JobControl>& control);

// The quit: closes the placing gate, so that no job starts to place files any
// more, and asks the jobs to stop: the ones placing files are cancelled (they
// finish or roll back what they began, a Windows Installer wait gives up) and
// every other one is paused, so that a download keeps its partial file for the
// next start and a cancel the user asked for stays a cancel. The workers refuse
// new work and those that can end early (a feed check, a picture fetch) are
// cancelled. Then waits at most `limit` in all, first until no job places files,
// then until every worker has ended; true when no job places files at the end.
// A worker still running then is named in a warning and ends on its own: it
// holds everything it uses (see TaskRunner). Any thread.
bool wind_down(BackendShared& shared, std::chrono::milliseconds limit);

// Starts `body` as one of the backend's workers, with the stop byte that the quit
// cancels; whatever it throws is caught and reported as an internal error naming
// `what`, never ending the process. Fails with "couldn't start a worker thread
// ({})" when the system refuses a thread and with "the program is quitting" after
// wind_down; `body` has then not run, and the caller undoes what it registered
// for it. Any thread.
std::expected<void, std::string> spawn_worker(BackendShared& shared, std::string what, TaskRunner::Body body);

// The same for a worker that reads no stop byte: a job that the quit pauses
// through its own control byte, or a short request that ends by its time-out.
std::expected<void, std::string> spawn_worker(BackendShared& shared, std::string what, std::function<void()> body);

}  // namespace marovela
