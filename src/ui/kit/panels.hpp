// The kit's layout pieces: settings rows, the dialog header row, the thin
// progress bar, the card row height and the easing curve of the details drawer.
// The scroll-bar styling of scrolling panes is in scrollbars.hpp.
#pragma once

#include "ui/kit/widget_core.hpp"

namespace marovela::ui {

// The height of two stacked one-row texts and the 4-point gap between them.
float two_line_height(float size_a, float size_b);

// A label and its control: beside each other with the control against the right
// edge when the room fits, else the control under the label. `room` is the width
// the control needs; the control draws through the callback, exactly once, whose
// result is returned. Beside the label, widgets that place themselves in the row
// land from the right edge leftwards: the first one drawn is the rightmost.
// Inside a right-to-left row the caption takes the right edge and the control's
// widgets land leftwards from it. The caption is the control's own label:
// accessibility clients meet its words once, as the name the control carries,
// so the control is named by the same words.
bool begin_setting_row(std::string_view label, float room);
void end_setting_row(bool beside);
template <class Control>
auto setting_row(std::string_view label, float room, Control&& control) {
    const bool beside = begin_setting_row(label, room);
    struct End {
        bool beside;
        ~End() { end_setting_row(beside); }
    } end{beside};
    return control();
}

// The header row of a dialog: the picture (when given), the title and the
// optional subtitle, then 14 points of space.
void dialog_header(ImTextureID picture, std::string_view title, std::string_view subtitle);

// A width x 34 progress bar: a 4-point track at the bottom, filled to the
// fraction (clamped to 0..1) or running an endless segment, with its label above
// (cut with "…" to the bar's width, whole in its tooltip).
// The endless segment asks for the next frame at once (repaint.hpp).
Response progress_bar(bool determinate, float fraction, std::string_view label, Rgba fill, float width);

// 1 + (t - 1)^3.
float ease_out_cubic(float t);

}  // namespace marovela::ui
