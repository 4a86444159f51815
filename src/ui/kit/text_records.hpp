// What a layout test reads of the texts the kit draws and the tooltips it
// offers, kept only while a test asks for them (the window never does): each
// painted line of text with its words, the whole text it is a line or a
// shortening of, where its ink went, the clip it was painted under and the
// toolkit window it went into; and each control's tooltip, whether or not the
// pointer is on it. UI thread only.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace marovela::ui {

// How a text was fitted to its room: whole on one line, broken over lines at
// its blanks, or shortened with "…".
enum class TextFit : std::uint8_t { Whole, Wrapped, Cut };

struct DrawnLine {
    std::string line;  // as painted
    std::string text;  // the whole text it is part of
    TextFit fit = TextFit::Whole;
    ImVec2 ink_min;  // the line's box as laid out
    ImVec2 ink_max;
    ImVec2 clip_min;  // the clip it was painted under
    ImVec2 clip_max;
    ImGuiID window = 0;  // the toolkit window it went into
};

struct OfferedTooltip {
    ImVec2 min;  // the control that offers it
    ImVec2 max;
    std::string text;
};

// Starts or stops keeping the records, in the current toolkit context; each
// frame starts them afresh.
void keep_text_records(bool on);
bool text_records_kept();
std::span<const DrawnLine> drawn_lines();
std::span<const OfferedTooltip> offered_tooltips();

// Called by the kit's painters and fitters.
void note_drawn_line(std::string_view line, std::string_view whole, TextFit fit, ImVec2 min, ImVec2 max,
                     ImVec2 clip_min, ImVec2 clip_max);
void note_tooltip(ImVec2 min, ImVec2 max, std::string_view text);

}  // namespace marovela::ui
