// The frame's repaint answer, kept per toolkit context.
#include "ui/kit/repaint.hpp"

#include "ui/kit/context_state.hpp"

#include <cmath>
#include <utility>

namespace marovela::ui {
namespace {

struct FrameRepaint {
    std::optional<double> answer;
};

// The toolkit's caret blink: shown for the first 0.8 s of every 1.2 s of the
// text field's caret clock, and always while that clock is below 0 (it starts
// there after each edit, so that a typing caret stays lit).
constexpr double kCaretShown = 0.8;
constexpr double kCaretPeriod = 1.2;
// The frame for an edge comes this much after it, so that a loop that wakes a
// little early still finds the caret changed.
constexpr double kEdgeMargin = 0.005;

// While a modal is open the toolkit raises the backdrop's dim by the frame's time
// in every frame until it is full; without frames it stays half dimmed.
bool backdrop_fading(const ImGuiContext& g) { return ImGui::GetTopMostPopupModal() != nullptr && g.DimBgRatio < 1.0f; }

// The switch between the window's parts (Ctrl+Tab) dims the rest of the window
// and outlines the part it stands on: both fade in, by the frame's time, while
// Ctrl is held, and out after it is released. Without frames the dim would stay
// over the window. The toolkit lets the switch go only once both are gone, but a
// modal holds the dim full (it is then the modal's own backdrop, drawn in place
// of the switch's), so the switch may stay for as long as the dialog is open:
// only the outline and a dim that still fades count, never the switch itself.
bool part_switch_fading(const ImGuiContext& g) {
    if (g.NavWindowingTarget != nullptr) return g.DimBgRatio < 1.0f || g.NavWindowingHighlightAlpha < 1.0f;
    if (g.NavWindowingTargetAnim == nullptr) return false;
    const bool dim_held_by_modal = ImGui::GetTopMostPopupModal() != nullptr;
    return g.NavWindowingHighlightAlpha > 0.0f || (!dim_held_by_modal && g.DimBgRatio > 0.0f);
}

// Seconds from this frame's caret clock to the next change of the caret, or none
// when no text field is active or the caret doesn't blink.
std::optional<double> next_caret_edge(const ImGuiContext& g) {
    if (!g.IO.ConfigInputTextCursorBlink || g.ActiveId == 0 || g.InputTextState.ID != g.ActiveId) return std::nullopt;
    const double clock = g.InputTextState.CursorAnim;
    if (clock < 0) return kCaretShown - clock;
    const double phase = std::fmod(clock, kCaretPeriod);
    return (phase <= kCaretShown ? kCaretShown : kCaretPeriod) - phase;
}

// Whether the keyboard moves only in the next frame: the toolkit applies a move
// (an arrow, Tab) found in this frame as the next one starts, and until then the
// old control keeps its ring. (A dialog's first focus lands in the frame that
// first shows the dialog, which its measuring frame already asks for.)
bool keyboard_moves_next_frame(const ImGuiContext& g) { return g.NavMoveSubmitted; }

}  // namespace

std::optional<double> sooner_repaint(std::optional<double> answer, double seconds) {
    // A bad value must not turn into "at once": the loop would spin on it.
    if (std::isnan(seconds)) return answer;
    if (!(seconds > 0)) seconds = 0;
    if (!answer || seconds < *answer) return seconds;
    return answer;
}

void request_frame_at_once() { request_frame_after(0); }

void request_frame_after(double seconds) {
    std::optional<double>& answer = context_state<FrameRepaint>().answer;
    answer = sooner_repaint(answer, seconds);
}

bool toolkit_still_sizing() {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    if (context == nullptr) return false;
    // Only windows drawn in this frame count: one no longer drawn keeps its counts.
    for (const ImGuiWindow* window : context->Windows) {
        if (!window->Active || (window->Flags & ImGuiWindowFlags_ChildWindow) != 0) continue;
        if (window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0 || window->HiddenFramesCannotSkipItems > 0 ||
            window->HiddenFramesForRenderOnly > 0)
            return true;
    }
    return false;
}

std::optional<double> take_frame_repaint() {
    const ImGuiContext& g = *GImGui;
    if (toolkit_still_sizing() || backdrop_fading(g) || part_switch_fading(g) || keyboard_moves_next_frame(g))
        request_frame_at_once();
    if (const std::optional<double> edge = next_caret_edge(g)) request_frame_after(*edge + kEdgeMargin);
    return std::exchange(context_state<FrameRepaint>().answer, std::nullopt);
}

}  // namespace marovela::ui
