// The install folder row.
#include "ui/views/install_folder_row.hpp"

#include "ui/app/toasts.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/views/settings_controls.hpp"

#include <imgui.h>

namespace marovela::ui {
namespace {

using i18n::t;

void plain_label(std::string_view text) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushTextWrapPos(0.0f);  // at the area's right edge
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    report_access(AccessRole::Label, text, Response{at, ImGui::GetItemRectMax()});
}

}  // namespace

void install_folder_row(UiApp& app, std::string& folder, std::optional<std::string_view> default_folder,
                        HostServices& host) {
    const std::string_view caption = t("Install folder");
    plain_label(caption);
    // The caption names the field, which carries the same words.
    mark_last_text_as_control_label();
    text_field("install-folder", folder, default_folder ? *default_folder : t("System default"), 0, caption);
    plain_label(t("Apps are placed inside this folder."));
    folder_picker_buttons(app, host, folder, default_folder);
}

void folder_picker_buttons(UiApp& app, HostServices& host, std::string& folder,
                           std::optional<std::string_view> fallback) {
    // Too narrow for both (a small window zoomed far in), "Use default" goes
    // under "Browse…" rather than past the edge; narrower than one, a button
    // narrows to the line, its label going on over further lines.
    const float line = available_width();
    begin_wrapping_row(kRowHeight);
    if (styled_button(t("Browse…"), ButtonStyle::Secondary, 100, {}, line).clicked) {
        std::optional<std::string_view> start = fallback;
        if (!folder.empty()) start = folder;
        FolderPick picked = host.pick_folder(start);
        if (!picked)
            push_toast(app, ImGui::GetTime(), "Couldn't open the folder picker: " + picked.error(), /*error=*/true);
        else if (*picked)
            folder = std::move(**picked);
    }
    if (styled_button(t("Use default"), ButtonStyle::Secondary, 120, {}, line).clicked) folder.clear();
    end_row();
}

}  // namespace marovela::ui
