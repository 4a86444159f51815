// The apps table's cell decisions.
#include "ui/list/table_cells.hpp"

#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/text/local_date.hpp"

namespace marovela::ui {

using i18n::t;

// Gathers what the label functions need into one value, so that table_status here and the range
// view's app_part word an entry from the same facts. The job phase, latest version and date are
// set only when the entry has them and otherwise keep their defaults.
AppLabelFacts label_facts(const AppEntry& entry) {
    AppLabelFacts facts;
    if (entry.job) facts.job = entry.job->phase;
    facts.download_kept = entry.kept_download.has_value();
    facts.has_record = entry.installed.has_value();
    facts.installed_version = installed_version_text(entry);
    if (const Release* release = entry.release.as_release()) {
        facts.latest = release_version_text(*release);
        facts.published_at = release->published_at;
    }
    return facts;
}

Rgba tone_colour(StatusTone tone, const Palette& palette) {
    switch (tone) {
    case StatusTone::Positive: return palette.positive;
    case StatusTone::Attention: return palette.attention;
    case StatusTone::Accent: return palette.accent_text;
    case StatusTone::Muted: return palette.text_muted;
    case StatusTone::Faint: return palette.text_faint;
    }
    // Reached only by a value outside the enumerators, which is shown as faint.
    return palette.text_faint;
}

Rgba app_theme_accent(const CatalogueEntry& entry, const Palette& palette) {
    const Rgb shade = palette.dark ? entry.accent_dark : entry.accent_light;
    return opaque(shade.r, shade.g, shade.b);
}

StatusLabel table_status(const UiApp& app, const AppEntry& entry, AppStatus status) {
    if (status == AppStatus::UpToDate && !entry.job && !entry.kept_download)
        return app_status_label(AppStatus::Installed, app.capabilities.installs_apps);
    return job_progress_label(label_facts(entry), status, app.capabilities.installs_apps);
}

std::optional<std::string> table_status_hover(const AppEntry& entry) {
    if (entry.release.kind != UiReleaseState::Kind::CheckFailed) return std::nullopt;
    return i18n::fill_placeholders(t("Couldn't check for updates: {f}"), {{"f", entry.release.message}});
}

VersionCell version_cell(const AppEntry& entry, AppStatus status) {
    const std::optional<std::string> installed = installed_version_text(entry);
    const Release* release = entry.release.as_release();
    // The arrow form needs both versions. If one is missing, the cell falls through to the one it
    // has, so an update without a known installed version shows the release's version, faint.
    if (status == AppStatus::UpdateAvailable && installed && release)
        return {*installed + " \u2192 " + release_version_text(*release), CellInk::AppAccent};
    // What the entry knows, also while its local state is still being checked.
    if (installed) return {*installed, CellInk::Text};
    if (release) return {release_version_text(*release), CellInk::Faint};
    return {"\u2014", CellInk::Faint};
}

ReleasedCell released_cell(const AppEntry& entry, std::int64_t now) {
    const Release* release = entry.release.as_release();
    // A release without a date is treated like no release: a dash and no hover text.
    if (release == nullptr || !release->published_at) return {"\u2014", std::nullopt};
    // The caller supplies the present time, so the relative text doesn't depend on a clock read
    // here.
    return {format_local_date(*release->published_at), relative_time(*release->published_at, now)};
}

namespace {

// The direction a click on a column that isn't current chooses.
bool natural_descending(SortKey key) {
    // Text columns start ascending, while versions, dates and frequency start with the highest or
    // latest.
    switch (key) {
    case SortKey::Suite:
    case SortKey::Name:
    case SortKey::Status: return false;
    case SortKey::Installed:
    case SortKey::Latest:
    case SortKey::Released:
    case SortKey::Frequent: return true;
    }
    return false;
}

}  // namespace

SortMarker sort_marker(const Settings& settings, SortKey column, bool hovered) {
    // The current column is tested first, so hovering it still shows its real direction. Sorted by
    // Name ascending, Name gives an up marker that is current; hovering Released gives a down
    // marker that isn't.
    if (settings.sort == column) return {true, settings.sort_descending, true};
    if (hovered) return {true, natural_descending(column), false};
    return {};
}

Triangle sort_marker_triangle(float x, float centre_y, bool down) {
    // Since y grows downwards, the base lies at the smaller y here. For x = 10 and a centre of 20
    // the corners are (6.5, 18), (13.5, 18) and the tip (10, 23); pointing up, the base is at 22
    // and the tip at 17.
    if (down) return {x - 3.5f, centre_y - 2, x + 3.5f, centre_y - 2, x, centre_y + 3};
    return {x - 3.5f, centre_y + 2, x + 3.5f, centre_y + 2, x, centre_y - 3};
}

}  // namespace marovela::ui
