// The top bar.
#include "ui/window/top_bar.hpp"

#include "ui/i18n/lookup.hpp"
#include "ui/kit/keyboard/requests.hpp"
#include "ui/kit/caption_button.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/views/bar_glyphs.hpp"
#include "ui/views/brand_art.hpp"
#include "ui/window/window_control.hpp"

#include <imgui_internal.h>

#include <algorithm>

namespace marovela::ui {
namespace {

using i18n::t;

constexpr float kBarHeight = 48;
constexpr float kLogoWidth = 60;

// A press held on the caption asks for a move once it drags (once per press:
// UiApp::move_asked), and a double click maximises or restores the window.
void caption_requests(UiApp& app, bool held, bool double_clicked) {
    WindowControl& control = window_control();
    if (held && !app.move_asked && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 2.0f)) {
        control.requests.start_move = true;
        app.move_asked = true;
    }
    if (double_clicked) control.requests.set_maximised = !control.is_maximised();
}

// The empty parts of the bar move the window and a double click maximises or
// restores it. Registered before the bar's widgets, which then lie above it. A
// press asks for a move once (UiApp::move_asked).
void drag_area(UiApp& app, ImVec2 min, ImVec2 max) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImRect rect(ImVec2(min.x + kDragInset, min.y + kDragInset), ImVec2(max.x - kDragInset, max.y));
    rect.ClipWithFull(window->ClipRect);
    const ImGuiID id = window->GetID("##title-drag");
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) app.move_asked = false;
    if (rect.GetWidth() <= 0 || rect.GetHeight() <= 0 || !ImGui::ItemAdd(rect, id, nullptr, ImGuiItemFlags_NoNav | ImGuiItemFlags_NoNavDefaultFocus))
        return;
    bool hovered = false;
    bool held = false;
    ImGui::ButtonBehavior(rect, id, &hovered, &held,
                          ImGuiButtonFlags_AllowItemOverlap | ImGuiButtonFlags_PressedOnClick);
    ImGui::SetItemAllowOverlap();
    caption_requests(app, held, hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left));
}

// Under an open dialog the toolkit gives the bar no pointer, yet the window still
// moves and maximises by its caption: the caption's free part, left of the bar's
// controls, then reads the button itself. The dialog host leaves a press there
// alone (on_window_frame).
void caption_under_dialog(UiApp& app, const WindowArea& area) {
    WindowControl& control = window_control();
    control.caption = area;
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) control.caption_pressed = false;
    if (ImGui::GetTopMostPopupModal() == nullptr) return;
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
        control.caption_pressed = area.contains(io.MouseClickedPos[0].x, io.MouseClickedPos[0].y);
    caption_requests(app, control.caption_pressed,
                     ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && area.contains(io.MousePos.x, io.MousePos.y));
}

// A slot of the bar's height with a 1-point hairline along its centre.
void separator_slot(const Palette& palette) {
    const Response r = allocate(ImVec2(1, kBarHeight), 0, Sense::Hover);
    ImGui::GetWindowDrawList()->AddRectFilled(r.min, ImVec2(r.min.x + 1, r.max.y), to_packed(palette.hairline));
}

