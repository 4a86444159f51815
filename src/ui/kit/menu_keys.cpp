// Home and End in a menu.
#include "ui/kit/menu_keys.hpp"

#include "ui/kit/keyboard/nav_state.hpp"
#include "ui/kit/repaint.hpp"

namespace marovela::ui {

// Notes the ID and rectangle of a menu's first and last enabled entries while they are drawn, then
// moves the keyboard to one of them on Home or End. entry() reads the toolkit's last-item data, so
// it has to run straight after each item. finish() comes after all the entries, with the menu
// still the current window, and does nothing when no enabled entry was noted.
void MenuEnds::entry() {
    const ImGuiContext& g = *GImGui;
    const ImGuiID id = g.LastItemData.ID;
    if (id == 0 || (g.LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0) return;
    if (m_first == 0) {
        m_first = id;
        m_first_rect = g.LastItemData.NavRect;
    }
    m_last = id;
    m_last_rect = g.LastItemData.NavRect;
}

void MenuEnds::finish() const {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* menu = g.CurrentWindow;
    if (m_first == 0 || menu == nullptr || g.NavWindow != menu || g.ActiveId != 0 || g.NavLayer != ImGuiNavLayer_Main ||
        (g.IO.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) == 0)
        return;
    const bool home = key_pressed_or_repeated(ImGuiKey_Home);
    const bool end = key_pressed_or_repeated(ImGuiKey_End);
    // Neither key pressed, or both in one frame, leaves the focus where it is.
    if (home == end) return;
    // The toolkit's move for the key, scored while the entries were drawn.
    ImGui::NavMoveRequestCancel();
    const ImRect& rect = home ? m_first_rect : m_last_rect;
    ImGui::SetNavID(home ? m_first : m_last, ImGuiNavLayer_Main, menu->DC.NavFocusScopeIdCurrent,
                    ImGui::WindowRectAbsToRel(menu, rect));
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = g.NavMousePosDirty = true;
    if (!menu->ClipRect.Contains(rect)) ImGui::ScrollToRectEx(menu, rect, ImGuiScrollFlags_KeepVisibleEdgeY);
    request_frame_at_once();
}

}  // namespace marovela::ui
