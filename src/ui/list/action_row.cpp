// The action button's row, decided from the app's state.
#include "ui/list/action_row.hpp"

#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/text/display_texts.hpp"

#include <algorithm>

namespace marovela::ui {
namespace {

using i18n::fill_placeholders;
using i18n::t;

constexpr std::string_view kStillHere =
    source_text("The download is still here. It's checked again, then installed.");

// The share as a whole percent with its sign, as the percent suffix writes it.
std::string percent_alone(std::uint64_t done, std::uint64_t total) {
    // The prefix test comes before the cut because substr throws when its start lies past the end
    // of the string; a suffix without the lead, an empty one included, comes back as it is.
    const std::string suffix = percent_suffix(done, total);
    constexpr std::string_view kLead = " \u00B7 ";
    return suffix.starts_with(kLead) ? suffix.substr(kLead.size()) : suffix;
}

std::string joined(std::string_view first, std::string_view second) {
    std::string text(first);
    text += ' ';
    text += second;
    return text;
}

// Needs entry.job to be set, since it is dereferenced untested. The menu button stays off for
// every phase: action_row returns from here before it turns that button on.
void fill_job_row(ActionRow& row, const AppEntry& entry, const ActionWidths& widths) {
    const JobProgress& job = *entry.job;
    row.kind = ActionRowKind::Job;
    row.widget = ActionWidget::Progress;
    row.width = widths.main;
    const bool transfer = job.phase == JobPhase::Downloading || job.phase == JobPhase::Reconnecting;
    // Only the two transfer phases have both a pause and a cancel button, so they take the
    // narrower bar width, which leaves room for two squares; the other phases keep the main width,
    // with room for one.
    if (transfer) {
        row.width = widths.bar;
        row.pause_button = true;
        row.cancel_button = std::string(t("Cancel download"));
        // A total of 0 means the size isn't known. The fraction then stays empty, which avoids
        // dividing by zero and makes draw_main_widget tell progress_bar that there is no known
        // share.
        if (job.total != 0)
            row.fraction = static_cast<float>(job.done) / static_cast<float>(job.total);
    }
    const float bar = widths.bar;
    switch (job.phase) {
    case JobPhase::Downloading:
        // The label grows with the bar. With a known total, a bar of 140 shows the percent and the
        // total size, one of 180 the transferred sizes and the percent, and one of 200 puts
        // "Downloading" in front as well. Without a total there is no percent to show, so only the
        // size done appears.
        if (job.total == 0)
            row.label = bar < 200 ? size_text(job.done) : joined(t("Downloading"), size_text(job.done));
        else if (bar < 150)
            row.label = fill_placeholders(t("{done} of {total}"),
                                          {{"done", percent_alone(job.done, job.total)}, {"total", size_text(job.total)}});
        else if (bar < 200)
            row.label = transfer_size_text(job.done, job.total) + percent_suffix(job.done, job.total);
        else
            row.label = joined(t("Downloading"), transfer_size_text(job.done, job.total)) +
                        percent_suffix(job.done, job.total);
        return;
    case JobPhase::Reconnecting:
        row.label = bar < 200 ? std::string(t("Reconnecting…"))
                              : joined(t("Reconnecting…"), transfer_size_text(job.done, job.total));
        return;
    case JobPhase::Verifying:
        row.label = t("Verifying checksum…");
        return;
    // Waiting can be cancelled but not paused. The one cancel square fits beside the main width,
    // in the room that other rows give to the menu button.
    case JobPhase::WaitingForOtherApp:
        row.label = t("Waiting for another app…");
        row.cancel_button = std::string(t("Cancel"));
        return;
    case JobPhase::Installing:
        row.label = t("Installing…");
        return;
    case JobPhase::Removing:
        row.label = t("Removing…");
        return;
    }
}

// Needs entry.kept_download to be set. The resume width leaves room for two squares, here the
// discard and the menu button.
void fill_resume_row(ActionRow& row, const AppEntry& entry, const ActionWidths& widths) {
    const auto [done, total] = *entry.kept_download;
    row.kind = ActionRowKind::Resume;
    row.widget = ActionWidget::Button;
    row.width = widths.resume;
    // Resuming goes through the same request as a first install; only the label and the tooltip
    // tell them apart.
    row.click = ActionClick::RequestInstall;
    if (widths.resume < 150)
        row.label = t("Resume");
    else if (widths.resume < 220)
        row.label = std::string(t("Resume")) + percent_suffix(done, total);
    else
        row.label = std::string(t("Resume download")) + percent_suffix(done, total);
    // With an unknown total the tooltip names only the size done, rather than "of" a size of zero.
    row.hover = total != 0 ? fill_placeholders(t("{done} of {total} downloaded"),
                                               {{"done", size_text(done)}, {"total", size_text(total)}})
                           : fill_placeholders(t("{done} downloaded"), {{"done", size_text(done)}});
    // Discarding shares the cancel slot of a running job: action_button submits the same Cancel
    // command whichever label stands here.
    row.cancel_button = std::string(t("Discard download"));
    row.menu_button = true;
}

// The label arrives already translated, while the hover text is still the English source and is
// translated here. An empty hover is never looked up and stays empty, which draw_main_widget takes
// as no tooltip.
void set_button(ActionRow& row, std::string label, ActionClick click, std::string_view hover = {}) {
    row.widget = ActionWidget::Button;
    row.label = std::move(label);
    row.click = click;
    row.hover = hover.empty() ? std::string() : std::string(t(hover));
}

// Takes the English source text and translates it itself, so callers must not pass it through t
// first.
void set_inactive(ActionRow& row, std::string_view english) {
    row.widget = ActionWidget::Inactive;
    row.label = t(english);
    row.click = ActionClick::None;
}

void fill_status_row(ActionRow& row, const AppEntry& entry, AppStatus status) {
    row.kind = ActionRowKind::Status;
    const Release* release = entry.release.as_release();
    const std::string version = release ? release_version_text(*release) : std::string();
    switch (status) {
    case AppStatus::Checking:
        set_inactive(row, source_text("Checking…"));
        return;
    case AppStatus::Available:
        // A finished download that is still there changes the words and adds the tooltip, but the
        // click makes the same install request.
        if (entry.download_ready)
            set_button(row, std::string(t("Retry install")), ActionClick::RequestInstall, kStillHere);
        else
            set_button(row, std::string(t("Install")), ActionClick::RequestInstall);
        return;
    case AppStatus::UpToDate:
    case AppStatus::Installed:
        // An entry with a plugin name gets no "Open": it shows as installed and takes no click.
        // The catalogue pointer must be set, as it isn't tested here.
        if (entry.catalogue->plugin_name)
            set_inactive(row, source_text("Installed"));
        else
            set_button(row, std::string(t("Open")), ActionClick::Launch);
        return;
    case AppStatus::UpdateAvailable:
        if (entry.download_ready)
            set_button(row, fill_placeholders(t("Retry update to {version}"), {{"version", version}}),
                       ActionClick::RequestInstall, kStillHere);
        else
            set_button(row, fill_placeholders(t("Update to {v}"), {{"v", version}}), ActionClick::RequestInstall);
        return;
    case AppStatus::NotAvailableHere:
        // A failed release check is told apart from an app that has nothing for this platform,
        // though both arrive under the same status.
        set_inactive(row, source_text(entry.release.kind == UiReleaseState::Kind::CheckFailed ? "Offline"
                                                                                               : "Not available"));
        return;
    case AppStatus::ComingSoon:
        set_inactive(row, source_text("Coming soon"));
        return;
    }
}

// Used where apps can't be installed from here, so apart from the two statuses handled first, the
// status doesn't matter: what counts is whether a matching asset exists.
void fill_download_row(ActionRow& row, const UiApp& app, const AppEntry& entry, AppStatus status) {
    row.kind = ActionRowKind::Download;
    if (status == AppStatus::Checking) {
        set_inactive(row, source_text("Checking…"));
        return;
    }
    if (status == AppStatus::ComingSoon) {
        set_inactive(row, source_text("Coming soon"));
        return;
    }
    std::optional<MatchedAsset> asset;
    // The platform must be known before its allowed package kinds can be asked for. An unknown one
    // leaves the asset empty and the row ends as "Not available".
    if (app.platform.os)
        asset = download_for_here(app, entry, allowed_kinds(*app.platform.os));
    if (!asset) {
        set_inactive(row, source_text("Not available"));
        return;
    }
    // An asset is found only when the platform is known, so reading it again needs no further
    // test.
    set_button(row, fill_placeholders(t("Download for {os}"), {{"os", os_display_name(*app.platform.os)}}),
               ActionClick::OpenLink);
    row.link = asset->asset.download_url;
}

}  // namespace

// Each widget takes what the row leaves it, never narrower than a square: a
// narrow row (a small window zoomed far in) keeps to its card, and the main
// button's label is cut with "…", whole in its tooltip.
ActionWidths action_widths(float avail, float spacing) {
    // As an example, take squares of 30 points and a spacing of 8. An avail of 300 gives main 262,
    // resume 224 and bar 220; an avail of 100 gives main 62, while resume (24) and bar (20) are
    // both raised to 30.
    return {
        .main = std::max(avail - kActionSquare - spacing, kActionSquare),
        .resume = std::max(avail - 2 * (spacing + kActionSquare), kActionSquare),
        .bar = std::max(avail - 2 * (spacing + kActionSquare) - 4, kActionSquare),
    };
}

// The avail at which the bar width comes to exactly one square, before the lower limit in
// action_widths has to step in. With squares of 30 and a spacing of 8 that is 110, and 110 - 76 -
// 4 = 30.
float narrowest_action_row(float spacing) { return 3 * kActionSquare + 2 * spacing + 4; }

// Counts the squares as action_button does, plus one for the main widget at its narrowest. A row
// with only the menu button needs 2 * 30 + 8 = 68 points for squares of 30 and a spacing of 8. The
// pause button marks a transfer, as no other row sets it.
float least_action_row(const ActionRow& row, float spacing) {
    const int squares = int{row.pause_button} + int{row.cancel_button.has_value()} + int{row.menu_button};
    // A download's bar keeps 4 points more from the buttons beside it.
    return static_cast<float>(squares + 1) * kActionSquare + static_cast<float>(squares) * spacing +
           (row.pause_button ? 4.0f : 0.0f);
}

std::optional<MatchedAsset> download_for_here(const UiApp& app, const AppEntry& entry,
                                              std::span<const PackageKind> kinds) {
    // Without a known platform or a release there is nothing to match, so the result is empty, the
    // same as callers get for no match.
    const Release* release = entry.release.as_release();
    if (!app.platform.os || release == nullptr)
        return std::nullopt;
    const std::vector<std::string> stems = name_stems(entry);
    return match_release_asset(*release, stems, *app.platform.os, app.platform.arch, kinds);
}

// The first state that applies decides the row: a running job, then a kept download, then the
// status. A job therefore hides a kept download, and a kept download hides the status.
ActionRow action_row(const UiApp& app, const AppEntry& entry, AppStatus status, float avail, float spacing) {
    const ActionWidths widths = action_widths(avail, spacing);
    ActionRow row;
    if (entry.job) {
        fill_job_row(row, entry, widths);
        return row;
    }
    row.menu_button = true;
    // A kept download matters only where apps can be installed; elsewhere the row goes on to offer
    // the link.
    if (entry.kept_download && app.capabilities.installs_apps) {
        fill_resume_row(row, entry, widths);
        return row;
    }
    // The main width leaves room for one square, the menu button turned on above.
    row.width = widths.main;
    if (app.capabilities.installs_apps)
        fill_status_row(row, entry, status);
    else
        fill_download_row(row, app, entry, status);
    return row;
}

}  // namespace marovela::ui
