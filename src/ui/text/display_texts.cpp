// Status labels, version lines, sort and check labels and relative times.
#include "ui/text/display_texts.hpp"

#include "ui/i18n/lookup.hpp"
#include "ui/text/local_date.hpp"
#include "platform/text/ascii.hpp"

#include <limits>

namespace marovela::ui {
namespace {

using i18n::t;

// An app without a release date yields an empty string, so version_line can append the result
// without checking the date first.
std::string date_suffix(const AppLabelFacts& app) {
    if (!app.published_at) return {};
    return " · " + format_local_date(*app.published_at);
}


}  // namespace

// Decides the wording in job_progress_label: for an app with one of these three statuses a
// download reads as an update.
bool is_installed_status(AppStatus status) {
    return status == AppStatus::UpToDate || status == AppStatus::UpdateAvailable || status == AppStatus::Installed;
}

// `installs_apps` changes only the Available label; the other statuses read the same with it on or
// off.
StatusLabel app_status_label(AppStatus status, bool installs_apps) {
    switch (status) {
    case AppStatus::Checking: return {std::string(t("Checking…")), StatusTone::Faint};
    case AppStatus::Available:
        return {std::string(t(installs_apps ? "Available to install" : "Available")), StatusTone::Accent};
    case AppStatus::UpToDate: return {std::string(t("Installed · up to date")), StatusTone::Positive};
    case AppStatus::UpdateAvailable: return {std::string(t("Update available")), StatusTone::Attention};
    case AppStatus::Installed: return {std::string(t("Installed")), StatusTone::Muted};
    case AppStatus::NotAvailableHere: return {std::string(t("Not available here")), StatusTone::Faint};
    case AppStatus::ComingSoon: return {std::string(t("Coming soon")), StatusTone::Faint};
    }
    // Reached only by a value outside the enumerators above. It gives the function a result on
    // that path too, the same one as for Checking.
    return {std::string(t("Checking…")), StatusTone::Faint};
}

// A job's phase wins over a kept download, and both win over the plain status. With
// UpdateAvailable, a Downloading job gives "Updating…"; with Available it gives "Downloading…".
StatusLabel job_progress_label(const AppLabelFacts& app, AppStatus status, bool installs_apps) {
    const bool installed = is_installed_status(status);
    if (app.job == JobPhase::Reconnecting) return {std::string(t("Reconnecting…")), StatusTone::Attention};
    if (app.job == JobPhase::Downloading) {
        return {std::string(t(installed ? "Updating…" : "Downloading…")), StatusTone::Accent};
    }
    // A kept partial download counts as paused only while no job runs. A job in a phase not
    // handled above falls through to the status label.
    if (!app.job && app.download_kept) {
        return {std::string(t(installed ? "Update paused" : "Download paused")), StatusTone::Attention};
    }
    return app_status_label(status, installs_apps);
}

// The facts are tried from the most to the least complete: a known installed version, then a
// release with or without an install record, then a record alone.
std::string version_line(const AppLabelFacts& app, AppStatus status) {
    using i18n::fill_placeholders;
    if (app.installed_version) {
        const std::string& version = *app.installed_version;
        // This test comes before the one for `latest` because an up-to-date app shows just its own
        // version, whether or not a release is known.
        if (status == AppStatus::UpToDate) {
            return fill_placeholders(t("Version {version}"), {{"version", version}}) + date_suffix(app);
        }
        // The two lines that follow read `*app.latest`, so a missing release has to return here.
        if (!app.latest) return fill_placeholders(t("Version {version} installed"), {{"version", version}});
        if (status == AppStatus::UpdateAvailable) {
            return fill_placeholders(t("{version} installed → {latest} released"),
                                     {{"version", version}, {"latest", *app.latest}}) +
                   date_suffix(app);
        }
        return fill_placeholders(t("{installed} installed · latest {latest}"),
                                 {{"installed", version}, {"latest", *app.latest}});
    }
    // The record exists but its version is unknown, so the line names the release alone. The date
    // is left off here, unlike in the next case.
    if (app.latest && app.has_record) return fill_placeholders(t("Installed · latest {latest}"), {{"latest", *app.latest}});
    if (app.latest) return fill_placeholders(t("Version {latest}"), {{"latest", *app.latest}}) + date_suffix(app);
    if (app.has_record) return std::string(t("Installed"));
    // The last resort is one space, not an empty string, so a caller that tests for emptiness
    // still finds text.
    return status == AppStatus::ComingSoon ? std::string(t("No release published yet")) : std::string(" ");
}

// `descending` matters only for the name label. Released and Frequent have one wording for both
// directions, and the remaining keys share the name label.
std::string sort_key_label(SortKey key, bool descending) {
    switch (key) {
    case SortKey::Released: return std::string(t("Recently updated"));
    case SortKey::Frequent: return std::string(t("Frequently used"));
    // The keys are spelled out instead of falling under a default, so a compiler that warns about
    // unhandled enumerators can point at a new one.
    case SortKey::Suite:
    case SortKey::Name:
    case SortKey::Status:
    case SortKey::Installed:
    case SortKey::Latest: break;
    }
    return std::string(t(descending ? "Name (Z–A)" : "Name (A–Z)"));
}

// The three periods share one label; only Never differs.
std::string check_every_label(CheckEvery every) {
    switch (every) {
    case CheckEvery::Never: return std::string(t("Only when I ask"));
    case CheckEvery::Hour:
    case CheckEvery::FourHours:
    case CheckEvery::Day: break;
    }
    return std::string(t("Automatically"));
}

std::string relative_time(std::int64_t then, std::int64_t now) {
    // Saturating subtraction keeps extreme timestamps from overflowing the signed difference.
    const std::int64_t d = text::sub_saturating(now, then);
    const i18n::Language& language = i18n::current_language();
    // This also catches a `then` that lies after `now`, where d is negative. The unsigned cast
    // below therefore sees only values of 60 or more.
    if (d < 60) return std::string(t("just now"));
    const auto count = static_cast<std::uint64_t>(d);
    // The divisions round down: 119 s gives 1 min, and 7199 s gives 1 h.
    if (d < 3600) return i18n::tr_plural(language, count / 60, "{n} min ago", "{n} min ago");
    if (d < 86400) return i18n::tr_plural(language, count / 3600, "{n} h ago", "{n} h ago");
    // Counted in elapsed time, from 24 up to 48 hours, not by the calendar. The day count below
    // therefore runs from 2 to 29.
    if (d < 172800) return std::string(t("yesterday"));
    if (d < 2592000) return i18n::tr_plural(language, count / 86400, "{n} day ago", "{n} days ago");
    // From 30 days on (2592000 s) the text becomes a calendar date in the system's time zone.
    return format_local_date(then);
}

}  // namespace marovela::ui
