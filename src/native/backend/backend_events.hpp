// What workers and the dispatcher queue for the UI. Every event owns its data:
// nothing in an event refers into the backend's shared state.
#pragma once

#include "native/core/job_outcome.hpp"
#include "native/core/job_progress.hpp"
#include "native/install/install_origin.hpp"
#include "native/model/feed.hpp"
#include "native/model/release.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace marovela {

// An app's release information as the backend sends it (a receiver's "pending"
// is the absence of any AppRelease yet).
struct ReleaseState {
    enum class Kind : std::uint8_t { Release, NoRelease, CheckFailed };
    Kind kind = Kind::NoRelease;
    std::optional<Release> release;  // Kind::Release
    std::string message;             // Kind::CheckFailed
    friend bool operator==(const ReleaseState&, const ReleaseState&) = default;
};

enum class ReleaseSource : std::uint8_t { ReleaseFeed = 0, GitHub = 1, NoneYet = 2 };

enum class FeedCheckOutcome : std::uint8_t { Fetched = 0, Unreachable = 3 };

struct AccountSnapshot {
    std::optional<std::string> signed_in;
    std::optional<std::string> pending;
    std::optional<std::string> error;
    bool busy = false;
    bool account_unknown = false;
    friend bool operator==(const AccountSnapshot&, const AccountSnapshot&) = default;
};

namespace events {

struct AppRelease {
    ReleaseState state;
    std::string app_id;
    ReleaseSource source = ReleaseSource::ReleaseFeed;
};
struct LauncherRelease {
    Release release;
};
struct QuitForSelfUpdate {};
struct FeedLoaded {
    std::vector<Notice> notices;
    std::vector<Notice> alerts;
};
struct InstallRecord {
    std::string app_id;
    std::optional<DetectedInstall> install;
};
struct Progress {
    JobProgress progress;
    std::string app_id;
};
struct KeptDownload {
    std::optional<std::pair<std::uint64_t, std::uint64_t>> partial;  // bytes on disk, expected size
    std::string app_id;
};
struct DownloadFlag {
    std::string app_id;
    bool complete = false;
};
struct ConfirmReplace {
    std::string app_id;
    std::string path;
};
// The finish of a job or a command's refusal: a success report such as "{} was
// removed", a failure sentence, or a stop (pause, cancel) the UI words itself.
struct JobFailed {
    JobOutcome outcome;
    std::string app_id;
};
struct Picture {
    std::variant<std::vector<std::uint8_t>, std::string> result;  // the bytes, or why not
    std::string app_id;
    std::string name;
};
struct Account {
    AccountSnapshot snapshot;
};
struct FeedCheckStarted {};
struct FeedCheckFinished {
    std::optional<std::int64_t> rate_limit_reset;
    std::int64_t checked_at = 0;
    FeedCheckOutcome outcome = FeedCheckOutcome::Fetched;
};

}  // namespace events

// The 14 variants, in this order.
using BackendEvent = std::variant<events::AppRelease, events::LauncherRelease, events::QuitForSelfUpdate,
                                  events::FeedLoaded, events::InstallRecord, events::Progress, events::KeptDownload,
                                  events::DownloadFlag, events::ConfirmReplace, events::JobFailed, events::Picture,
                                  events::Account, events::FeedCheckStarted, events::FeedCheckFinished>;

}  // namespace marovela
