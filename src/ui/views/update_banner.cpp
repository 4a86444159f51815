// The self-update banner and the launcher-update dialog.
#include "ui/views/update_banner.hpp"

#include "native/model/asset_choice.hpp"
#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/views/dialog_frame.hpp"
#include "ui/views/brand_art.hpp"

#include <algorithm>
#include <cfloat>
#include <optional>
#include <vector>

namespace marovela::ui {
namespace {

using i18n::t;

constexpr float kProgressWidth = 220;
constexpr float kLauncherDialogWidth = 480;

std::string offer_title(const Release& release) {
    return i18n::fill_placeholders(t("Marovela Launcher {version} is available."),
                                   {{"version", release_version_text(release)}});
}

Galley chip_galley() { return text_galley(FontFamily::MonoBold, 11, t("Update"), 1.65f); }

void update_chip(const Palette& palette) {
    const Galley galley = chip_galley();
    const Response r =
        allocate(ImVec2(galley.size.x + 16, galley.size.y + 8), widget_id("banner", "update-chip"), Sense::Hover);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(r.min, r.max, to_packed(palette.accent));
    paint_galley(draw, galley, ImVec2(r.min.x + 8, r.min.y + 4), opaque(255, 255, 255));
    report_access(AccessRole::Label, t("Update"), r);
}

constexpr float kOfferSize = 14;

// The offer laid out in lines no wider than `max_width`, broken at its blanks.
std::vector<Galley> offer_lines(const std::string& text, float max_width) {
    return wrapped_lines(FontFamily::Medium, kOfferSize, text, 0, max_width);
}

ImVec2 lines_size(const std::vector<Galley>& lines) {
    ImVec2 size(0, 0);
    for (const Galley& line : lines) {
        size.x = std::max(size.x, line.size.x);
        size.y += line.size.y;
    }
    return size;
}

// The offer's lines, one under the other; one label for them all.
void offer_label(const std::string& text, const std::vector<Galley>& lines, const Palette& palette) {
    const Response r = allocate(lines_size(lines), widget_id("banner", "offer"), Sense::Hover);
    float y = r.min.y;
    for (const Galley& line : lines) {
        paint_galley(ImGui::GetWindowDrawList(), line, ImVec2(r.min.x, y), palette.text_strong);
        y += line.size.y;
    }
    report_access(AccessRole::Label, text, r);
}

// The gap between "What's new" and the action beside it.
constexpr float kLinkGap = 8;

// The words of the update's action button.
std::string_view update_action_label(const UiApp& app) {
    return app.capabilities.can_self_update ? t("Update and restart") : t("Download");
}

// The chip's width and the space after it, as label_row draws them.
float chip_and_gap() { return chip_galley().size.x + 16 + 4 + ImGui::GetStyle().ItemSpacing.x; }

// The chip's and the offer's width together on one line.
float label_width(const Release& release) {
    return chip_and_gap() + text_galley(FontFamily::Medium, kOfferSize, offer_title(release), 0).size.x;
}

// "Update and restart" or "Download", no wider than `max_width`; true when
// clicked (the action is taken).
bool update_action(UiApp& app, const Release& release, float max_width = FLT_MAX) {
    if (app.capabilities.can_self_update) {
        const Response r = styled_button(t("Update and restart"), ButtonStyle::Primary, 0, {}, max_width);
        tooltip_on_hover(r, t("Downloads the new version, replaces this one and opens it again"));
        if (r.clicked) app.backend->submit(commands::SelfUpdate{});
        return r.clicked;
    }
    const Response r = styled_button(t("Download"), ButtonStyle::Primary, 0, {}, max_width);
    if (r.clicked) open_link(launcher_download_link(app, release));
    return r.clicked;
}

}  // namespace

Rgba update_banner_fill(const Palette& palette) {
    const Rgba a = palette.accent;
    return translucent(a.r, a.g, a.b, palette.dark ? 26 : 18);
}

Rgba update_banner_stroke(const Palette& palette) {
    const Rgba a = palette.accent;
    return translucent(a.r, a.g, a.b, 153);
}

std::string launcher_download_link(const UiApp& app, const Release& release) {
    if (!app.platform.os) return release.html_url;
    const Os os = *app.platform.os;
    const std::vector<PackageKind> kinds =
        os == Os::Windows ? std::vector<PackageKind>{PackageKind::Msi, PackageKind::PortableZip} : allowed_kinds(os);
    const std::vector<std::string> stems{std::string(kLauncherId)};
    const auto matched = match_release_asset(release, stems, os, app.platform.arch, kinds);
    return matched ? matched->asset.download_url : release.html_url;
}

SelfUpdateProgress self_update_progress(const JobProgress& job) {
    using Phase = JobProgress::Phase;
    switch (job.phase) {
    case Phase::Downloading:
        if (job.total > 0)
            return {i18n::fill_placeholders(t("Downloading {done} of {total}"),
                                            {{"done", size_text(job.done)}, {"total", size_text(job.total)}}),
                    std::clamp(static_cast<float>(static_cast<double>(job.done) / static_cast<double>(job.total)),
                               0.0f, 1.0f)};
        return {std::string(t("Downloading…")), std::nullopt};
    case Phase::Reconnecting: return {std::string(t("Downloading…")), std::nullopt};
    case Phase::Verifying: return {std::string(t("Verifying…")), std::nullopt};
    case Phase::WaitingForOtherApp: return {std::string(t("Waiting for other installs…")), std::nullopt};
    case Phase::Installing:
    case Phase::Removing: return {std::string(t("Installing, then restarting…")), std::nullopt};
    }
    return {std::string(t("Downloading…")), std::nullopt};
}

namespace {

// Less room than this beside the chip, the offer goes under it.
constexpr float kLeastOfferRoom = 80;

// The chip and the offer, on a row of their own. Where the row is narrower than
// the offer (a small window zoomed far in), the offer wraps inside the banner,
// beside the chip while there is room for a few words there, else under it,
// and the row grows as tall as its lines.
void label_row(const Release& release, const Palette& palette) {
    const std::string offer = offer_title(release);
    const float beside = available_width() - chip_and_gap();
    const float whole = text_galley(FontFamily::Medium, kOfferSize, offer, 0).size.x;
    if (beside >= std::min(whole, kLeastOfferRoom)) {
        const std::vector<Galley> lines = offer_lines(offer, std::max(1.0f, beside));
        begin_row(std::max(kRowHeight, lines_size(lines).y), false);
        update_chip(palette);
        row_space(4);
        offer_label(offer, lines, palette);
        end_row();
        return;
    }
    begin_row(kRowHeight, false);
    update_chip(palette);
    end_row();
    const std::vector<Galley> lines = offer_lines(offer, std::max(1.0f, available_width()));
    begin_row(lines_size(lines).y, false);
    offer_label(offer, lines, palette);
    end_row();
}

}  // namespace

void update_banner(UiApp& app) {
    if (!app.launcher_release) return;
    const Palette& palette = effective_palette();
    const Release release = *app.launcher_release;
    const ImVec2 start = ImGui::GetCursorScreenPos();

    // The actions (or the progress) at the right edge first, so that the label
    // knows where the row ends; drawn as they read, left to right, so that Tab
    // meets "What's new", the action and then Dismiss, rightmost. Where the row
    // can't hold them beside the label (a small window zoomed far in), they go
    // on lines of their own under it, still as they read.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const std::optional<JobProgress> job = app.launcher_job;
    const bool waiting = job && job->phase == JobProgress::Phase::WaitingForOtherApp;
    std::vector<float> widths;
    float extra = 0;
    if (job) {
        widths.push_back(kProgressWidth);
        if (waiting) widths.push_back(kRowHeight);
    } else {
        widths.push_back(text_link_width(t("What's new")));
        widths.push_back(text_width(update_action_label(app), 0));
        widths.push_back(kRowHeight);
        extra = kLinkGap;
    }
    const float actions = row_width(widths) + extra;
    const float label = label_width(release);
    const bool beside = actions + spacing + label <= available_width();
    if (beside) {
        begin_row_at_end(kRowHeight, actions);
    } else {
        label_row(release, palette);
        begin_wrapping_row(kRowHeight);
    }
    // A line of the wrapping row: its widest button narrows to it, as a last resort.
    const float line = available_width();
    if (job) {
        const SelfUpdateProgress progress = self_update_progress(*job);
        // Under the label the bar takes no more than the banner's width.
        const float bar = beside ? kProgressWidth : std::min(kProgressWidth, available_width());
        progress_bar(progress.fraction.has_value(), progress.fraction.value_or(0), progress.text, palette.accent, bar);
        if (waiting) {
            const Response cancel = small_button(true, t("Cancel update"));
            tooltip_on_hover(cancel, t("Stop waiting; the update can be started again later"));
            if (cancel.clicked) app.backend->submit(commands::Cancel{std::string(kLauncherId)});
        }
    } else {
        text_link(t("What's new"), release.html_url);
        row_space(kLinkGap);
        update_action(app, release, line);
        if (small_button(true, t("Dismiss")).clicked) app.launcher_release.reset();
    }
    end_row();
    if (!beside) return;

    const ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(start);
    label_row(release, palette);
    if (ImGui::GetCursorScreenPos().y < after.y) ImGui::SetCursorScreenPos(after);
}

float launcher_dialog_width() {
    return std::max(1.0f, std::min(ImGui::GetIO().DisplaySize.x - 80, kLauncherDialogWidth));
}

bool launcher_update_dialog(UiApp& app, const Release& release) {
    const Palette& palette = effective_palette();
    const float width = launcher_dialog_width();
    claim_dialog_width(width);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    dialog_header_body(brand_mark_texture(40), offer_title(release), {});
    wrapped_label(app.capabilities.can_self_update
                      ? t("A new version is available. Would you like to relaunch with the updated version?")
                      : t("A new version is available. Download it to replace this version?"),
                  palette.text_muted);
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0, 14));
    bool close = false;
    // "What's new" at the left, Later and the action at the right end, drawn
    // as they read so that Tab meets them so; a dialog too narrow for all
    // three (a small window zoomed far in) puts the buttons under the link.
    const float widths[] = {text_width(t("Later"), 80), text_width(update_action_label(app), 0)};
    const float buttons = row_width(widths);
    const bool beside = text_link_width(t("What's new")) + ImGui::GetStyle().ItemSpacing.x + buttons <= width;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    begin_row(kRowHeight, false);
    text_link(t("What's new"), release.html_url);
    end_row();
    if (beside) ImGui::SetCursorScreenPos(start);
    // Too narrow for both buttons side by side, the action goes under Later.
    if (buttons <= width)
        begin_row_at_end(kRowHeight, buttons);
    else
        begin_wrapping_row(kRowHeight);
    if (styled_button(t("Later"), ButtonStyle::Secondary, 80).clicked) close = true;
    if (update_action(app, release)) close = true;
    // The keyboard starts on the action, the dialog's purpose.
    ImGui::SetItemDefaultFocus();
    end_row();
    return close;
}

}  // namespace marovela::ui
