// The release-feed check: spawn_feed_check decides on the UI thread whether a
// check starts, and feed_check_worker fetches the feed on a thread of its own with
// the back-off's spacing and retries, keeps the last good copy in "feed.json",
// and reports the notices, each listed app's release state, a newer launcher
// release and the download state through events only.
//
// At most one check runs at a time (feed_check_running). The throttle, releases,
// answered-apps, launcher-release, prefs and last-check locks are each held for a
// short copy or update, never together, and never across the sleep, the request,
// a file write or push_event.
#pragma once

#include "native/backend/backend_context.hpp"

namespace marovela {

inline constexpr std::string_view kNoSecureConnections = "secure connections aren't available";
inline constexpr std::string_view kFeedUnreachable = "the release feed couldn't be reached";

// One check, owned by its thread.
struct FeedCheckJob {
    BackendContext context;
    bool include_prereleases = false;
};

// Starts a check unless one runs, or unless it was not asked for by the user and
// the previous check ended less than 240 s ago (a previous end in the future, after
// the clock was set back, does not hold checks off). Without HTTP agents it only
// sends CheckFailed for each listed app. Returns at once; the UI thread's call.
void spawn_feed_check(const BackendContext& context, bool asked_by_user);

// The body of one check; reports only through push_event and clears
// feed_check_running just before its last event. Once `stop` leaves Run the
// check waits and fetches no more, giving up a request under way within 100 ms;
// an attempt given up so counts neither as a failure nor against the back-off,
// and the check ends with the saved feed, as after an unreachable feed.
void feed_check_worker(FeedCheckJob job, const JobControl& stop);

}  // namespace marovela
