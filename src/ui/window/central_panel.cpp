// The central panel.
#include "ui/window/central_panel.hpp"

#include "ui/app/app_actions.hpp"
#include "ui/app/app_list_order.hpp"
#include "ui/kit/scrollbars.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/app_list_view.hpp"
#include "ui/views/framed_block.hpp"
#include "ui/views/notice_banners.hpp"
#include "ui/views/toolbar.hpp"
#include "ui/views/update_banner.hpp"

#include <algorithm>
#include <cmath>

namespace marovela::ui {
namespace {

// The least height of the list's view.
constexpr float kShortestList = 160;

}  // namespace

float main_area_side_margin(float width) { return std::clamp(std::floor((width - 112) / 4), 8.0f, 20.0f); }

std::size_t update_count(const UiApp& app) {
    return static_cast<std::size_t>(std::ranges::count_if(
        app.apps, [&](const AppEntry& entry) { return app_in_state(app, entry, Filter::Updates); }));
}

void central_panel(UiApp& app, ImU32 text_muted) {
    const Palette& palette = effective_palette();
    if (app.settings.filter == Filter::Hidden && app.settings.hidden.empty()) app.settings.filter = Filter::All;

    if (!app.dialog && app.launcher_release) {
        framed_block(update_banner_fill(palette), update_banner_stroke(palette), 16, 10, [&] { update_banner(app); });
        vertical_space(kUpdateBannerGap);
    }
    notice_banners(app);

    const std::size_t updates = update_count(app);
    bool narrow = false;
    // Both rows wrap where the window is too narrow for their controls side by
    // side (a small window zoomed far in).
    begin_wrapping_row(kRowHeight);
    toolbar(app, updates, palette.text_muted, palette.text_faint, narrow);
    end_row();
    if (narrow) {
        vertical_space(kToolbarSecondRowGap);
        begin_wrapping_row(kRowHeight);
        toolbar_second_row(app, palette.text_faint, updates);
        end_row();
    }
    vertical_space(kListGap);

    std::vector<SortItem> items;
    for (const auto& [position, entry] : filtered_entries(app)) items.push_back({position, entry});
    order_apps(app, items);
    std::vector<std::size_t> visible;
    visible.reserve(items.size());
    for (const SortItem& item : items) visible.push_back(item.position);
    const bool table = app.settings.view == ViewMode::Table;
    // The list keeps the theme's scroll bars, faded like every pane's.
    const ScrollbarStyle previous = fade_scrollbars(ImGui::GetID("##app-list"));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    // Flattened for the keyboard: the arrows move from the toolbar into the list
    // and back as if the list were part of the panel.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NavFlattened |
                                   (table ? ImGuiWindowFlags_HorizontalScrollbar : ImGuiWindowFlags_None);
    // The list fills the rest of the panel, but keeps room for a row of its
    // controls: where the banners leave it less (a small window at a large
    // zoom), the panel scrolls, banners and toolbar with the list.
    const float height = ImGui::GetContentRegionAvail().y < kShortestList ? kShortestList : 0.0f;
    if (ImGui::BeginChild("##app-list", ImVec2(0, height), false, flags)) {
        app_list_view(app, visible, text_muted);
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    restore_scrollbars(previous);
}

}  // namespace marovela::ui
