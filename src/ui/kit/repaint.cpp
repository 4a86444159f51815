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

// Whether a window stands hidden in this frame while the toolkit measures it: it
// appears, sized, in the next frame.
bool window_waits_to_show() {
    for (const ImGuiWindow* window : GImGui->Windows) {
        if (window->Active && window->Hidden && (window->Flags & ImGuiWindowFlags_ChildWindow) == 0) return true;
    }
    return false;
}

// Whether the keyboard moves only in the next frame: the toolkit applies a move
// (an arrow, Tab) found in this frame as the next one starts, and until then the
// old control keeps its ring. (A dialog's first focus lands in the frame that
// first shows the dialog, which its measuring frame already asks for.)
bool keyboard_moves_next_frame() { return GImGui->NavMoveSubmitted; }

}  // namespace

std::optional<double> sooner_repaint(std::optional<double> answer, double seconds) {
    if (!(seconds > 0)) seconds = 0;
    if (!answer || seconds < *answer) return seconds;
    return answer;
}

void request_frame_at_once() { request_frame_after(0); }

void request_frame_after(double seconds) {
    std::optional<double>& answer = context_state<FrameRepaint>().answer;
    answer = sooner_repaint(answer, seconds);
}

std::optional<double> take_frame_repaint() {
    if (window_waits_to_show() || keyboard_moves_next_frame()) request_frame_at_once();
    return std::exchange(context_state<FrameRepaint>().answer, std::nullopt);
}

}  // namespace marovela::ui
