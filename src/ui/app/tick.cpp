// One pass of the UI's logic, in a fixed order: language, preferences, the first
// check, the clock, focus and refresh, the automatic check, events, notifications
// and automatic updates, quit, and the next pass.
#include "ui/app/tick.hpp"

#include "ui/app/app_actions.hpp"
#include "ui/app/app_entry.hpp"
#include "ui/app/toasts.hpp"
#include "ui/i18n/lookup.hpp"

#include <string>
#include <utility>
#include <vector>

namespace marovela::ui {
namespace {

using i18n::t;

// At least `period` seconds since `then`; a `then` in the future (the clock was set
// back) counts as due too, so that nothing waits for the clock to catch up.
bool is_due(std::int64_t now, std::int64_t then, std::int64_t period) {
    // The test against now comes first, so the subtraction runs only for a past or equal time.
    // With now 1000 and period 300, a then of 700 is due (300 >= 300), 701 is not, and 1001 is due
    // at once.
    return then > now || now - then >= period;
}

// Versions are the same offer only when all five parts are equal.
bool same_version(const Release& a, const Release& b) { return a.version == b.version; }

// Folds the backend's events into UiApp, one overload per event type. It holds references to the
// app and the pass, so it must not outlive the tick that made it.
class EventApplier {
public:
    EventApplier(UiApp& app, PassContext& pass) : m_app(app), m_pass(pass) {}

    // True once an event that may affect updates, installs, pictures or the account has been
    // handled. Progress, download flags, feed texts and dialogs leave it alone, so they start
    // neither notifications nor automatic updates.
    bool changed() const { return m_changed; }

    void operator()(events::AppRelease& event) {
        m_changed = true;
        AppEntry* entry = m_app.find_app(event.app_id);
        // An id that is not in the list is dropped here, as in the other handlers, because apps
        // holds only the listed catalogue rows.
        if (!entry)
            return;
        // A failed check never hides a release that is known.
        if (entry->release.kind == UiReleaseState::Kind::Release && event.state.kind == ReleaseState::Kind::CheckFailed)
            return;
        // A failure gets this far only over Pending, NoRelease or an earlier failure. The source
        // changes together with the state, so a kept release also keeps the source it came from.
        entry->release = UiReleaseState::from(event.state);
        entry->source = event.source;
    }

    void operator()(events::LauncherRelease& event) {
        // Read again with every report, because can_self_update decides below whether the user is
        // asked.
        m_app.capabilities = m_app.backend->capabilities();
        // Must be worked out before the next line overwrites the stored release. A repeat of the
        // same version then refreshes the data without reopening a dialog the user has closed.
        const bool is_new = !m_app.launcher_release || !same_version(*m_app.launcher_release, event.release);
        m_app.launcher_release = event.release;
        if (!is_new)
            return;
        m_changed = true;
        const bool updates_itself = m_app.settings.auto_update_v2 && m_app.capabilities.can_self_update;
        // The offer never replaces an open dialog and stays away while a launcher job runs. It is
        // not queued for later, but launcher_release still holds the release.
        if (!updates_itself && !m_app.dialog && !m_app.launcher_job)
            m_app.dialog = dialogs::LauncherUpdate{std::move(event.release)};
    }

    // Only raises the flag. The tick acts on it after the queue is drained, so events behind this
    // one are still applied.
    void operator()(events::QuitForSelfUpdate&) { m_app.quit_requested = true; }

    void operator()(events::FeedLoaded& event) {
        m_app.notices = std::move(event.notices);
        m_app.alerts = std::move(event.alerts);
    }

    void operator()(events::InstallRecord& event) {
        m_changed = true;
        if (AppEntry* entry = m_app.find_app(event.app_id)) {
            entry->installed = std::move(event.install);
            // Tells an app whose install state has been reported from one still waiting for its
            // first record; installed alone cannot show that.
            entry->local_known = true;
        }
    }

    void operator()(events::Progress& event) {
        // The launcher is not a row of the app list, so its job lives in a field of its own and is
        // handled before any lookup.
        if (event.app_id == kLauncherId) {
            m_app.launcher_job = event.progress;
            // Once the job reports progress the offer has been taken up, so its dialog closes; a
            // dialog of another kind stays open.
            if (m_app.dialog && std::holds_alternative<dialogs::LauncherUpdate>(*m_app.dialog))
                m_app.dialog.reset();
            return;
        }
        if (AppEntry* entry = m_app.find_app(event.app_id))
            entry->job = event.progress;
    }

    void operator()(events::KeptDownload& event) {
        if (AppEntry* entry = m_app.find_app(event.app_id))
            entry->kept_download = event.partial;
    }

