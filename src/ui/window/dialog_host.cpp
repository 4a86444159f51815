// The dialog host and the alert body.
#include "ui/window/dialog_host.hpp"

#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/list/app_icons.hpp"
#include "ui/list/notes_dialog.hpp"
#include "ui/views/app_dialogs.hpp"
#include "ui/views/dialog_frame.hpp"
#include "ui/views/notice_banners.hpp"
#include "ui/views/settings_sheet.hpp"
#include "ui/views/update_banner.hpp"

#include <imgui_internal.h>

#include <cfloat>
#include <string>

namespace marovela::ui {
namespace {

using i18n::t;

// The modal's identity: the kind and its key, kept apart by a byte no id holds.
std::string modal_identity(const Dialog& dialog) {
    return std::visit(
        [](const auto& d) -> std::string {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, dialogs::Notes>)
                return "notes\x1f" + d.app_id;
            else if constexpr (std::is_same_v<T, dialogs::Uninstall>)
                return "uninstall\x1f" + d.app_id;
            else if constexpr (std::is_same_v<T, dialogs::Install>)
                return "install\x1f" + d.app_id;
            else if constexpr (std::is_same_v<T, dialogs::Replace>)
                return "replace\x1f" + d.app_id;
            else if constexpr (std::is_same_v<T, dialogs::Settings>)
                return "settings\x1f";
            else
                return "launcher-update\x1f" + d.release.tag;
        },
        dialog);
}

float inner_margin(const Dialog& dialog) {
    return std::holds_alternative<dialogs::Notes>(dialog) || std::holds_alternative<dialogs::Settings>(dialog)
               ? 0.0f
               : kDialogMargin;
}

// The body of the open dialog; bodies not drawn here leave the frame empty and
// close by Escape or the backdrop.
void run_body(Dialog& dialog, bool& close, UiApp& app, HostServices& host) {
    if (auto* d = std::get_if<dialogs::Install>(&dialog))
        install_dialog(close, app, d->app_id, d->folder, host);
    else if (auto* r = std::get_if<dialogs::Replace>(&dialog))
        replace_dialog(close, app, r->app_id, r->path, app_icon_source(r->app_id));
    else if (auto* u = std::get_if<dialogs::Uninstall>(&dialog))
        uninstall_dialog(close, app, u->app_id, app_icon_source(u->app_id));
    else if (auto* l = std::get_if<dialogs::LauncherUpdate>(&dialog)) {
        if (launcher_update_dialog(app, l->release)) close = true;
    } else if (auto* n = std::get_if<dialogs::Notes>(&dialog))
        notes_dialog(close, app, n->app_id);
    else if (std::holds_alternative<dialogs::Settings>(dialog))
        settings_dialog_body(close, app, host);
}

struct ModalOutcome {
    bool shown = false;
    bool backdrop_clicked = false;
    bool escape = false;
    bool closed_by_toolkit = false;
};

// Shows one modal with the frame and runs the body inside; the outcome tells
// what the user did to the modal itself. `popup_over_modal` tells whether a menu
// or drop-down was open over the modal at the end of the last pass, and is set
// for the next: a click outside or Escape closes such a popup in the toolkit
// before the host looks, and that same press must not close the dialog too.
template <class Body>
ModalOutcome show_modal(const std::string& identity, float margin, float min_width, const Palette& palette,
                        bool& popup_over_modal, Body&& body) {
    ImGuiContext& g = *GImGui;
    ImGuiIO& io = ImGui::GetIO();
    ModalOutcome outcome;
    const ImGuiID id = ImGui::GetID(identity.c_str());
    if (!ImGui::IsPopupOpen(id, ImGuiPopupFlags_None)) ImGui::OpenPopupEx(id, ImGuiPopupFlags_None);

    ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 100.0f / 255);
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // A fixed-width body keeps its width even in a narrower window.
    if (min_width > 0)
        ImGui::SetNextWindowSizeConstraints(ImVec2(min_width + 2 * margin, 0), ImVec2(FLT_MAX, FLT_MAX));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin, margin));
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, 0);
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0, 0, 0, 0));
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
    const bool open = ImGui::BeginPopupEx(id, kFlags | ImGuiWindowFlags_Modal);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    if (!open) return outcome;
    outcome.shown = true;
    paint_dialog_frame(palette);
    body();

    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const int level = g.BeginPopupStack.Size - 1;
    outcome.closed_by_toolkit = g.OpenPopupStack.Size <= level || g.OpenPopupStack[level].PopupId != id;
    const bool popup_open = g.OpenPopupStack.Size > level + 1;
    const bool free = ImGui::GetTopMostPopupModal() == window && !popup_open && !popup_over_modal;
    popup_over_modal = popup_open;
    // The second click of a double click belongs to the click that opened the
    // modal (a first click on the backdrop would have closed it already).
    if (free && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && io.MouseClickedCount[ImGuiMouseButton_Left] < 2 &&
        !window->Rect().Contains(io.MouseClickedPos[ImGuiMouseButton_Left]))
        outcome.backdrop_clicked = true;
    const int escape = ImGui::GetKeyIndex(ImGuiKey_Escape);
    if (free && escape >= 0 && io.KeyMods == ImGuiKeyModFlags_None && ImGui::IsKeyPressed(escape, false)) {
        outcome.escape = true;
        // Consumed: later readers see a key that is already held, not a new press.
        io.KeysDownDuration[escape] = std::max(io.DeltaTime, 1e-6f);
    }
    return outcome;
}

void end_modal(bool close) {
    if (close) ImGui::CloseCurrentPopup();
    ImGuiContext& g = *GImGui;
    const ImGuiWindow* modal = g.CurrentWindow;
    ImGui::EndPopup();
    // The toolkit lets an arrow that finds nothing wrap around a popup, to the
    // other end. Menus keep that; in a dialog, Down from Cancel would wrap onto
    // the action beside it, so an arrow that finds nothing leaves the keyboard
    // where it is.
    if (g.NavWindow == modal) g.NavMoveFlags &= ~(ImGuiNavMoveFlags_LoopY | ImGuiNavMoveFlags_WrapY);
}

void alert_step(UiApp& app) {
    const Notice* pending = pending_alert(app);
    if (pending == nullptr) return;
    const Notice notice = *pending;
    bool acknowledged = false;
    const ModalOutcome outcome = show_modal(notice.id, kDialogMargin, 0, effective_palette(), app.popup_over_modal,
                                            [&] { acknowledged = alert_dialog(notice); });
    if (!outcome.shown) return;
    app.modal_showing = true;
    end_modal(acknowledged);
    if (acknowledged) dismiss_notice(app.settings, notice.id);
}

}  // namespace

void dialog_host(UiApp& app, HostServices& host) {
    app.modal_showing = false;
    if (!app.dialog) {
        alert_step(app);
        if (!app.modal_showing) app.popup_over_modal = false;
        return;
    }
    Dialog working = *app.dialog;
    bool close = false;
    const ModalOutcome outcome = show_modal(modal_identity(working), inner_margin(working),
                   std::holds_alternative<dialogs::Uninstall>(working) ? kUninstallDialogWidth : 0, effective_palette(),
                                            app.popup_over_modal, [&] { run_body(working, close, app, host); });
    if (!outcome.shown) return;
    app.modal_showing = true;
    const bool ends = close || outcome.backdrop_clicked || outcome.closed_by_toolkit || outcome.escape;
    end_modal(ends && !outcome.closed_by_toolkit);
    if (ends)
        app.dialog.reset();
    else
        app.dialog = std::move(working);
}

}  // namespace marovela::ui
