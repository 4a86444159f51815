// Reading scrolled areas by keyboard.
#include "ui/kit/keyboard/reading.hpp"

#include "ui/kit/keyboard/place.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <optional>

namespace marovela::ui {
namespace {

bool can_scroll(const ImGuiWindow& window) { return window.ScrollMax.y > 0; }

bool is_menu(const ImGuiWindow& window) {
    const ImGuiWindowFlags flags = window.RootWindow->Flags;
    return (flags & ImGuiWindowFlags_Popup) != 0 && (flags & ImGuiWindowFlags_Modal) == 0;
}

// The nearest scrolling area around the control that holds the keyboard.
ImGuiWindow* area_around(ImGuiWindow* nav) {
    if (nav == nullptr || is_menu(*nav)) return nullptr;
    for (ImGuiWindow* window = nav; window != nullptr;
         window = (window->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? window->ParentWindow : nullptr)
        if (can_scroll(*window)) return window;
    return nullptr;
}

// The area the keyboard reads: the one around the control that holds it, or,
// when the control lies outside any (a dialog's footer, the list's toolbar), the
// largest scrolling area of the same window. `last_frame` is the number of the
// frame the toolkit last drew.
ImGuiWindow* reading_area(ImGuiContext& g, ImGuiWindow* nav, int last_frame) {
    if (ImGuiWindow* around = area_around(nav)) return around;
    if (nav == nullptr || is_menu(*nav)) return nullptr;
    ImGuiWindow* largest = nullptr;
    float largest_area = 0;
    for (ImGuiWindow* window : g.Windows) {
        if ((window->Flags & ImGuiWindowFlags_ChildWindow) == 0 || window->RootWindow != nav->RootWindow ||
            window->LastFrameActive != last_frame || !can_scroll(*window))
            continue;
        const float area = window->InnerClipRect.GetWidth() * window->InnerClipRect.GetHeight();
        if (area > largest_area) {
            largest = window;
            largest_area = area;
        }
    }
    return largest;
}

// One line of the area's text: what an arrow scrolls.
float line_height(ImGuiContext& g, ImGuiWindow& area) { return area.CalcFontSize() + g.Style.ItemSpacing.y; }

ImRect absolute(ImGuiWindow& window, const ImRect& relative) {
    const ImVec2 at = window.DC.CursorStartPos;
    return ImRect(relative.Min.x + at.x, relative.Min.y + at.y, relative.Max.x + at.x, relative.Max.y + at.y);
}

void scroll_to(ImGuiWindow& area, float y) { ImGui::SetScrollY(&area, std::clamp(y, 0.0f, area.ScrollMax.y)); }

// The result the toolkit is about to take for the move it scored, as it chooses.
const ImGuiNavItemData* pending_result(ImGuiContext& g) {
    const ImGuiNavItemData& local = g.NavMoveResultLocal;
    const ImGuiNavItemData& other = g.NavMoveResultOther;
    const ImGuiNavItemData* result = local.ID != 0 ? &local : other.ID != 0 ? &other : nullptr;
    if (result == &local && other.ID != 0 && other.Window != nullptr && other.Window->ParentWindow == g.NavWindow &&
        (other.DistBox < local.DistBox || (other.DistBox == local.DistBox && other.DistCenter < local.DistCenter)))
        result = &other;
    return result;
}

void drop_move(ImGuiContext& g) {
    g.NavMoveSubmitted = g.NavMoveScoringItems = g.NavMoveForwardToNextFrame = false;
    g.NavMoveDir = ImGuiDir_None;
    g.NavAnyRequest = g.NavInitRequest;
}

bool pressed(ImGuiKey key) {
    const int index = ImGui::GetKeyIndex(key);
    return index >= 0 && ImGui::IsKeyPressed(index, /*repeat=*/true);
}

}  // namespace

void read_before_keys(ImGuiContext& g) {
    if (!g.NavMoveSubmitted || g.NavLayer != ImGuiNavLayer_Main) return;
    constexpr ImGuiNavMoveFlags kNotAnArrow = ImGuiNavMoveFlags_Tabbing | ImGuiNavMoveFlags_AlsoScoreVisibleSet |
                                              ImGuiNavMoveFlags_ScrollToEdgeY | ImGuiNavMoveFlags_Forwarded;
    if ((g.NavMoveFlags & kNotAnArrow) != 0) return;
    if (g.NavMoveDir == ImGuiDir_Left || g.NavMoveDir == ImGuiDir_Right) {
        // The toolkit's Left and Right don't cross a region's columns; the region
        // knows its controls and takes the one level with this one.
        if (const std::optional<ColumnMove> side = column_side_move(g.NavMoveDir == ImGuiDir_Left)) {
            g.NavMoveResultLocal = side->result;
            g.NavMoveResultOther.Clear();
            g.NavMoveResultLocalVisible.Clear();
        }
        return;
    }
    if (g.NavMoveDir != ImGuiDir_Up && g.NavMoveDir != ImGuiDir_Down) return;
    const bool down = g.NavMoveDir == ImGuiDir_Down;
    // In a region laid out in columns the arrow follows the columns' order. Going
    // on to another column's top is taken at once, wherever it lies: scrolling
    // by a line on the way would only take the view further from it.
    const ImGuiNavItemData* chosen = pending_result(g);
    if (const std::optional<ColumnMove> column = column_move(down, chosen != nullptr ? chosen->ID : 0)) {
        g.NavMoveResultLocal = column->result;
        g.NavMoveResultOther.Clear();
        g.NavMoveResultLocalVisible.Clear();
        if (column->against_arrow) return;
    }
    ImGuiWindow* area = reading_area(g, g.NavWindow, g.FrameCount);
    if (area == nullptr) return;
    if (down ? area->Scroll.y >= area->ScrollMax.y - 0.5f : area->Scroll.y <= 0.5f) return;
    // A control within the view's height, shown at least in part, is taken and
    // scrolled into view whole (also sideways, in an area wider than its view).
    // From outside the area, so is a control outside it (the banner's button
    // above the search field).
    if (const ImGuiNavItemData* result = pending_result(g); result != nullptr) {
        const ImRect control = absolute(*result->Window, result->RectRel);
        if (control.Min.y < area->InnerClipRect.Max.y && control.Max.y > area->InnerClipRect.Min.y) return;
        if (area_around(g.NavWindow) == nullptr && !ImGui::IsWindowChildOf(result->Window, area, false)) return;
    }
    drop_move(g);
    const float line = line_height(g, *area);
    scroll_to(*area, area->Scroll.y + (down ? line : -line));
}

void read_after_keys(ImGuiContext& g) {
    ImGuiWindow* nav = g.NavWindow;
    if (nav == nullptr) return;
    const int last_frame = g.FrameCount - 1;

    // The control the keyboard just moved to shows whole, ring and all: the
    // toolkit keeps only its own item spacing around it, and counts a control
    // a point past the edge as shown.
    if (g.NavJustMovedToId != 0 && g.NavLayer == ImGuiNavLayer_Main) {
        ImRect ring = absolute(*nav, nav->NavRectRel[ImGuiNavLayer_Main]);
        ring.Expand(kFocusRingGap + kFocusRingWidth + 1);
        ImGui::ScrollToRectEx(nav, ring, ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
    }

    // Space or Enter on a control that the last frame showed nothing of: the user
    // can't see what they would act on.
    if (g.NavActivateId != 0 || g.NavActivateInputId != 0 || g.NavActivateDownId != 0) {
        const ImRect control = absolute(*nav, nav->NavRectRel[g.NavLayer]);
        if (control.GetWidth() > 0 && control.GetHeight() > 0 && !control.Overlaps(nav->InnerClipRect))
            g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = g.NavActivateInputId = 0;
    }

    // PageUp, PageDown, Home and End scroll; the keyboard stays where it is. A
    // text field being edited keeps them.
    if (g.ActiveId != 0 || (g.IO.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) == 0) return;
    const bool page_up = pressed(ImGuiKey_PageUp);
    const bool page_down = pressed(ImGuiKey_PageDown);
    const bool home = pressed(ImGuiKey_Home);
    const bool end = pressed(ImGuiKey_End);
    if (!page_up && !page_down && !home && !end) return;
    ImGuiWindow* area = reading_area(g, nav, last_frame);
    if (area == nullptr) return;
    if ((g.NavMoveFlags & (ImGuiNavMoveFlags_AlsoScoreVisibleSet | ImGuiNavMoveFlags_ScrollToEdgeY)) != 0)
        drop_move(g);
    const float page = std::max(area->InnerClipRect.GetHeight() - line_height(g, *area), line_height(g, *area));
    if (home)
        scroll_to(*area, 0);
    else if (end)
        scroll_to(*area, area->ScrollMax.y);
    else
        scroll_to(*area, area->Scroll.y + (page_down ? page : -page));
}

}  // namespace marovela::ui
