// Home and End in an open menu or drop-down list take the keyboard to its first
// and last entry, as in a list. The toolkit's own Home and End score from the
// menu's edge and land on the entry next to the first or the last one (or on
// the one past a separator); these keys are the menu's here, and no move of
// the toolkit's follows them.
//
// UI thread only, while the menu's window is drawn.
#pragma once

#include <imgui_internal.h>

namespace marovela::ui {

class MenuEnds {
public:
    // After each entry of the menu is drawn: the toolkit's last item.
    void entry();
    // After the menu's last entry, before its window ends: Home or End pressed
    // in this frame, with the keyboard in this menu, puts it on the first or
    // last entry, scrolled into view, its highlight showing.
    void finish() const;

private:
    ImGuiID m_first = 0;
    ImGuiID m_last = 0;
    ImRect m_first_rect;
    ImRect m_last_rect;
};

}  // namespace marovela::ui
