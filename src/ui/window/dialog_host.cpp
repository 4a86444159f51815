// The dialog host and the alert body.
#include "ui/window/dialog_host.hpp"

#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/keyboard/reading.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/scrollbars.hpp"
#include "ui/kit/theme.hpp"
#include "ui/list/app_icons.hpp"
#include "ui/list/notes_dialog.hpp"
#include "ui/views/app_dialogs.hpp"
#include "ui/views/dialog_frame.hpp"
#include "ui/views/notice_banners.hpp"
#include "ui/views/settings_sheet.hpp"
#include "ui/views/update_banner.hpp"
#include "ui/window/window_control.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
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

// The body's size in this frame's window where it is known before the body runs,
// 0 on an axis that the body's content decides. The modal takes it at once: the
// toolkit would otherwise size an auto-sized window by its last frame's content,
// and centre it by that size, a frame late after every change of the window.
ImVec2 body_size(const Dialog& dialog) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    return std::visit(
        [&](const auto& d) -> ImVec2 {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, dialogs::Notes>) {
                const NotesDialogSize size = notes_dialog_size(display.x, display.y);
                return ImVec2(size.width, size.height);
            } else if constexpr (std::is_same_v<T, dialogs::Uninstall>) {
                return ImVec2(dialog_width(kUninstallDialogWidth), 0);
            } else if constexpr (std::is_same_v<T, dialogs::Install> || std::is_same_v<T, dialogs::Replace>) {
                return ImVec2(dialog_width(), 0);
            } else if constexpr (std::is_same_v<T, dialogs::Settings>) {
                return ImVec2(settings_layout(display, 0, 0, false, ImGui::GetStyle().ItemSpacing).width, 0);
            } else {
                return ImVec2(launcher_dialog_width(), 0);
            }
        },
        dialog);
}

float inner_margin(const Dialog& dialog) {
    return std::holds_alternative<dialogs::Notes>(dialog) || std::holds_alternative<dialogs::Settings>(dialog)
               ? 0.0f
               : kDialogMargin;
}

// The body of the open dialog; bodies not drawn here leave the frame empty and
// close by Escape or the backdrop. A dialog of a sentence or two and its
// buttons, which scrolls as a whole in a small window zoomed far in, is read as
// text there: its sentence shows whole at some step of the arrows and the page
// keys. The release notes read their own pane, and the settings are a form.
void run_body(Dialog& dialog, bool& close, UiApp& app, HostServices& host) {
    if (!std::holds_alternative<dialogs::Notes>(dialog) && !std::holds_alternative<dialogs::Settings>(dialog))
        read_as_text();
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

// Whether the modal will change its size in the next frame: its content's height
// differs from the height it has (a window that shrank, a text that wraps anew).
// The toolkit sizes it so only in the next frame, which must come without input.
bool height_unsettled(const ImGuiWindow& window) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float content =
        std::floor(std::max(window.DC.CursorMaxPos.y, window.DC.IdealMaxPos.y) - window.DC.CursorStartPos.y);
    const float room = ImGui::GetMainViewport()->Size.y - 2 * style.DisplaySafeAreaPadding.y;
    const float wanted = std::clamp(content + 2 * window.WindowPadding.y, 4.0f, std::max(4.0f, room));
    return std::fabs(wanted - window.Size.y) >= 1;
}

// Shows one modal with the frame and runs the body inside; the outcome tells
// what the user did to the modal itself. `popup_over_modal` tells whether a menu
// or drop-down was open over the modal at the end of the last pass, and is set
// for the next: a click outside or Escape closes such a popup in the toolkit
// before the host looks, and that same press must not close the dialog too.
// `size` is the body's size where it is known before it runs (body_size).
template <class Body>
ModalOutcome show_modal(const std::string& identity, float margin, ImVec2 size, const Palette& palette,
                        bool& popup_over_modal, Body&& body) {
    ImGuiContext& g = *GImGui;
    ImGuiIO& io = ImGui::GetIO();
    ModalOutcome outcome;
    const ImGuiID id = ImGui::GetID(identity.c_str());
    if (!ImGui::IsPopupOpen(id, ImGuiPopupFlags_None)) ImGui::OpenPopupEx(id, ImGuiPopupFlags_None);

    ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 100.0f / 255);
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // A dialog taller than the window (a small window zoomed far in) scrolls as a
    // whole, with its bar shown faintly at rest, so that what lies past the
    // window's edge, its buttons among it, shows that it is there. The bar's lane
    // widens the dialog, and leaves its body the width it claims.
    char name[20];
    ImFormatString(name, IM_ARRAYSIZE(name), "##Popup_%08x", id);  // the toolkit's name for the popup's window
    const ImGuiWindow* last = ImGui::FindWindowByName(name);
    // The release notes and the settings, drawn edge to edge, scroll in panes
    // of their own, and have no bar as a whole.
    const bool own_bar = size.y <= 0 && margin > 0;
    const float lane =
        own_bar && last != nullptr && last->WasActive && last->ScrollbarY ? kThinScrollbarWidth : 0.0f;
    // A constraint rather than a size: it leaves the other axis to the content
    // without making the toolkit fit the window anew in every frame. A
    // fixed-width body keeps its width even in a narrower window.
    const ImVec2 fixed(size.x > 0 ? size.x + 2 * margin + lane : 0, size.y > 0 ? size.y + 2 * margin : 0);
    ImGui::SetNextWindowSizeConstraints(fixed,
                                        ImVec2(fixed.x > 0 ? fixed.x : FLT_MAX, fixed.y > 0 ? fixed.y : FLT_MAX));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin, margin));
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, 0);
    // The fill goes in under the bar, which the toolkit draws as the window begins.
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImGui::ColorConvertU32ToFloat4(to_packed(palette.window_fill)));
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
    const ScrollbarStyle bars =
        thin_scrollbars(ImHashStr(name), palette.window_fill, palette.dark, palette.accent, /*shown_at_rest=*/true);
    const bool open =
        ImGui::BeginPopupEx(id, kFlags | ImGuiWindowFlags_Modal | (own_bar ? 0 : ImGuiWindowFlags_NoScrollbar));
    restore_scrollbars(bars);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    if (!open) return outcome;
    outcome.shown = true;
    paint_dialog_frame(palette);
    body();

    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const bool unsettled = !window->Hidden && height_unsettled(*window);
    if (size.y <= 0 && unsettled) request_frame_at_once();
    // A dialog of a fixed height keeps it from its first frame on.
    show_keyboard_start(*window, !window->Appearing && !window->Hidden && (size.y > 0 || !unsettled));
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
    ImGui::EndPopup();
}

