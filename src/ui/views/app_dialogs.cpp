// The install, replace and uninstall dialogs.
#include "ui/views/app_dialogs.hpp"

#include "ui/app/app_actions.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/theme.hpp"
#include "ui/views/dialog_frame.hpp"
#include "ui/views/install_folder_row.hpp"

namespace marovela::ui {
namespace {

using i18n::t;

// Cancel and the red action button at the right end of the dialog `width` wide,
// the action rightmost, drawn as they read so that Tab meets Cancel first; true
// when the action was clicked.
bool confirm_buttons(bool& close, std::string_view action, float width) {
    const std::string_view cancel_label = t("Cancel");
    const float widths[] = {text_width(cancel_label, 90), text_width(action, 110)};
    begin_dialog_buttons(widths, width);
    const bool cancel = styled_button(cancel_label, ButtonStyle::Secondary, 90, {}, width).clicked;
    // The keyboard starts on the harmless choice: Enter right after the dialog
    // opens must not remove or replace anything.
    ImGui::SetItemDefaultFocus();
    const bool act = styled_button(action, ButtonStyle::Danger, 110, {}, width).clicked;
    end_row();
    if (act || cancel) close = true;
    return act;
}

}  // namespace

void install_dialog(bool& close, UiApp& app, std::string_view app_id, std::string& folder, HostServices& host) {
    const AppEntry* entry = app.find_app(app_id);
    if (entry == nullptr) {
        close = true;
        return;
    }
    const std::string id(app_id);
    const float width = dialog_width();
    claim_dialog_width(width);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    dialog_header_body(nullptr, entry->catalogue->name, t("Install folder"));
    // The heading's caption is the folder field's own, which carries the words.
    mark_last_text_as_control_label();
    const std::optional<std::string>& root = app.settings.install_locations.root;
    install_folder_row(app, folder, root ? std::optional<std::string_view>(*root) : std::nullopt, host);
    if (app.platform.os == Os::Linux) {
        wrapped_label(t("Custom folders use AppImage on Linux."), effective_palette().text);
    }
    ImGui::Dummy(ImVec2(0, 14));
    // Too narrow for both (a small window zoomed far in), Cancel goes under Install.
    begin_wrapping_row(kRowHeight);
    const bool install = styled_button(t("Install"), ButtonStyle::Primary, 100, {}, width).clicked;
    // The keyboard starts on Install, the dialog's purpose, not on the folder row.
    ImGui::SetItemDefaultFocus();
    const bool cancel = styled_button(t("Cancel"), ButtonStyle::Secondary, 90, {}, width).clicked;
    end_row();
    ImGui::PopTextWrapPos();
    if (install) {
        std::map<std::string, std::string>& per_app = app.settings.install_locations.per_app;
        if (folder.empty())
            per_app.erase(id);
        else
            per_app[id] = folder;
        sync_backend_prefs(app);
        app.backend->submit(commands::Install{id});
    }
    if (install || cancel) close = true;
}

void replace_dialog(bool& close, UiApp& app, std::string_view app_id, std::string_view path, ImTextureID icon) {
    const AppEntry* entry = app.find_app(app_id);
    if (entry == nullptr) {
        close = true;
        return;
    }
    const float width = dialog_width();
    claim_dialog_width(width);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    dialog_header_body(icon, t("Replace what's there?"), {});
    wrapped_label(i18n::fill_placeholders(t("{path} already exists. Installing {name} will overwrite it."),
                                          {{"path", path}, {"name", entry->catalogue->name}}),
                  effective_palette().text_muted);
    ImGui::Dummy(ImVec2(0, 20));
    const bool replace = confirm_buttons(close, t("Replace"), width);
    ImGui::PopTextWrapPos();
    if (replace) app.backend->submit(commands::InstallReplacing{std::string(app_id)});
}

std::string_view uninstall_sentence(const std::optional<DetectedInstall>& installed) {
    switch (installed ? installed->origin : InstallOrigin::Launcher) {
    case InstallOrigin::ApplicationsFolder:
        return t("The app will be moved to the Trash. Your documents and settings stay.");
    case InstallOrigin::WindowsInstaller:
        return t("Windows will remove it like any installed program. Your documents and settings stay.");
    case InstallOrigin::DebianPackage:
    case InstallOrigin::RpmPackage:
    case InstallOrigin::ArchPackage:
        return t("Your system's package manager will remove it, and may ask for your password. Your documents and "
               "settings stay.");
    default:
        return t("The app will be removed. Your documents and settings stay.");
    }
}

void uninstall_dialog(bool& close, UiApp& app, std::string_view app_id, ImTextureID icon) {
    const AppEntry* entry = app.find_app(app_id);
    if (entry == nullptr) {
        close = true;
        return;
    }
    const float width = dialog_width(kUninstallDialogWidth);
    claim_dialog_width(width);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    dialog_header_body(icon, i18n::fill_placeholders(t("Uninstall {name}?"), {{"name", entry->catalogue->name}}), {});
    wrapped_label(uninstall_sentence(entry->installed), effective_palette().text_muted);
    ImGui::Dummy(ImVec2(0, 20));
    const bool uninstall = confirm_buttons(close, t("Uninstall"), width);
    ImGui::PopTextWrapPos();
    if (uninstall) app.backend->submit(commands::Uninstall{std::string(app_id)});
}

}  // namespace marovela::ui
