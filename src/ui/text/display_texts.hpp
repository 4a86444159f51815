// The short texts that cards, rows, menus and the status line show for an app's
// status, a running job, a version, a sort key, the check period and a moment in
// time, in the current UI language. UI thread; none of them fails.
#pragma once

#include "native/core/job_progress.hpp"
#include "native/model/app_status.hpp"
#include "native/settings/settings.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace marovela::ui {

using marovela::AppStatus;

// The phase of a running app job.
using JobPhase = JobProgress::Phase;

// The colour class of a status label; drawn in positive, attention, accent_text,
// text_muted and text_faint.
enum class StatusTone : std::uint8_t { Positive, Attention, Accent, Muted, Faint };

struct StatusLabel {
    std::string text;
    StatusTone tone;
    friend bool operator==(const StatusLabel&, const StatusLabel&) = default;
};

// What the labels read of one app of the UI list.
struct AppLabelFacts {
    std::optional<JobPhase> job;                   // the running job's phase, if one runs
    bool download_kept = false;                    // a partial download waits
    bool has_record = false;                       // the app has an install record
    std::optional<std::string> installed_version;  // the record's version, in text form
    std::optional<std::string> latest;             // the release's version text, or its tag
    std::optional<std::int64_t> published_at;      // the release's date, Unix seconds
};

bool is_installed_status(AppStatus status);

StatusLabel app_status_label(AppStatus status, bool installs_apps);
StatusLabel job_progress_label(const AppLabelFacts& app, AppStatus status, bool installs_apps);
std::string version_line(const AppLabelFacts& app, AppStatus status);
std::string sort_key_label(SortKey key, bool descending);
std::string check_every_label(CheckEvery every);

// How long ago `then` was, seen at `now` (both Unix seconds).
std::string relative_time(std::int64_t then, std::int64_t now);

}  // namespace marovela::ui