    void operator()(events::DownloadFlag& event) {
        if (AppEntry* entry = m_app.find_app(event.app_id))
            entry->download_ready = event.complete;
    }

    void operator()(events::ConfirmReplace& event) {
        // Takes the place of whatever dialog is open, unlike the launcher's offer, which waits for
        // a free screen.
        m_app.dialog = dialogs::Replace{std::move(event.app_id), std::move(event.path)};
    }

    // Handles the end of a job whatever the outcome, success and pause included. The job is
    // cleared first in every case, then the outcome picks the toast.
    void operator()(events::JobFailed& event) {
        m_changed = true;
        const bool launcher = event.app_id == kLauncherId;
        std::optional<JobProgress> phase;
        bool download_ready = false;
        if (launcher) {
            m_app.launcher_job.reset();
        } else if (AppEntry* entry = m_app.find_app(event.app_id)) {
            // Clears the job but keeps its last phase, which the cancel text below still needs.
            // For an unknown app or the launcher, phase stays empty.
            phase = std::exchange(entry->job, std::nullopt);
            download_ready = entry->download_ready;
        }
        JobOutcome& outcome = event.outcome;
        switch (outcome.kind) {
        case JobOutcome::Kind::Succeeded:
            push_toast(m_app, m_pass.ui_time, std::move(outcome.message), /*error=*/false);
            return;
        case JobOutcome::Kind::Paused: return;
        case JobOutcome::Kind::Cancelled: {
            // A cancelled job does not say what it was, so the phase it stopped in decides:
            // Removing gives "Uninstall cancelled", while any other phase, or none, gives
            // "Download cancelled". The launcher's own text goes before both.
            const bool removing = phase && (phase->phase == JobProgress::Phase::WaitingForOtherApp ||
                                            phase->phase == JobProgress::Phase::Removing);
            push_info_toast(m_app, m_pass.ui_time,
                            source_text(launcher ? "Update cancelled"
                                     : removing ? "Uninstall cancelled"
                                                : "Download cancelled"));
            return;
        }
        case JobOutcome::Kind::InstallCancelled:
            push_info_toast(m_app, m_pass.ui_time,
                            source_text(download_ready ? "Install cancelled. The download is kept for the next try."
                                                       : "Install cancelled"));
            return;
        case JobOutcome::Kind::Failed: break;
        }
        // While the Replace dialog for this same app is open, the failure adds no toast over the
        // question. A Replace dialog for another app does not silence it.
        if (m_app.dialog) {
            if (const auto* replace = std::get_if<dialogs::Replace>(&*m_app.dialog); replace && replace->app_id == event.app_id)
                return;
        }
        push_toast(m_app, m_pass.ui_time, std::move(outcome.message), /*error=*/true);
    }

    void operator()(events::Picture& event) {
        m_changed = true;
        PictureState state;
        if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&event.result))
            state = pictures::Loaded{std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes))};
        else
            state = pictures::Failed{std::get<std::string>(std::move(event.result))};
        // Overwrites the entry for this app and picture name, so a Loading or Failed state gives
        // way to the newest result.
        m_app.pictures.insert_or_assign({std::move(event.app_id), std::move(event.name)}, std::move(state));
    }

    void operator()(events::Account& event) {
        m_changed = true;
        // Compared with the old account before it is replaced below. A typed code belongs to one
        // pending sign-in, so it is dropped when that changes or ends in success; a repeated
        // snapshot leaves the user's typing alone.
        if (event.snapshot.signed_in || event.snapshot.pending != m_app.account.pending) {
            m_app.code_text.clear();
            m_app.use_other_address = false;
        }
        m_app.account = std::move(event.snapshot);
    }

    void operator()(events::FeedCheckStarted&) { m_app.check_running = true; }

    void operator()(events::FeedCheckFinished& event) {
        m_changed = true;
        // Pairs with FeedCheckStarted: while the flag is set, the tick submits no automatic check.
        m_app.check_running = false;
        m_app.settings.last_check = event.checked_at;
        // Stored as a plain number so that kNoCheckFinished (255) can stand for no finished check
        // yet.
        m_app.feed_check_outcome = static_cast<std::uint8_t>(event.outcome);
        m_app.rate_limit_reset = event.rate_limit_reset;
    }

private:
    UiApp& m_app;
    PassContext& m_pass;
    bool m_changed = false;
};

// Owns the id and version because both are moved into the settings at the end; the name only views
// the text of the catalogue row.
struct UpdateNotice {
    std::string app_id;
    std::string_view name;
    std::string version;
};

