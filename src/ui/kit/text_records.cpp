// The layout tests' records of drawn texts and offered tooltips.
#include "ui/kit/text_records.hpp"

#include "ui/kit/context_state.hpp"

#include <vector>

namespace marovela::ui {
namespace {

// Collects, per toolkit context, the lines painted and the tooltips offered in one frame. The note
// functions add entries only while keeping is on, and the first access in a new frame empties both
// lists, so a reader must ask before the next frame's first access.
struct TextRecordsState {
    bool on = false;
    int frame = -1;
    std::vector<DrawnLine> lines;
    std::vector<OfferedTooltip> tooltips;
};

// The state of this frame: what an earlier frame left is dropped.
TextRecordsState& current_text_records() {
    TextRecordsState& state = context_state<TextRecordsState>();
    if (state.frame != ImGui::GetFrameCount()) {
        state.frame = ImGui::GetFrameCount();
        state.lines.clear();
        state.tooltips.clear();
    }
    return state;
}

}  // namespace

void keep_text_records(bool on) { context_state<TextRecordsState>().on = on; }

// The context is checked first because the state belongs to one; without it nothing is kept.
bool text_records_kept() { return ImGui::GetCurrentContext() != nullptr && context_state<TextRecordsState>().on; }

// The span points into the live vector, so a later note or a new frame's clearing can invalidate
// it.
std::span<const DrawnLine> drawn_lines() { return current_text_records().lines; }

std::span<const OfferedTooltip> offered_tooltips() { return current_text_records().tooltips; }

void note_drawn_line(std::string_view line, std::string_view whole, TextFit fit, ImVec2 min, ImVec2 max,
                     ImVec2 clip_min, ImVec2 clip_max) {
    if (!text_records_kept()) return;
    const ImGuiWindow* window = GImGui->CurrentWindow;
    // An empty whole means the line is the full text.
    current_text_records().lines.push_back({std::string(line), std::string(whole.empty() ? line : whole), fit, min,
                                            max, clip_min, clip_max, window != nullptr ? window->ID : 0});
}

void note_tooltip(ImVec2 min, ImVec2 max, std::string_view text) {
    if (!text_records_kept()) return;
    current_text_records().tooltips.push_back({min, max, std::string(text)});
}

}  // namespace marovela::ui
