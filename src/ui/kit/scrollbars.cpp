// Thin and fading scroll bars of scrolling panes.
#include "ui/kit/scrollbars.hpp"

#include "ui/kit/keyboard/requests.hpp"

#include <imgui_internal.h>

#include <algorithm>

namespace marovela::ui {
namespace {

// Works out how the pointer stands to a scrolling pane from the windows the toolkit kept, then
// writes matching scroll-bar sizes and colours into the style shared by all windows.
// fade_scrollbars and thin_scrollbars hand back the style they found, which the caller gives to
// restore_scrollbars once the pane has ended. Opacities multiply the alpha already in the style,
// so without that restore one pane's fading would carry over into the next.
std::uint8_t saturate(unsigned value) { return static_cast<std::uint8_t>(std::min(255u, value)); }

// The pane as the toolkit kept it from the last frame: a child area of the
// current one, begun under that id, or a window of its own by that id.
ImGuiWindow* pane_window(ImGuiID pane) {
    ImGuiContext& g = *GImGui;
    if (g.CurrentWindow == nullptr) return nullptr;
    // A child matches only directly under the current window, so the state must be asked for from
    // the window that will begin the pane.
    for (ImGuiWindow* window : g.Windows) {
        if ((window->Flags & ImGuiWindowFlags_ChildWindow) != 0 && window->ChildId == pane &&
            window->ParentWindow == g.CurrentWindow)
            return window;
        if ((window->Flags & ImGuiWindowFlags_ChildWindow) == 0 && window->ID == pane) return window;
    }
    return nullptr;
}

bool is_scrollbar_of(ImGuiWindow* window, ImGuiID id) {
    // The toolkit uses id 0 for no active item, so 0 never counts as a bar.
    return id != 0 && (id == ImGui::GetWindowScrollbarID(window, ImGuiAxis_X) ||
                       id == ImGui::GetWindowScrollbarID(window, ImGuiAxis_Y));
}

bool pointer_on_scrollbar(ImGuiWindow* window, ImVec2 pointer) {
    if (window->ScrollbarX && ImGui::GetWindowScrollbarRect(window, ImGuiAxis_X).Contains(pointer)) return true;
    return window->ScrollbarY && ImGui::GetWindowScrollbarRect(window, ImGuiAxis_Y).Contains(pointer);
}

ScrollbarStyle current_scrollbars() {
    const ImGuiStyle& style = ImGui::GetStyle();
    return {style.ScrollbarSize, style.ScrollbarRounding, style.GrabMinSize,
            {style.Colors[ImGuiCol_ScrollbarBg], style.Colors[ImGuiCol_ScrollbarGrab],
             style.Colors[ImGuiCol_ScrollbarGrabHovered], style.Colors[ImGuiCol_ScrollbarGrabActive]}};
}

void apply_opacity(ScrollbarOpacity opacity) {
    ImVec4* colours = ImGui::GetStyle().Colors;
    colours[ImGuiCol_ScrollbarBg].w *= opacity.track;
    for (const ImGuiCol handle : {ImGuiCol_ScrollbarGrab, ImGuiCol_ScrollbarGrabHovered, ImGuiCol_ScrollbarGrabActive})
        colours[handle].w *= opacity.handle;
}

}  // namespace

ScrollbarOpacity scrollbar_opacity(ScrollPaneState state) {
    switch (state) {
    case ScrollPaneState::Rest: return {0.0f, 0.0f};
    case ScrollPaneState::Pointer: return {0.4f, 0.6f};
    case ScrollPaneState::Interacting: return {0.7f, 1.0f};
    }
    // Reached only by a value outside the enum; the colours then stay as they are.
    return {1.0f, 1.0f};
}

ScrollPaneState scroll_pane_state(ImGuiID pane) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = pane_window(pane);
    if (window == nullptr) return ScrollPaneState::Rest;
    // A drag that began on a bar holds wherever the pointer goes, until the button
    // is let go (the toolkit ends the drag only when the bar is drawn, later).
    if (g.ActiveIdWindow != nullptr && g.IO.MouseDown[ImGuiMouseButton_Left] &&
        ImGui::IsWindowChildOf(g.ActiveIdWindow, window, false) && is_scrollbar_of(g.ActiveIdWindow, g.ActiveId))
        return ScrollPaneState::Interacting;
    ImGuiWindow* hovered = g.HoveredWindow;
    if (hovered == nullptr || !ImGui::IsWindowChildOf(hovered, window, false)) return ScrollPaneState::Rest;
    const ImVec2 pointer = g.IO.MousePos;
    // The hovered window may be a pane nested in this one; its bars count for the outer pane as
    // well.
    if (pointer_on_scrollbar(hovered, pointer) || pointer_on_scrollbar(window, pointer))
        return ScrollPaneState::Interacting;
    return ScrollPaneState::Pointer;
}