void settings_button(UiApp& app, const Palette& palette, float width) {
    const std::string_view name = t("Settings");
    const Response r = allocate(ImVec2(width, kSettingsButtonSize), widget_id("top-bar", "settings"), Sense::Click);
    // Ctrl+Tab into the bar lands here rather than on the window's close button.
    land_here_on_arrival(widget_id("top-bar", "settings"), r.min, r.max);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (r.hovered) draw->AddRectFilled(r.min, r.max, to_packed(palette.inverse_fill));
    draw->AddRectFilled(r.min, ImVec2(r.min.x + 1, r.max.y), to_packed(palette.hairline));
    paint_gear(draw, ImVec2((r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f), 17,
               r.hovered ? palette.inverse_text : palette.text_muted);
    tooltip_on_hover(r, name);
    hand_cursor_on_hover(r);
    report_access(AccessRole::Button, name, r);
    if (r.clicked) app.dialog = Dialog(dialogs::Settings{});
}

// The window's own buttons after a separator, left to right as they read:
// Minimize, Maximize (or Restore), Close at the right edge.
void caption_buttons(DesktopKind kind, const Palette& palette, float width) {
    if (kind != DesktopKind::Windows) return;
    WindowControl& control = window_control();
    separator_slot(palette);
    if (caption_button(CaptionKind::Minimize, kBarHeight, width).clicked) control.requests.minimise = true;
    const bool maximised = control.is_maximised();
    if (caption_button(maximised ? CaptionKind::Restore : CaptionKind::Maximize, kBarHeight, width).clicked)
        control.requests.set_maximised = !maximised;
    if (caption_button(CaptionKind::Close, kBarHeight, width).clicked) control.requests.close = true;
}

// What the right-hand group takes: the settings button and, on Windows, the
// separator and the three caption buttons.
float right_group_width(DesktopKind kind) {
    return kSettingsButtonSize + (kind == DesktopKind::Windows ? 1 + 3 * kCaptionWidth : 0);
}

// The share of their widths the group's buttons keep in a bar `width` wide:
// all of it where the group fits, else as much as makes it fit (a small
// window zoomed far in), so that no button lies past the bar's left edge.
float right_group_share(DesktopKind kind, float width) {
    const float separator = kind == DesktopKind::Windows ? 1 : 0;
    const float buttons = right_group_width(kind) - separator;
    return std::clamp((width - separator) / buttons, 0.0f, 1.0f);
}

}  // namespace

void top_bar(UiApp& app, HostServices& host) {
    const Palette& palette = effective_palette();
    const DesktopKind kind = host.desktop_kind();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, ImGui::GetStyle().ItemSpacing.y));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = std::max(0.0f, ImGui::GetContentRegionAvail().x);
    if (kind != DesktopKind::Other) drag_area(app, origin, ImVec2(origin.x + width, origin.y + kBarHeight));

    // The right-hand group against the right edge, drawn as it reads, so that
    // Tab meets the settings button first and the window's Close last.
    const float share = right_group_share(kind, width);
    const float right_used = std::min(right_group_width(kind), width);
    begin_row_at_end(kBarHeight, right_used);
    settings_button(app, palette, kSettingsButtonSize * share);
    caption_buttons(kind, palette, kCaptionWidth * share);
    end_row();
    if (kind != DesktopKind::Other)
        caption_under_dialog(app, WindowArea{origin.x + kDragInset, origin.y + kDragInset,
                                             origin.x + width - right_used, origin.y + kBarHeight});
    else
        window_control().caption.reset();

    // The left-hand group: the optional gap, the logo and the title while it fits.
    float x = origin.x + (kind == DesktopKind::MacOs ? kMacTrafficLightGap : 0);
    // A window too narrow for the logo's slot beside the buttons (a small one
    // zoomed far in) narrows the slot, and leaves the logo out once the picture
    // no longer fits: it never lies over the settings button.
    const float slot_width = std::clamp(origin.x + width - right_used - x, 0.0f, kLogoSlotWidth);
    const ImVec2 slot_min(x, origin.y);
    const ImVec2 slot_max(x + slot_width, origin.y + kBarHeight);
    if (slot_width >= kLogoWidth) {
        // The logo claims no pointer: pressing on it still moves the window.
        const ImVec2 logo_min((slot_min.x + slot_max.x) * 0.5f - kLogoWidth / 2, origin.y + 14);
        const ImVec2 logo_max(logo_min.x + kLogoWidth, logo_min.y + 20);
        paint_brand_logo(ImGui::GetWindowDrawList(), logo_min, logo_max, palette.dark);
        report_access(AccessRole::Image, t("Marovela"), Response{logo_min, logo_max});
    }
    x = slot_max.x;

    const std::string_view title = t("Marovela range");
    const Galley galley = text_galley(FontFamily::Monospace, 11, title, 1.65f);
    const float room = origin.x + width - right_used - x;
    if (room >= galley.size.x + 17) {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->AddRectFilled(ImVec2(x, origin.y), ImVec2(x + 1, origin.y + kBarHeight), to_packed(palette.hairline));
        x += 1 + 16;
        const ImVec2 at(x, origin.y + (kBarHeight - galley.size.y) * 0.5f);
        paint_galley(draw, galley, at, palette.text_muted);
        report_access(AccessRole::Label, title, Response{at, ImVec2(at.x + galley.size.x, at.y + galley.size.y)});
    }
    ImGui::PopStyleVar();
}

}  // namespace marovela::ui
