// The toolkit's navigation state as the keyboard's steps read and steer it.
#include "ui/kit/keyboard/nav_state.hpp"

namespace marovela::ui {

bool is_menu(const ImGuiWindow& window) {
    const ImGuiWindowFlags flags = window.RootWindow->Flags;
    return (flags & ImGuiWindowFlags_Popup) != 0 && (flags & ImGuiWindowFlags_Modal) == 0;
}

bool key_pressed_or_repeated(ImGuiKey key) {
    const int index = ImGui::GetKeyIndex(key);
    return index >= 0 && ImGui::IsKeyPressed(index, /*repeat=*/true);
}

ImGuiDir arrow_pressed() {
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
    g.NavAnyRequest = g.NavInitRequest;
}

}  // namespace marovela::ui
