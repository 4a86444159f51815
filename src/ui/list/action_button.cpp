// Drawing the action button and the app menu.
#include "ui/list/action_button.hpp"

#include "ui/app/app_actions.hpp"
#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/menu_keys.hpp"
#include "ui/kit/popup_placement.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/action_row.hpp"
#include "ui/list/app_menu_entries.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>

namespace marovela::ui {
namespace {

constexpr float kMenuMinWidth = 200.0f;

// The theme's item spacing, before the lists narrowed it for their own layout; the
// menu is a window of its own and spaces its entries as the theme does.
ImVec2 theme_item_spacing() {
    const ImGuiContext& g = *GImGui;
    for (const ImGuiStyleMod& mod : g.StyleVarStack)
        if (mod.VarIdx == ImGuiStyleVar_ItemSpacing)
            return ImVec2(mod.BackupFloat[0], mod.BackupFloat[1]);
    return g.Style.ItemSpacing;
}

void draw_main_widget(UiApp& app, const std::string& app_id, const ActionRow& row, Rgba accent) {
    switch (row.widget) {
    case ActionWidget::Progress:
        progress_bar(row.fraction.has_value(), row.fraction.value_or(0.0f), row.label, accent, row.width);
        return;
    case ActionWidget::Inactive:
        // One control while the job passes through its states.
        ImGui::BeginDisabled();
        styled_button(row.label, ButtonStyle::Secondary, row.width, "action-pending");
        ImGui::EndDisabled();
        return;
    case ActionWidget::Button:
        break;
    }
    const Response response = styled_button(row.label, ButtonStyle::Primary, row.width);
    if (!row.hover.empty())
        tooltip_on_hover(response, row.hover);
    if (!response.clicked)
        return;
    switch (row.click) {
    case ActionClick::None:
        return;
    case ActionClick::RequestInstall:
        request_install(app, app_id);
        return;
    case ActionClick::Launch:
        launch_app(app, app_id);
        return;
    case ActionClick::OpenLink:
        open_link(row.link);
        return;
    }
}

}  // namespace

void app_context_menu(UiApp& app, const AppEntry& entry, AppStatus status, bool with_website_item) {
    // The entries follow the app's state of this pass; the entry is copied so that
    // the chosen action may change the app list freely.
    const AppEntry copy = clone_app_entry(entry);
    const std::string app_id(copy.id());
    const Palette& palette = effective_palette();
    MenuEnds ends;
    for (const MenuEntry& item : app_menu_entries(app, copy, status, with_website_item)) {
        if (item.separator_before)
            ImGui::Separator();
        if (item.danger)
            ImGui::PushStyleColor(ImGuiCol_Text, to_packed(palette.danger));
        bool chosen = ImGui::MenuItem(item.label.c_str());
        if (item.danger)
            ImGui::PopStyleColor();
        // The toolkit highlights the entry the keyboard is on; the record tells which.
        const Response entry_item = toolkit_item_response();
        ends.entry();
        report_access(AccessRole::Button, item.label, entry_item);
        chosen = chosen || take_access_invocation(entry_item.id);
        if (!chosen)
            continue;
        if (const std::optional<std::string> link = choose_menu_entry(app, app_id, item))
            open_link(*link);
        ImGui::CloseCurrentPopup();
        return;
    }
    ends.finish();
}

void app_menu_button(UiApp& app, const AppEntry& entry, AppStatus status, bool with_website_item) {
    const std::string app_id(entry.id());
    const Palette& palette = effective_palette();
    ImGui::PushID(app_id.c_str());
    const Response response = allocate(ImVec2(kActionSquare, kActionSquare), widget_id("app-menu", app_id), Sense::Click);
    const Galley dots = text_galley(FontFamily::Proportional, 15, "\u2026", 0);
    paint_galley(ImGui::GetWindowDrawList(), dots,
                 ImVec2((response.min.x + response.max.x - dots.size.x) * 0.5f,
                        (response.min.y + response.max.y - dots.size.y) * 0.5f),
                 palette.text_muted);
    report_access(AccessRole::Button, "\u2026", response);
    hand_cursor_on_hover(response);
    constexpr const char* kPopup = "app-menu-popup";
    if (response.clicked) {
        if (ImGui::IsPopupOpen(kPopup))
            ImGui::CloseCurrentPopup();
        else
            ImGui::OpenPopup(kPopup);
    }
    ImGui::SetNextWindowSizeConstraints(ImVec2(kMenuMinWidth, 0), ImVec2(FLT_MAX, FLT_MAX));
    place_popup(kPopup, response, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, theme_item_spacing());
    if (ImGui::BeginPopup(kPopup)) {
        app_context_menu(app, entry, status, with_website_item);
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
}

void action_button(UiApp& app, const AppEntry& entry, AppStatus status, float avail, bool with_website_item) {
    const AppEntry copy = clone_app_entry(entry);
    const std::string app_id(copy.id());
    const ActionRow row = action_row(app, copy, status, avail, ImGui::GetStyle().ItemSpacing.x);
    const Rgb accent = copy.catalogue->accent;
    ImGui::PushID(app_id.c_str());
    {
        // The squares after it keep their room: in a row narrower than the
        // widths asked (a small card zoomed far in) the main button's label is
        // cut rather than push them past the row's end.
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        const int squares = int{row.pause_button} + int{row.cancel_button.has_value()} + int{row.menu_button};
        const RowEndKept squares_room(static_cast<float>(squares) * (kActionSquare + spacing));
        draw_main_widget(app, app_id, row, opaque(accent.r, accent.g, accent.b));
    }
    if (row.pause_button && small_button(/*cancel=*/false, i18n::t("Pause download")).clicked)
        app.backend->submit(commands::Pause{app_id});
    if (row.cancel_button && small_button(/*cancel=*/true, *row.cancel_button).clicked)
        app.backend->submit(commands::Cancel{app_id});
    ImGui::PopID();
    if (row.menu_button)
        app_menu_button(app, copy, status, with_website_item);
}

}  // namespace marovela::ui
