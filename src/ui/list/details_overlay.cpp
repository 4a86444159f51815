// The details overlay: opening state, scrim, sheet and lightbox.
#include "ui/list/details_overlay.hpp"

#include "ui/app/app_actions.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/context_state.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/reading.hpp"
#include "ui/kit/keyboard/requests.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/scrollbars.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/details_geometry.hpp"
#include "ui/list/details_panel.hpp"
#include "ui/list/picture_gallery.hpp"
#include "ui/list/pictures.hpp"
#include "ui/list/table_cells.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace marovela::ui {
namespace {

using i18n::t;

constexpr float kOpenSeconds = 0.22f;
constexpr ImGuiWindowFlags kAreaFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
// The sheet itself takes the keyboard: its buttons and links are reached by the
// arrows like the window's; so does the lightbox, over it.
constexpr ImGuiWindowFlags kSheetFlags = kAreaFlags & ~ImGuiWindowFlags_NoNav;

// Where the keyboard was before the sheet took it, so that it goes back there
// when the sheet closes; the sheet's pane that has it now; and whether the
// lightbox over the pane holds it.
struct SheetKeyboard {
    ImGuiID pane = 0;
    ImGuiID pane_window = 0;
    ImGuiID return_to = 0;
    bool in_lightbox = false;
};

// Whether the sheet's pane is to take the keyboard as it begins: when the sheet
// opens or shows another app. Call just before the pane begins.
bool take_keyboard(ImGuiID pane) {
    SheetKeyboard& keyboard = context_state<SheetKeyboard>();
    if (keyboard.pane == pane) return false;
    const ImGuiWindow* current = GImGui->NavWindow;
    // The area itself, not its window: focusing a list area again brings back the
    // control it last had (the card's "Learn more"), where its window would bring
    // back the window's own last control.
    if (keyboard.pane == 0) keyboard.return_to = current != nullptr ? current->ID : 0;
    keyboard.pane = pane;
    return true;
}

// Hands the keyboard back to the area that had it before the sheet opened.
void give_keyboard_back() {
    SheetKeyboard& keyboard = context_state<SheetKeyboard>();
    if (keyboard.pane == 0) return;
    keyboard.pane = 0;
    keyboard.in_lightbox = false;
    give_keyboard_back_to(keyboard.return_to);
}

// Moves the sheet's openness a frame's time towards open or closed and answers it
// eased; while it has not arrived, the next frame is wanted at once.
float animate_open(UiApp& app, bool open) {
    float& linear = app.drawer_openness;
    const float target = open ? 1.0f : 0.0f;
    if (app.reduced_motion || !std::isfinite(linear)) {
        linear = target;
    } else {
        const float step = ImGui::GetIO().DeltaTime / kOpenSeconds;
        linear = open ? std::min(1.0f, linear + step) : std::max(0.0f, linear - step);
    }
    if (linear != target) request_frame_at_once();
    return ease_out_cubic(linear);
}

// Whether a modal dialog or a menu is open over the window. The dialog host draws
// after this overlay, so this is its state since the last frame.
bool popup_open() { return GImGui->OpenPopupStack.Size > 0; }
bool modal_open() { return ImGui::GetTopMostPopupModal() != nullptr; }

// The overlay's areas lie above the window's views in this order: scrim, sheet,
// lightbox. While a menu or a modal is open it stays above them.
void keep_in_front() {
    if (!popup_open()) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

// The content drawn into a draw list since `from` at the given opacity.
void fade_vertices(ImDrawList* draw, int from, float opacity) {
    if (opacity >= 1.0f) return;
    for (int i = from; i < draw->VtxBuffer.Size; ++i) {
        ImU32& col = draw->VtxBuffer[i].col;
        const auto alpha = static_cast<ImU32>(static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xFF) * opacity + 0.5f);
        col = (col & ~IM_COL32_A_MASK) | (std::min<ImU32>(alpha, 255) << IM_COL32_A_SHIFT);
    }
}

// Whether the key went down in this frame; a held key's repeats don't count, so
// that holding Escape closes the lightbox and not the sheet under it as well.
bool key_went_down(ImGuiKey key) {
    const int index = ImGui::GetKeyIndex(key);
    return index >= 0 && ImGui::IsKeyPressed(index, false);
}

std::vector<std::string_view> navigation_list(const UiApp& app, DetailsLookup details_for, std::string_view shown) {
    std::vector<std::string_view> ids;
    for (const std::string_view id : visible_app_ids(app))
        if (details_for(id) != nullptr) ids.push_back(id);
    if (std::find(ids.begin(), ids.end(), shown) != ids.end()) return ids;
    ids.clear();
    for (const AppEntry& entry : app.apps)
        if (details_for(entry.id()) != nullptr) ids.push_back(entry.id());
    return ids;
}

void lightbox(UiApp& app, const AppDetails& details, const Palette& palette, ImVec2 screen_min, ImVec2 screen) {
    const std::size_t n = details.pictures.size();
    if (n == 0) {
        app.lightbox_open = false;
        return;
    }
    const std::size_t i = current_picture(app.picture_index, n);
    const std::string_view name = details.pictures[i];

    ImGui::SetNextWindowPos(screen_min);
    ImGui::SetNextWindowSize(screen);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("details-lightbox", nullptr, kSheetFlags);
    ImGui::PopStyleVar(2);
    keep_in_front();
    // It holds the keyboard while it is open, on its own buttons: Tab goes round
    // them, and nothing below the backdrop acts on a key.
    if (SheetKeyboard& keyboard = context_state<SheetKeyboard>(); !keyboard.in_lightbox) {
        keyboard.in_lightbox = true;
        take_keyboard_here();
    }
    // Its dark backdrop over the whole window stops every click on the sheet.
    mark_access_area(AccessArea::Sheet);
    mark_access_backdrop();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(screen_min, ImVec2(screen_min.x + screen.x, screen_min.y + screen.y),
                        to_packed(Rgba{0, 0, 0, 232}));

    const LightboxRect box = lightbox_rect(screen.x, screen.y);
    const ImVec2 min(screen_min.x + box.x, screen_min.y + box.y);
    const ImVec2 max(min.x + box.width, min.y + box.height);
    bool shown = false;
    if (const std::optional<LoadedPicture> loaded = loaded_picture(app, details.id, name))
        shown = draw_picture(loaded->address, *loaded->bytes, min, max).has_value();
    if (!shown)
        picture_placeholder(min, max, "lightbox-placeholder", picture_error(app, details.id, name), palette.surface,
                            palette.text_faint, /*lightbox_style=*/true);
    hairline_rect(draw, ImVec2(min.x - 1, min.y - 1), ImVec2(max.x + 1, max.y + 1), Rgba{40, 40, 40, 40});

    // The close button first, at the window's top right corner: the one the
    // keyboard starts on.
    ImGui::SetCursorScreenPos(ImVec2(screen_min.x + screen.x - 16 - 34, screen_min.y + 16));
    const Response close = lightbox_close_button();

    const std::string caption = lightbox_caption({}, i, n);
    if (!caption.empty()) {
        const Galley galley = text_galley(FontFamily::Monospace, 11, caption, 1.65f);
        paint_galley(draw, galley,
                     ImVec2(screen_min.x + screen.x * 0.5f - galley.size.x * 0.5f, max.y + 14),
                     Rgba{190, 190, 190, 190});
    }

    bool on_button = close.hovered;
    if (n >= 2) {
        const float top = (min.y + max.y) * 0.5f - 18;
        const Response previous = picture_nav_button(ImVec2(min.x - 16 - 36, top), ImVec2(min.x - 16, top + 36),
                                                     "zoom-prev", true, t("Previous picture (←)"), palette);
        const Response next = picture_nav_button(ImVec2(max.x + 16, top), ImVec2(max.x + 16 + 36, top + 36),
                                                 "zoom-next", false, t("Next picture (→)"), palette);
        if (previous.clicked) app.picture_index = previous_picture(app.picture_index, n);
        if (next.clicked) app.picture_index = next_picture(app.picture_index, n);
        on_button = on_button || previous.hovered || next.hovered;
    }
    const bool backdrop_click = !on_button && ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    ImGui::End();
    if (close.clicked || backdrop_click) app.lightbox_open = false;
}

}  // namespace