void alert_step(UiApp& app) {
    const Notice* pending = pending_alert(app);
    if (pending == nullptr) return;
    const Notice notice = *pending;
    bool acknowledged = false;
    const ModalOutcome outcome = show_modal(notice.id, kDialogMargin, ImVec2(dialog_width(), 0), effective_palette(),
                                            app.popup_over_modal, [&] { acknowledged = alert_dialog(notice); });
    if (!outcome.shown) return;
    app.modal_showing = true;
    end_modal(acknowledged);
    if (acknowledged) dismiss_notice(app.settings, notice.id);
}

// The rest of a click that closed a dialog by its backdrop, its release and the
// second press of a double click, belongs to that click: a shield over the window,
// drawn nothing, takes the pointer from the views that were under the dialog until
// the button is up and the double-click time is over. The toolkit finds the window
// under the pointer from the last frame's windows, so the shield raised in the
// closing frame covers the next one, and once the button is up a frame is asked
// for the moment it may go, so that no later click meets it. While the button is
// down, its release is input that brings the next frame anyway.
void swallow_rest_of_click(UiApp& app) {
    if (!app.swallow_click_since) return;
    const ImGuiIO& io = ImGui::GetIO();
    const double left = *app.swallow_click_since + io.MouseDoubleClickTime - ImGui::GetTime();
    const bool held = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    if (!held && left < 0) {
        app.swallow_click_since.reset();
        return;
    }
    if (!held) request_frame_after(std::max(left, 0.0));
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    constexpr ImGuiWindowFlags kShield = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                         ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing;
    ImGui::Begin("##backdrop-click-shield", nullptr, kShield);
    ImGui::End();
}

// A press on the window's own caption or resize edges moves or resizes the
// window, also while a dialog is open: it is no click on the backdrop.
bool pressed_on_window_frame(HostServices& host) {
    const WindowControl& control = window_control();
    const bool edges = host.desktop_kind() == DesktopKind::Windows && !control.is_maximised() && !control.fullscreen;
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 at = io.MouseClickedPos[ImGuiMouseButton_Left];
    return on_window_frame(control, edges, at.x, at.y, io.DisplaySize.x, io.DisplaySize.y);
}

}  // namespace

void dialog_host(UiApp& app, HostServices& host) {
    swallow_rest_of_click(app);
    app.modal_showing = false;
    if (!app.dialog) {
        alert_step(app);
        if (!app.modal_showing) app.popup_over_modal = false;
        return;
    }
    Dialog working = *app.dialog;
    bool close = false;
    ModalOutcome outcome =
        show_modal(modal_identity(working), inner_margin(working), body_size(working), effective_palette(),
                   app.popup_over_modal, [&] { run_body(working, close, app, host); });
    if (!outcome.shown) return;
    app.modal_showing = true;
    if (outcome.backdrop_clicked && pressed_on_window_frame(host)) outcome.backdrop_clicked = false;
    const bool ends = close || outcome.backdrop_clicked || outcome.closed_by_toolkit || outcome.escape;
    end_modal(ends && !outcome.closed_by_toolkit);
    if (outcome.backdrop_clicked) {
        app.swallow_click_since = ImGui::GetTime();
        swallow_rest_of_click(app);  // already over the next frame's pointer
    }
    if (ends)
        app.dialog.reset();
    else
        app.dialog = std::move(working);
}

}  // namespace marovela::ui