// Announces each (app, version) at most once: the versions are stored as announced
// even while notifications are off, so switching them on later announces nothing old.
void notify_updates(UiApp& app, HostServices& host) {
    std::vector<UpdateNotice> candidates;
    for (const AppEntry& entry : app.apps) {
        const Release* release = entry.release.as_release();
        if (!release || !app_in_state(app, entry, Filter::Updates))
            continue;
        std::string version = release_version_text(*release);
        const auto announced = app.settings.notified.find(std::string(entry.id()));
        // Compares the version texts. With 1.4 stored and 1.5 on offer the app is a candidate;
        // after this call 1.5 is stored, so the next call skips it.
        if (announced != app.settings.notified.end() && announced->second == version)
            continue;
        candidates.push_back({std::string(entry.id()), entry.catalogue->name, std::move(version)});
    }
    if (candidates.empty())
        return;
    if (app.settings.notify) {
        std::string title;
        std::string body;
        // A single update is named in the title; several share one notification whose body lists
        // them, as in "A 1.2, B 3.0".
        if (candidates.size() == 1) {
            title = i18n::fill_placeholders(t("{name} {v} is available"),
                                            {{"name", candidates[0].name}, {"v", candidates[0].version}});
            body = std::string(t("Open Marovela Launcher to update."));
        } else {
            title = i18n::fill_placeholders(t("{count} updates are available"),
                                            {{"count", std::to_string(candidates.size())}});
            for (const UpdateNotice& candidate : candidates) {
                if (!body.empty())
                    body += ", ";
                body += std::string(candidate.name) + " " + candidate.version;
            }
        }
        host.notify(title, body);
    }
    // Comes last because it moves the ids and versions out of the candidates, which the texts
    // above still read.
    for (UpdateNotice& candidate : candidates)
        app.settings.notified[std::move(candidate.app_id)] = std::move(candidate.version);
}

}  // namespace

void tick(UiApp& app, PassContext& pass, HostServices& host) {
    // Set before anything else, so that notification texts made later in this pass use the
    // language chosen now.
    i18n::set_current_language(i18n::effective_language(app.settings.language));
    sync_backend_prefs(app);

    // Happens once per process and does not look at check_every, so a first check is submitted
    // even when automatic checks are set to Never.
    if (!app.first_pass_done) {
        app.first_pass_done = true;
        app.backend->submit(commands::CheckFeed{/*asked_by_user=*/false});
    }

    const std::int64_t now = app.backend->now_secs();
    // Zero means no refresh yet. Starting the period here keeps the first pass from counting as
    // long overdue.
    if (app.last_refresh == 0)
        app.last_refresh = now;

    // Unknown focus counts as focused.
    const bool focused = pass.focused.value_or(true);
    // True only on the pass where focus returns, so the short period gets one chance. If the last
    // refresh was 40 seconds ago it runs now (40 >= 30); at 20 seconds the next passes wait for
    // the full 300.
    const bool refocused = focused && !app.window_focused;
    const std::int64_t refresh_period = refocused ? kRefocusRefreshSeconds : kRefreshSeconds;
    app.window_focused = focused;
    if (is_due(now, app.last_refresh, refresh_period)) {
        app.last_refresh = now;
        app.backend->submit(commands::Refresh{});
    }

    // The backend answers a check it will not run with an event that wakes the UI,
    // so without a spacing of its own this would ask again on every pass, for ever.
    const bool check_due = !app.settings.last_check || is_due(now, *app.settings.last_check, kAutoCheckSeconds);
    // Looks at when a check was asked for, while check_due looks at when one finished. A refused
    // check never moves last_check, so only this test holds back the next request.
    const bool asked_lately =
        app.last_auto_check_submit && !is_due(now, *app.last_auto_check_submit, kAutoCheckSeconds);
    if (app.settings.check_every != CheckEvery::Never && !app.check_running && check_due && !asked_lately) {
        app.last_auto_check_submit = now;
        app.backend->submit(commands::CheckFeed{/*asked_by_user=*/false});
    }

    // One applier serves the whole queue and is visited by reference, so its changed flag gathers
    // over all events and the follow-up work runs once per pass.
    EventApplier applier(app, pass);
    for (BackendEvent& event : app.backend->take_events())
        std::visit(applier, event);

    if (applier.changed()) {
        notify_updates(app, host);
        if (app.settings.auto_update_v2)
            queue_auto_updates(app);
    }

    if (app.quit_requested) {
        // Cleared before the request goes out, so one event asks the host to quit once.
        app.quit_requested = false;
        host.request_quit();
    }
    // Keeps the timers running without input: a refresh due after 300 seconds is noticed by about
    // 360 at the latest.
    pass.request_repaint_after(kTickRepaintSeconds);
}

}  // namespace marovela::ui