void picture_keys(UiApp& app, std::size_t count, bool left, bool right) {
    // With a control focused from the keyboard the arrows move between controls.
    const ImGuiContext& g = *GImGui;
    const bool control_focused = (g.IO.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) != 0 && g.NavId != 0 &&
                                 !g.NavDisableHighlight;
    if (count < 2 || ImGui::GetIO().WantTextInput || g.ActiveId != 0 || control_focused) return;
    if (right) app.picture_index = next_picture(app.picture_index, count);
    if (left) app.picture_index = previous_picture(app.picture_index, count);
}

void details_overlay(UiApp& app) { details_overlay(app, app_details_for); }

void details_overlay(UiApp& app, DetailsLookup details_for) {
    // 1. Which app, and whether open.
    bool open = false;
    if (app.selected_app) {
        open = true;
        if (app.selected_app != app.drawer_app) {
            app.drawer_app = app.selected_app;
            request_pictures(app, *app.drawer_app, details_for(*app.drawer_app));
        }
    }
    // 2. The eased openness.
    const float t = animate_open(app, open);
    if (!open) give_keyboard_back();
    if (!app.drawer_app) return;
    const AppDetails* details = details_for(*app.drawer_app);
    if (details == nullptr) {
        app.selected_app.reset();
        app.drawer_app.reset();
        return;
    }
    if (t <= 0 && !open) {
        app.drawer_app.reset();
        return;
    }
    const AppEntry* found = app.find_app(*app.drawer_app);
    if (found == nullptr) return;
    const AppEntry entry = clone_app_entry(*found);
    const std::string shown = *app.drawer_app;

    // Keys, only while the sheet is open and no dialog or modal alert shows.
    if (open && !app.dialog && !modal_open()) {
        // Escape closes a menu open over the sheet first: the toolkit closes it
        // as the frame starts when keyboard navigation is on, the sheet closes it
        // otherwise. Either way the sheet stays.
        if (key_went_down(ImGuiKey_Escape) && popup_open()) {
            ImGui::ClosePopupToLevel(GImGui->OpenPopupStack.Size - 1, true);
        } else if (key_went_down(ImGuiKey_Escape) && !popup_closed_by_key_this_frame()) {
            if (app.lightbox_open)
                app.lightbox_open = false;
            else
                app.selected_app.reset();
        }
        picture_keys(app, details->pictures.size(), key_went_down(ImGuiKey_LeftArrow),
                     key_went_down(ImGuiKey_RightArrow));
    }
    // Closed in this frame or before: the sheet fades out, and what fades is
    // neither a cover of the window below nor a place for the keyboard, which is
    // back where it came from as the close begins, so that a key pressed during
    // the fade acts from there.
    const bool closing = !app.selected_app.has_value();
    if (closing) {
        app.lightbox_open = false;
        give_keyboard_back();
    }

    const Palette& palette = effective_palette();
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 screen_min = viewport->Pos;
    const ImVec2 screen = viewport->Size;
    const SheetSize size = sheet_size(screen.x, screen.y);
    const std::vector<std::string_view> candidates = navigation_list(app, details_for, shown);
    const DrawerNeighbours neighbours = drawer_neighbours(candidates, shown);
    const float opacity = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 1.0f;

    // Scrim.
    ImGui::SetNextWindowPos(screen_min);
    ImGui::SetNextWindowSize(screen);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags fading = closing ? ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav : 0;
    ImGui::Begin("details-scrim", nullptr, kAreaFlags | ImGuiWindowFlags_NoBringToFrontOnFocus | fading);
    ImGui::PopStyleVar();
    keep_in_front();
    mark_access_area(AccessArea::Sheet);
    if (!closing) mark_access_backdrop();
    ImGui::GetWindowDrawList()->AddRectFilled(screen_min, ImVec2(screen_min.x + screen.x, screen_min.y + screen.y),
                                              IM_COL32(0, 0, 0, scrim_alpha(t, palette.dark)));
    if (!closing) {
        const Response scrim = interact(screen_min, ImVec2(screen_min.x + screen.x, screen_min.y + screen.y),
                                        ImGui::GetID("details-scrim"), Sense::Click);
        if (scrim.clicked) app.selected_app.reset();
    }
    ImGui::End();

    // Sheet.
    const ImVec2 sheet_min(screen_min.x + (screen.x - size.width) * 0.5f,
                           screen_min.y + (screen.y - size.height) * 0.5f + (1 - t) * 24);
    const ImVec2 sheet_max(sheet_min.x + size.width, sheet_min.y + size.height);
    ImGui::SetNextWindowPos(sheet_min);
    ImGui::SetNextWindowSize(ImVec2(size.width, size.height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("details-drawer", nullptr, kSheetFlags | fading);
    ImGui::PopStyleVar(2);
    keep_in_front();
    // The sheet lies over the scrim: a point on it belongs to the sheet.
    mark_access_area(AccessArea::Sheet, /*covers_window=*/!closing);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRectFullScreen();
    const int first_vertex = draw->VtxBuffer.Size;
    const Rgba shadow = palette.dark ? Rgba{0, 0, 0, 140} : Rgba{0, 0, 0, 36};
    // A soft shadow 8 below, blurred over 24 points by stacked fading rectangles.
    for (int step = 12; step >= 1; --step) {
        const float grow = static_cast<float>(step) * 2;
        draw->AddRectFilled(ImVec2(sheet_min.x - grow, sheet_min.y + 8 - grow),
                            ImVec2(sheet_max.x + grow, sheet_max.y + 8 + grow),
                            to_packed(fade(shadow, 1.0f / 12.0f)), grow);
    }
    draw->PopClipRect();
    draw->AddRectFilled(sheet_min, sheet_max, to_packed(palette.window_fill));
    hairline_rect(draw, sheet_min, sheet_max, palette.border);

    const ImGuiID pane = ImGui::GetID(("details-scroll\x1f" + shown).c_str());
    const ScrollbarStyle previous =
        thin_scrollbars(pane, palette.window_fill, palette.dark, app_theme_accent(*entry.catalogue, palette));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    const bool took_keyboard = !closing && take_keyboard(pane);
    open_pane_at_top(pane);
    ImGui::BeginChild(pane, ImVec2(size.width, size.height), false, ImGuiWindowFlags_NoSavedSettings | fading);
    read_as_text();
    // The toolkit would only focus the pane: no control would hold the keyboard,
    // no ring would show, and the first arrow would only find the first control.
    if (took_keyboard) take_keyboard_here();
    context_state<SheetKeyboard>().pane_window = ImGui::GetCurrentWindow()->ID;
    ImDrawList* content = ImGui::GetWindowDrawList();
    const int first_content_vertex = content->VtxBuffer.Size;
    details_panel(app, entry, *details, palette, neighbours, size.wide);
    fade_vertices(content, first_content_vertex, opacity);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    restore_scrollbars(previous);
    fade_vertices(draw, first_vertex, opacity);
    ImGui::End();

    const bool lightbox_shown = !closing && app.lightbox_open;
    if (lightbox_shown) lightbox(app, *details, palette, screen_min, screen);
    // The lightbox closed: the keyboard goes back to the sheet, to the control
    // it held there (the picture that opened it).
    if (SheetKeyboard& keyboard = context_state<SheetKeyboard>(); keyboard.in_lightbox && !lightbox_shown) {
        keyboard.in_lightbox = false;
        if (!closing) give_keyboard_back_to(keyboard.pane_window);
    }
    // Escape, the scrim or a button of the sheet closed or switched it in this
    // frame: the animation starts in the next, which must come without input.
    if (app.selected_app != app.drawer_app) request_frame_at_once();
}

}  // namespace marovela::ui
