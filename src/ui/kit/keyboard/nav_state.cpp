// The toolkit's navigation state as the keyboard's steps read and steer it.
#include "ui/kit/keyboard/nav_state.hpp"

#include "ui/kit/context_state.hpp"

namespace marovela::ui {
namespace {

// The control that held the keyboard as the last frame ended.
struct HeldAtEnd {
    ImGuiID id = 0;
    bool drawn = false;
};

}  // namespace

bool is_menu(const ImGuiWindow& window) {
    // The flags come from the root window, so a child window scrolling inside a popup counts as
    // part of the menu too.
    const ImGuiWindowFlags flags = window.RootWindow->Flags;
    return (flags & ImGuiWindowFlags_Popup) != 0 && (flags & ImGuiWindowFlags_Modal) == 0;
}

bool key_pressed_or_repeated(ImGuiKey key) {
    const int index = ImGui::GetKeyIndex(key);
    // A key the backend has not mapped has a negative index and reads as not pressed.
    return index >= 0 && ImGui::IsKeyPressed(index, /*repeat=*/true);
}

ImGuiDir arrow_pressed() {
    // The order decides when several arrows count in one frame: Down and Left together give Down.
    if (key_pressed_or_repeated(ImGuiKey_DownArrow)) return ImGuiDir_Down;
    if (key_pressed_or_repeated(ImGuiKey_UpArrow)) return ImGuiDir_Up;
    if (key_pressed_or_repeated(ImGuiKey_RightArrow)) return ImGuiDir_Right;
    if (key_pressed_or_repeated(ImGuiKey_LeftArrow)) return ImGuiDir_Left;
    return ImGuiDir_None;
}

ImRect keyboard_rect(ImGuiWindow& nav, ImGuiNavLayer layer) {
    return ImGui::WindowRectRelToAbs(&nav, nav.NavRectRel[layer]);
}

void drop_move(ImGuiContext& g) {
    g.NavMoveSubmitted = g.NavMoveScoringItems = g.NavMoveForwardToNextFrame = false;
    g.NavMoveDir = ImGuiDir_None;
    // With the move cleared, a pending init request is the sole reason left for the toolkit to
    // score items.
    g.NavAnyRequest = g.NavInitRequest;
}

void note_keyboard_control_at_end(const ImGuiContext& g) {
    HeldAtEnd& held = context_state<HeldAtEnd>();
    held.id = g.NavId;
    held.drawn = g.NavId != 0 && g.NavIdIsAlive;
}

bool keyboard_control_was_drawn() {
    const HeldAtEnd& held = context_state<HeldAtEnd>();
    // The id is compared with the present one: if 5 was drawn at the end and 7 holds the keyboard
    // now, the answer is false.
    return held.drawn && held.id == GImGui->NavId;
}

}  // namespace marovela::ui
