// The status line and the footer.
#include "ui/window/status_line.hpp"

#include "build_config.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/text/display_texts.hpp"

#include <algorithm>

namespace marovela::ui {
namespace {

using i18n::t;

// Goes into the status text as it stands, without passing through t.
constexpr std::string_view kFeedSourceName = "Marovela release feed";

// An entry that is still pending or whose check failed doesn't count, even when its source is the
// feed; an empty list gives false.
bool any_release_from_feed(const UiApp& app) {
    return std::ranges::any_of(app.apps, [](const AppEntry& entry) {
        const auto kind = entry.release.kind;
        return kind != UiReleaseState::Kind::Pending && kind != UiReleaseState::Kind::CheckFailed &&
               entry.source == ReleaseSource::ReleaseFeed;
    });
}

}  // namespace

// The first case that holds wins: a running check hides the last result, and the test for a
// missing last_check must come before the line that dereferences it. An unreachable server takes
// precedence over naming the feed.
std::string status_text(const UiApp& app, std::int64_t now) {
    if (app.check_running) return std::string(t("Checking for updates…"));
    if (!app.settings.last_check) return std::string(t("Not checked yet"));
    const std::string ago = relative_time(*app.settings.last_check, now);
    if (app.feed_check_outcome == static_cast<std::uint8_t>(FeedCheckOutcome::Unreachable))
        return i18n::fill_placeholders(t("Checked {ago} · server unreachable, last saved list shown"), {{"ago", ago}});
    if (any_release_from_feed(app))
        return i18n::fill_placeholders(t("Checked {ago} · using {sources}"),
                                       {{"ago", ago}, {"sources", kFeedSourceName}});
    return i18n::fill_placeholders(t("Checked {ago}"), {{"ago", ago}});
}

std::vector<FooterLink> footer_links(const UiApp& app) {
    std::vector<FooterLink> links;
    const std::string website(t("Website"));
    std::string root(build::kWebsiteRoot);
    // The empty test comes first because back() on an empty string is undefined; a root that
    // already ends in a slash gets no second one.
    if (root.empty() || root.back() != '/') root += '/';
    links.push_back({website, website, "Website", root});
    if (!app.community_link.empty())
        links.push_back({std::string(t("Discord")), std::string(t("Join the Marovela community on Discord")), "Discord",
                         std::string(app.community_link)});
    return links;
}

void status_line(UiApp& app) {
    const Palette& palette = effective_palette();
    const std::vector<FooterLink> links = footer_links(app);
    const std::string text = status_text(app, app.backend->now_secs());
    // Height and origin are taken before anything is drawn, since both rows share them.
    const float height = ImGui::GetContentRegionAvail().y;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // The icons go first because the text's room is what they leave, less a gap of 8: 300 left
    // gives 292, and 5 gives 0 rather than -3.
    begin_row(height, true);
    footer_link_icons(links, kFooterTextSize);
    const float room = std::max(0.0f, available_width() - 8);
    end_row();
    // Back to the start, so that the text's row lies over the icons' row instead of below it.
    ImGui::SetCursorScreenPos(origin);
    // The text takes the whole width left of the icons and the gap.
    begin_row(height, false);
    mono_label_clipped(text, palette.text_faint, room);
    end_row();
}

}  // namespace marovela::ui