ScrollbarStyle fade_scrollbars(ImGuiID pane) {
    // Must come before the fading, or the caller would put back colours already faded.
    const ScrollbarStyle previous = current_scrollbars();
    apply_opacity(scrollbar_opacity(scroll_pane_state(pane)));
    return previous;
}

// k is on the 0-255 scale: the track keeps (255 - k)/255 of the base and takes
// k/255 of the handle colour, each part rounded, the sum saturating at 255.
Rgba mix_track_colour(Rgba base, Rgba handle, unsigned k) {
    // A larger k would make the unsigned 255 - k wrap around.
    k = std::min(k, 255u);
    const auto mix = [k](std::uint8_t b, std::uint8_t h) {
        // Adding 127 before the division rounds to the nearest whole. With b = 200, h = 100 and k
        // = 36, 172 is kept and 14 added, giving 186.
        const unsigned kept = (b * (255 - k) + 127) / 255;
        const unsigned added = (h * k + 127) / 255;
        return saturate(kept + added);
    };
    return {mix(base.r, handle.r), mix(base.g, handle.g), mix(base.b, handle.b), mix(base.a, handle.a)};
}

ScrollbarStyle thin_scrollbars(ImGuiID pane, Rgba track_base, bool dark, Rgba handle, bool shown_at_rest) {
    const ScrollbarStyle previous = current_scrollbars();
    ImGuiStyle& style = ImGui::GetStyle();
    style.ScrollbarSize = kThinScrollbarWidth;
    style.ScrollbarRounding = 0;
    style.GrabMinSize = 12;
    const auto colour = [](Rgba rgba) { return ImGui::ColorConvertU32ToFloat4(to_packed(rgba)); };
    style.Colors[ImGuiCol_ScrollbarBg] = colour(mix_track_colour(track_base, handle, dark ? 36 : 26));
    style.Colors[ImGuiCol_ScrollbarGrab] = colour(fade(handle, 0.8f));
    style.Colors[ImGuiCol_ScrollbarGrabHovered] = colour(handle);
    style.Colors[ImGuiCol_ScrollbarGrabActive] = colour(handle);
    const ScrollPaneState state = scroll_pane_state(pane);
    // Only the rest state is lifted, to 0.4 and 0.6; a bar under the pointer or being dragged
    // still gets 0.7 and 1.0.
    apply_opacity(scrollbar_opacity(shown_at_rest && state == ScrollPaneState::Rest ? ScrollPaneState::Pointer : state));
    return previous;
}

void open_pane_at_top(ImGuiID pane) {
    ImGuiWindow* window = pane_window(pane);
    // Stands before the early return, so the request is made for a pane that is already showing
    // too, not just for one that is opening.
    if (window != nullptr) forget_keyboard_place_once_hidden(window->ID);
    // A pane that showed in the last frame keeps the scroll its user gave it. One with no window
    // yet goes on to the reset.
    if (window != nullptr && window->WasActive) return;
    // The toolkit applies this to whichever window begins next.
    ImGui::SetNextWindowScroll(ImVec2(0, 0));
}

void restore_scrollbars(const ScrollbarStyle& previous) {
    ImGuiStyle& style = ImGui::GetStyle();
    style.ScrollbarSize = previous.size;
    style.ScrollbarRounding = previous.rounding;
    style.GrabMinSize = previous.grab_min_size;
    // The indexes follow the order in which current_scrollbars fills the array; change both
    // together.
    style.Colors[ImGuiCol_ScrollbarBg] = previous.colours[0];
    style.Colors[ImGuiCol_ScrollbarGrab] = previous.colours[1];
    style.Colors[ImGuiCol_ScrollbarGrabHovered] = previous.colours[2];
    style.Colors[ImGuiCol_ScrollbarGrabActive] = previous.colours[3];
}

}  // namespace marovela::ui
