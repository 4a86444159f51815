// The frame function of the main window.
#include "ui/window/update_ui.hpp"

#include "ui/i18n/languages.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/keyboard/frame.hpp"
#include "ui/kit/keyboard/part_switch.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/scrollbars.hpp"
#include "ui/kit/theme.hpp"
#include "ui/list/details_overlay.hpp"
#include "ui/views/toast_layer.hpp"
#include "ui/window/central_panel.hpp"
#include "ui/window/dialog_host.hpp"
#include "ui/window/status_line.hpp"
#include "ui/window/top_bar.hpp"
#include "ui/window/window_control.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace marovela::ui {
namespace {

// A key press of this frame, consumed: later readers see a key already held.
bool consume_press(int key) {
    ImGuiIO& io = ImGui::GetIO();
    if (key < 0 || key >= static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) return false;
    if (!io.KeysDown[key] || io.KeysDownDuration[key] != 0.0f) return false;
    io.KeysDownDuration[key] = std::max(io.DeltaTime, 1e-6f);
    return true;
}

bool command_held(DesktopKind kind) {
    const ImGuiIO& io = ImGui::GetIO();
    return kind == DesktopKind::MacOs ? io.KeySuper : io.KeyCtrl;
}

void minimise_shortcut(DesktopKind kind) {
    if (kind != DesktopKind::MacOs || !ImGui::GetIO().KeySuper) return;
    if (consume_press(window_control().keys.m)) window_control().requests.minimise = true;
}

// The language the settings choose, or English while a Chinese or Japanese
// choice has no face to draw it with.
const i18n::Language& wanted_language(const UiApp& app) {
    const i18n::Language* language = i18n::language_by_code(app.settings.language);
    if (language == nullptr) language = &i18n::detect_system_language();
    if (language->cjk_script != i18n::CjkScript::None && !load_cjk_font(*language))
        language = i18n::language_by_code("en");
    return *language;
}

bool lacks_fonts_for(const UiApp& app, const i18n::Language& language) {
    if (language.cjk_script == i18n::CjkScript::None) return false;
    return app.cjk_language == nullptr || app.cjk_language->code != language.code;
}

// The toolkit's font atlas is locked inside a frame, so a language that needs
// another face is shown only from the frame after the shell has installed the
// face between frames (install_language_fonts); until then its letters would all
// be the font's "?". See waits_for_face.
void language_and_fonts(UiApp& app) {
    const i18n::Language& language = wanted_language(app);
    if (!lacks_fonts_for(app, language)) i18n::set_current_language(language);
}

// Whether the frame just drawn chose a language whose face is not installed yet
// (at its start, or on the way, in the settings): it was drawn in the language
// shown so far, so that every window and the keyboard's place stay as they are,
// and is blanked; the next frame, at once, has the face and shows the language.
bool waits_for_face(const UiApp& app) { return lacks_fonts_for(app, wanted_language(app)); }

// Covers the whole frame in the window's fill, over every window and popup.
void blank_frame(const Palette& palette) {
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize, to_packed(palette.window_fill));
}

}  // namespace

bool install_language_fonts(UiApp& app) {
    const i18n::Language& language = wanted_language(app);
    if (!lacks_fonts_for(app, language)) return false;
    // Installed between frames, the face draws from the next frame on: the frame
    // that waited for it was the blank one.
    install_fonts(ImGui::GetCurrentContext(), &language);
    app.cjk_language = &language;
    return true;
}

