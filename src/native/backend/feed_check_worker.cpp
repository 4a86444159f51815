// The feed check: its start rule, the attempts against the throttle, and what it
// publishes.
#include "native/backend/feed_check_worker.hpp"

#include "native/backend/account_snapshot.hpp"
#include "native/backend/download_targets.hpp"
#include "native/model/feed_source.hpp"
#include "native/model/parse_feed.hpp"
#include "native/net/log_targets.hpp"
#include "platform/files.hpp"
#include "platform/log.hpp"

#include <chrono>

namespace marovela {

namespace {

using platform::LogLevel;

// A hold-off this long or longer ends the check instead of being waited out.
constexpr std::int64_t kLongestWaitInCheck = 10;
// How often a hold-off that is waited out looks at the check's stop byte.
constexpr std::chrono::milliseconds kStopPoll{100};
// A check not asked for by the user starts at the earliest this long after the
// previous one ended.
constexpr std::int64_t kAutomaticCheckSpacing = 240;

// Decides whether a release feed check may start, runs it on a worker thread and turns the result
// into events. The start rule claims feed_check_running, which the worker must clear again on
// every way out. The worker loads the cached feed first, then fetches under the shared throttle,
// and from there on treats a fetched and a cached feed alike. Shared state is updated before the
// event that reports it is pushed, so a receiver finds the new values in place.
void log_backend(LogLevel level, const std::string& message) { platform::log(level, kBackendLogTarget, message); }

// The raw body travels with the parsed feed because the cache file is written from the body
// exactly as it was received, not from the parsed form.
struct FetchedFeed {
    Feed feed;
    std::string body;
};

// Every signal other than Run counts as a stop; the check doesn't tell them apart.
bool is_stopped(const JobControl& stop) { return read_job_signal(stop) != JobSignal::Run; }

// Sleeps for `wait` in steps that look at the stop byte; false when it stopped.
bool wait_unless_stopped(const platform::Clock& clock, std::chrono::milliseconds wait, const JobControl& stop) {
    // The last step is cut to what is left: 250 ms is slept as 100, 100 and 50.
    while (wait.count() > 0 && !is_stopped(stop)) {
        const std::chrono::milliseconds step = std::min(wait, kStopPoll);
        clock.sleep_for(step);
        wait -= step;
    }
    // Read once more, so that a stop set during the last step is reported too.
    return !is_stopped(stop);
}

// The attempts of one check: the fetched feed, or none when every attempt failed,
// the throttle held the feed off or the check was stopped.
std::optional<FetchedFeed> fetch_feed(const BackendContext& context, int budget, const JobControl& stop) {
    BackendShared& shared = *context.shared;
    const platform::Clock& clock = *context.clock;
    bool tried = false;
    for (int attempt = 1; attempt <= budget && !is_stopped(stop); ++attempt) {
        // The result is in whole seconds, and 0 means the feed may be asked now.
        const std::int64_t wait =
            shared.feed_throttle.with([&](const FeedThrottle& t) { return feed_throttle_wait(t, clock.unix_seconds()); });
        // Ten seconds is still waited out below; from eleven on the check gives up its remaining
        // attempts.
        if (wait > kLongestWaitInCheck) {
            // After a failed attempt the log already tells why the feed is held off, so this line
            // is written only before the first one.
            if (!tried)
                log_backend(LogLevel::Info, "holding off the Marovela release feed for " + std::to_string(wait) + " s");
            return std::nullopt;
        }
        if (wait >= 1 && !wait_unless_stopped(clock, std::chrono::seconds(wait), stop))
            return std::nullopt;
        // The throttle is asked again because it may have changed during the sleep. Testing and
        // noting the attempt in one locked section keeps two users of the throttle from both
        // passing the test.
        const bool may_fetch = shared.feed_throttle.with([&](FeedThrottle& t) {
            const std::int64_t now = clock.unix_seconds();
            if (feed_throttle_wait(t, now) != 0)
                return false;
            note_feed_attempt(t, now);
            return true;
        });
        if (!may_fetch)
            return std::nullopt;

        std::expected<std::string, FetchFailure> answer = get_json(*context.agents, context.feed_address, &stop);
        // Leaves before record_feed_attempt, so a request given up on a stop isn't recorded as a
        // failure. An answer that did arrive is still used, even when the stop came meanwhile.
        if (!answer && is_stopped(stop))
            return std::nullopt;
        // Failed is the starting value; it stands for an unreadable answer as well as for request
        // errors other than throttling.
        FeedAttemptOutcome outcome{FeedAttemptOutcome::Kind::Failed, std::nullopt};
        if (answer) {
            // Success is recorded only once the body parses, so a delivered but unreadable answer
            // goes through the failure path and may be retried.
            if (std::optional<Feed> feed = parse_feed(*answer)) {
                shared.feed_throttle.with([&](FeedThrottle& t) {
                    record_feed_attempt(t, FeedAttemptOutcome{FeedAttemptOutcome::Kind::Success, std::nullopt},
                                        clock.unix_seconds(), 0.0);
                });
                return FetchedFeed{std::move(*feed), std::move(*answer)};
            }
            log_backend(LogLevel::Warn,
                        "the release feed answered with something unreadable (try " + std::to_string(attempt) + ")");
        } else {
            const FetchFailure& failure = answer.error();
            std::optional<std::uint64_t> retry_after;
            // A negative value is dropped, because the cast to unsigned would turn -1 into
            // 18446744073709551615 seconds.
            if (failure.retry_after && *failure.retry_after >= 0)
                retry_after = static_cast<std::uint64_t>(*failure.retry_after);
            if (failure.throttled) {
                log_backend(LogLevel::Warn, "the Marovela release feed asked us to slow down (HTTP 429); holding off");
                outcome = {FeedAttemptOutcome::Kind::RateLimited, retry_after};
            } else {
                log_backend(LogLevel::Info, "release feed unavailable (try " + std::to_string(attempt) +
                                                "): " + failure.message);
                outcome.retry_after = retry_after;
            }
        }
        // Drawn before the lock is taken, which keeps the locked section down to the update
        // itself.
        const double jitter = context.random->unit();
        shared.feed_throttle.with(
            [&](FeedThrottle& t) { record_feed_attempt(t, outcome, clock.unix_seconds(), jitter); });
        tried = true;
        // Being told to slow down ends the check whatever budget is left. After a plain failure
        // the loop goes on, and its next wait comes from the throttle state just recorded.
        if (outcome.kind == FeedAttemptOutcome::Kind::RateLimited)
            return std::nullopt;
    }
    return std::nullopt;
}

// Offers the launcher's own release when it is newer than the running launcher
// and the self-update hasn't tried it within a day.
void offer_launcher_release(const BackendContext& context, const Feed& feed, bool include_prereleases) {
    std::optional<Release> release = convert_release(feed, launcher_entry(), include_prereleases);
    const BackendServices& services = context.services;
    if (!release || !services.running_launcher_version)
        return;
    const std::optional<Version> running = services.running_launcher_version();
    if (!running || !version_newer_than(release->version, *running))
        return;
    // Without this callback the release counts as not tried and is offered.
    if (services.self_update_recently_tried && services.self_update_recently_tried(context.dirs.data, *release))
        return;

    BackendShared& shared = *context.shared;
    // Detection runs between two short locked sections rather than inside one, so the lock isn't
    // held while the service callback works.
    const bool known = shared.launcher_install_kind.with([](const auto& kind) { return kind.has_value(); });
    if (!known) {
        std::optional<LauncherInstallKind> detected;
        if (services.detect_launcher_install_kind)
            detected = services.detect_launcher_install_kind();
        // Tested again under the lock, so that a kind stored by another thread in the meantime is
        // kept. When detection finds nothing the field stays empty and a later offer asks again.
        shared.launcher_install_kind.with([&](auto& kind) {
            if (!kind)
                kind = std::move(detected);
        });
    }
    shared.launcher_release.replace(*release);
    push_event(shared, events::LauncherRelease{std::move(*release)});
}

// Clears the running flag when the check ends without reaching its last step, so
// that a failed check never stops later ones.
class RunningFlagGuard {
public:
    explicit RunningFlagGuard(BackendShared& shared) : m_shared(shared) {}
    ~RunningFlagGuard() {
        if (m_armed)
            m_shared.feed_check_running.store(0);
    }
    void disarm() { m_armed = false; }

private:
    BackendShared& m_shared;
    bool m_armed = true;
};

}  // namespace

void spawn_feed_check(const BackendContext& context, bool asked_by_user) {
    BackendShared& shared = *context.shared;
    // This path leaves before the running flag is claimed, so there is nothing to clear.
    if (!context.agents) {
        for (const CatalogueEntry* entry : listed_apps())
            push_event(shared, events::AppRelease{ReleaseState{ReleaseState::Kind::CheckFailed, std::nullopt,
                                                               std::string(kNoSecureConnections)},
                                                  std::string(entry->id), ReleaseSource::ReleaseFeed});
        return;
    }
    const std::int64_t now = std::max<std::int64_t>(context.clock->unix_seconds(), 0);
    const std::optional<std::int64_t> last = shared.last_feed_check.copy();
    if (!asked_by_user && last) {
        // A previous end in the future means the clock was set back: the check is due.
        const std::int64_t since = now - *last;
        // With a previous end at 1000, an automatic check at 1239 is turned away and one at 1240
        // may start.
        if (since >= 0 && since < kAutomaticCheckSpacing)
            return;
    }
    // The exchange tests and claims the flag in one step, so of two simultaneous callers only one
    // goes on. From here on the flag has to be cleared on every path.
    if (shared.feed_check_running.exchange(1) == 1)
        return;

    // The prerelease setting is read once here; a change made while the check runs doesn't affect
    // the releases it picks.
    FeedCheckJob job{context, shared.prefs.with([](const BackendPrefs& prefs) { return prefs.prereleases; })};
    std::expected<void, std::string> started =
        spawn_worker(shared, "the release feed check",
                     [job = std::move(job)](const JobControl& stop) mutable { feed_check_worker(std::move(job), stop); });
    // The worker never ran, so its guard can't clear the flag; without this store no later check
    // would start.
    if (!started) {
        shared.feed_check_running.store(0);
        log_backend(LogLevel::Warn, "couldn't check the release feed: " + started.error());
    }
}

void feed_check_worker(FeedCheckJob job, const JobControl& stop) {
    const BackendContext& context = job.context;
    BackendShared& shared = *context.shared;
    RunningFlagGuard running(shared);

    push_event(shared, events::FeedCheckStarted{});
    if (shared.account.with([](const AccountState& state) { return state.signed_in.has_value(); }))
        push_event(shared, events::Account{account_snapshot(shared)});

    std::optional<Feed> feed = load_cached_feed(context.dirs.cache);
    // With neither a cached feed nor an earlier answer for all apps there is a single attempt, so
    // the first states go out without waiting for retries.
    const int budget = feed || shared.all_apps_answered.load() != 0 ? 3 : 1;
    FeedCheckOutcome outcome = FeedCheckOutcome::Unreachable;
    if (std::optional<FetchedFeed> fetched = fetch_feed(context, budget, stop)) {
        if (std::expected<void, std::string> saved =
                platform::write_atomically(context.dirs.cache / "feed.json", fetched->body);
            !saved)
            log_backend(LogLevel::Warn, "couldn't save the release feed: " + saved.error());
        feed = std::move(fetched->feed);
        outcome = FeedCheckOutcome::Fetched;
    }
    // Applied after the save, so the file keeps the body as received, and a cached feed gets the
    // current address's base as well.
    if (feed)
        feed = with_mirror_base(std::move(*feed), context.feed_address);

    if (feed)
        push_event(shared, events::FeedLoaded{feed->notices, feed->alerts});

    const std::vector<const CatalogueEntry*> apps = listed_apps();
    for (const CatalogueEntry* entry : apps) {
        const std::string id(entry->id);
        ReleaseState state{ReleaseState::Kind::CheckFailed, std::nullopt, std::string(kFeedUnreachable)};
        // A cached feed is enough for an answer: apps can get a release here while the outcome
        // stays Unreachable.
        if (feed) {
            std::optional<Release> release = convert_release(*feed, *entry, job.include_prereleases);
            if (release) {
                shared.releases.with([&](auto& releases) { releases.insert_or_assign(id, *release); });
                state = ReleaseState{ReleaseState::Kind::Release, std::move(release), {}};
            } else {
                state = ReleaseState{ReleaseState::Kind::NoRelease, std::nullopt, {}};
            }
            shared.answered_apps.with([&](auto& answered) { answered.insert(id); });
        }
        push_event(shared, events::AppRelease{std::move(state), id, ReleaseSource::ReleaseFeed});
    }

    if (feed)
        offer_launcher_release(context, *feed, job.include_prereleases);

    shared.answered_apps.with([&](const std::set<std::string>& answered) {
        // An empty set must not count as complete, which the loop alone would allow for an empty
        // app list.
        bool all = !answered.empty();
        for (const CatalogueEntry* entry : apps)
            all = all && answered.contains(std::string(entry->id));
        if (all)
            shared.all_apps_answered.store(1);
    });

    const BackendPrefs prefs = shared.prefs.copy();
    for (const CatalogueEntry* entry : apps)
        publish_download_state(*entry, shared, context.dirs.cache, context.platform, prefs);

    const std::int64_t now = std::max<std::int64_t>(context.clock->unix_seconds(), 0);
    shared.last_feed_check.replace(now);
    // Disarmed before the flag is cleared: a new check can claim it right after the store, and an
    // armed guard would then clear that check's claim.
    running.disarm();
    shared.feed_check_running.store(0);
    push_event(shared, events::FeedCheckFinished{std::nullopt, now, outcome});
}

}  // namespace marovela