namespace {

// The command-plus-wheel zoom of this frame, taken from the wheel so that the
// view under the pointer does not scroll as well; 1 when there was none.
float zoom_multiplier(DesktopKind kind) {
    ImGuiIO& io = ImGui::GetIO();
    if (!command_held(kind) || io.MouseWheel == 0.0f) return 1.0f;
    const float factor = std::pow(1.1f, io.MouseWheel);
    io.MouseWheel = 0;
    io.MouseWheelH = 0;
    return factor;
}

void zoom(UiApp& app, DesktopKind kind) {
    float multiplier = zoom_multiplier(kind);
    if (!std::isnormal(multiplier) || multiplier < 0) multiplier = 1.0f;
    if (app.dialog && std::holds_alternative<dialogs::Notes>(*app.dialog)) {
        const ShortcutKeys& keys = window_control().keys;
        const bool command = command_held(kind);
        const bool reset = command && consume_press(keys.zero);
        bool zoom_in = command && consume_press(keys.plus);
        if (command && !zoom_in) zoom_in = consume_press(keys.equals);
        const bool zoom_out = command && consume_press(keys.minus);
        app.zoom = next_notes_zoom(app.zoom, multiplier, reset, zoom_in, zoom_out);
        return;
    }
    if (multiplier == 1.0f) return;
    float& factor = window_control().zoom_factor;
    const float z = std::clamp(factor * multiplier, kMinUiZoom, kMaxUiZoom);
    if (z != factor) factor = z;
}

// The wheel over a scrolled area at its end scrolls the area around it, as it
// does in a browser: the list at its top, turned up, scrolls the main area back
// to the banners above it. The toolkit scrolls only the area under the pointer
// (or the nearest one around it that can scroll at all), which then stays put.
void chain_wheel() {
    ImGuiContext& g = *GImGui;
    const float wheel = g.IO.MouseWheel;
    if (wheel == 0.0f || g.IO.KeyCtrl || g.IO.KeyShift) return;
    if ((g.ActiveId != 0 && g.ActiveIdUsingMouseWheel) ||
        (g.HoveredIdPreviousFrame != 0 && g.HoveredIdPreviousFrameUsingMouseWheel))
        return;
    constexpr ImGuiWindowFlags kNoWheel = ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoMouseInputs;
    // The area the toolkit gave the wheel to, as it picks it.
    ImGuiWindow* window = g.WheelingWindow != nullptr ? g.WheelingWindow : g.HoveredWindow;
    while (window != nullptr && (window->Flags & ImGuiWindowFlags_ChildWindow) != 0 &&
           (window->ScrollMax.y == 0.0f || (window->Flags & kNoWheel) == ImGuiWindowFlags_NoScrollWithMouse))
        window = window->ParentWindow;
    if (window == nullptr || (window->Flags & ImGuiWindowFlags_ChildWindow) == 0 || (window->Flags & kNoWheel) != 0)
        return;
    const auto can_scroll = [wheel](const ImGuiWindow& area) {
        return wheel > 0 ? area.Scroll.y > 0 : area.Scroll.y < area.ScrollMax.y;
    };
    if (can_scroll(*window)) return;
    for (ImGuiWindow* outer = window->ParentWindow; outer != nullptr;
         outer = (outer->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? outer->ParentWindow : nullptr) {
        if ((outer->Flags & kNoWheel) != 0 || !can_scroll(*outer)) continue;
        // The toolkit's own step for the area.
        const float step = std::floor(std::min(5 * outer->CalcFontSize(), outer->InnerRect.GetHeight() * 0.67f));
        ImGui::SetScrollY(outer, outer->Scroll.y - wheel * step);
        return;
    }
}

void theme(UiApp& app) {
    const auto choice = static_cast<std::uint8_t>(app.settings.theme);
    if (choice != app.applied_theme) {
        apply_theme(ImGui::GetCurrentContext(), app.settings.theme);
        app.applied_theme = choice;
    }
    use_effective_style();
}

// The toolkit keeps no animation time or smooth scrolling in its style; the views
// that animate read UiApp::reduced_motion themselves, so only the answer is kept.
void reduced_motion(UiApp& app, HostServices& host) {
    const double now = ImGui::GetTime();
    if (now >= app.next_motion_check) {
        app.reduced_motion = host.reduced_motion();
        app.next_motion_check = now + 1.0;
    }
    const auto motion = static_cast<std::uint8_t>(app.reduced_motion);
    if (app.applied_motion != motion) app.applied_motion = motion;
}

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoScrollWithMouse;
// The main area scrolls as a whole where the list, which keeps room for a row of
// its controls, would not fit below the banners and the toolbar.
constexpr ImGuiWindowFlags kScrollingPanelFlags =
    kPanelFlags & ~(ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);

// A fixed area of the window filled with the palette's window fill, with an
// inner margin of `side` left and right and `top` above the content; its
// controls tell accessibility clients they lie in `area`.
template <class Body>
void panel(const char* id, AccessArea area, ImVec2 pos, ImVec2 size, float side, float top, Rgba fill, Body&& body,
           ImGuiWindowFlags flags = kPanelFlags) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(side, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    // Each keeps the size it is given (a status bar shortened in a short
    // window), never grown to the toolkit's least window size past its share.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(to_packed(fill)));
    // Its scroll bar, where it has one, fades as every pane's does.
    const ScrollbarStyle previous = fade_scrollbars(ImHashStr(id));
    const bool open = ImGui::Begin(id, nullptr, flags);
    restore_scrollbars(previous);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
    mark_access_area(area);
    if (open) {
        if (top > 0) ImGui::SetCursorPosY(top);
        body();
    }
    ImGui::End();
}

void window_frame(const Palette& palette) {
    const WindowControl& control = window_control();
    if (control.is_maximised() || control.fullscreen) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    hairline_rect(draw, ImVec2(0, 0), display, palette.hairline);
    if (!ImGui::IsMousePosValid()) return;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const std::optional<ResizeDirection> zone = resize_zone(mouse.x, mouse.y, display.x, display.y);
    if (!zone) return;
    switch (*zone) {
    case ResizeDirection::North:
    case ResizeDirection::South: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS); break;
    case ResizeDirection::West:
    case ResizeDirection::East: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW); break;
    case ResizeDirection::NorthWest:
    case ResizeDirection::SouthEast: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE); break;
    case ResizeDirection::NorthEast:
    case ResizeDirection::SouthWest: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNESW); break;
    }
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) window_control().requests.begin_resize = zone;
}

}  // namespace

float next_notes_zoom(float zoom, float multiplier, bool reset, bool zoom_in, bool zoom_out) {
    if (reset) return 1.0f;
    if (!std::isnormal(multiplier) || multiplier < 0) multiplier = 1.0f;
    const float step = zoom_in && !zoom_out ? 0.1f : zoom_out && !zoom_in ? -0.1f : 0.0f;
    return std::clamp(multiplier * (zoom + step), kMinNotesZoom, kMaxNotesZoom);
}

namespace {

constexpr const char* kTopBarWindow = "##top-bar";
constexpr const char* kCentralWindow = "##central";
constexpr const char* kStatusBarWindow = "##status-bar";
// Drawn by the toast layer.
constexpr const char* kToastsWindow = "##toasts";

void draw_frame(UiApp& app, const PassContext& pass, HostServices& host) {
    const DesktopKind kind = host.desktop_kind();
    minimise_shortcut(kind);
    // Sizes a view asked for in the last frame, baked before anything is drawn,
    // unless the windowing layer bakes them between frames.
    if (!window_control().bakes_fonts_between_frames) bake_wanted_fonts();
    language_and_fonts(app);
    if (!app.fonts_ready) {
        app.fonts_ready = true;
        request_frame_at_once();
        return;
    }
    zoom(app, kind);
    chain_wheel();
    theme(app);
    reduced_motion(app, host);
    app.community_link = host.discord_link();
    const Palette& palette = effective_palette();

    const ImVec2 display = ImGui::GetIO().DisplaySize;
    panel(kTopBarWindow, AccessArea::TopBar, ImVec2(0, 0), ImVec2(display.x, kTopBarHeight), 0, 0, palette.window_fill,
          [&] {
              top_bar(app, host);
              // The panel's separator along its lower edge.
              ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, kTopBarHeight - 1), ImVec2(display.x, kTopBarHeight),
                                                        to_packed(palette.hairline));
          });
    // The main area keeps the toolkit's least window height, which the status
    // bar gives up in a short window zoomed far in: the panels tile the window,
    // none lying over the next.
    const float least_central = ImGui::GetStyle().WindowMinSize.y;
    const float status_height =
        std::clamp(display.y - kTopBarHeight - least_central, 0.0f, kStatusBarHeight);
    panel(kStatusBarWindow, AccessArea::StatusBar, ImVec2(0, display.y - status_height), ImVec2(display.x, status_height),
          20, 0, palette.window_fill, [&] { status_line(app); });
    const float central_height = std::max(0.0f, display.y - kTopBarHeight - status_height);
    panel(kCentralWindow, AccessArea::Main, ImVec2(0, kTopBarHeight), ImVec2(display.x, central_height),
          main_area_side_margin(display.x), kMainAreaTopMargin, palette.window_fill,
          [&] { central_panel(app, to_packed(palette.text_muted)); }, kScrollingPanelFlags);

    details_overlay(app);
    dialog_host(app, host);
    draw_toasts(app, palette, pass.ui_time);
    // Ctrl+Tab goes from the top bar to the main area, the status bar and the
    // toasts while any are shown, and round.
    install_keyboard_frame();
    keyboard_parts({kTopBarWindow, kCentralWindow, kStatusBarWindow, kToastsWindow});
    // A size that stood in for a missing one is replaced in the next frame, or
    // when the windowing layer bakes it.
    if (fonts_wanted() && !window_control().bakes_fonts_between_frames) request_frame_at_once();
    if (kind == DesktopKind::Windows) window_frame(palette);
    if (waits_for_face(app)) {
        blank_frame(palette);
        request_frame_at_once();
    }
}

}  // namespace

void update_ui(UiApp& app, PassContext& pass, HostServices& host) {
    draw_frame(app, pass, host);
    // Every wish of the frame's drawing for the next frame reaches the loop here.
    pass.request_repaint_after(take_frame_repaint());
}

}  // namespace marovela::ui
