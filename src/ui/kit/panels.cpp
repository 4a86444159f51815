// Settings rows, dialog headers and progress bars.
#include "ui/kit/panels.hpp"

#include "ui/kit/access.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/theme.hpp"

#include <algorithm>
#include <cmath>

namespace marovela::ui {

float two_line_height(float size_a, float size_b) { return std::max(0.0f, size_a + 4 + size_b); }

namespace {

// The row's caption, which is the control's own label: the control carries the
// same words as its name, so clients meet them once.
Response setting_caption(const Galley& galley, std::string_view label) {
    const Response r = allocate(galley.size, place_id("setting"), Sense::Hover);
    paint_galley(ImGui::GetWindowDrawList(), galley, r.min, effective_palette().text);
    report_access(AccessRole::Label, label, r);
    mark_last_text_as_control_label();
    return r;
}

}  // namespace

bool begin_setting_row(std::string_view label, float room) {
    const Galley galley = text_galley(FontFamily::Proportional, 14, label, 0);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float available = available_width();
    const bool beside = std::max(0.0f, room) + galley.size.x + spacing <= available;
    if (!beside) {
        // On a line of its own, a caption wider than the area goes on over
        // further lines.
        fitted_text(FontFamily::Proportional, 14, label, 0, effective_palette().text, "setting");
        mark_last_text_as_control_label();
        return false;
    }
    // The row runs the way its enclosing row does: in a right-to-left one the
    // caption stands at the right edge and the control's widgets continue
    // leftwards from it, one item gap apart.
    if (row_is_right_to_left()) {
        begin_row(kRowHeight, true);
        const Response r = setting_caption(galley, label);
        begin_row(kRowHeight, true);
        const float top = r.min.y - (kRowHeight - galley.size.y) * 0.5f;
        const float control_x = r.min.x - spacing - std::max(0.0f, room);
        ImGui::SetCursorScreenPos(ImVec2(control_x, top + (kRowHeight - ImGui::GetFrameHeight()) * 0.5f));
        return true;
    }
    begin_row(kRowHeight, false);
    const Response r = setting_caption(galley, label);
    // The rest of the row, after the usual gap, places the control's widgets from
    // the right edge leftwards, centred vertically; a toolkit widget that does not
    // place itself starts `room` in from the right edge.
    const ImVec2 row_start(r.min.x, r.min.y - (kRowHeight - galley.size.y) * 0.5f);
    ImGui::SetCursorScreenPos(ImVec2(r.max.x + spacing, row_start.y));
    begin_row(kRowHeight, true);
    const float control_x = row_start.x + available - std::max(0.0f, room);
    ImGui::SetCursorScreenPos(ImVec2(control_x, row_start.y + (kRowHeight - ImGui::GetFrameHeight()) * 0.5f));
    return true;
}

void end_setting_row(bool beside) {
    if (!beside) return;
    end_row();
    end_row();
}

void dialog_header(ImTextureID picture, std::string_view title, std::string_view subtitle) {
    const Palette& p = effective_palette();
    begin_row(kRowHeight, false);
    if (picture != nullptr) {
        place_in_row(ImVec2(32, 32));
        ImGui::Image(picture, ImVec2(32, 32));
    }
    if (subtitle.empty()) {
        styled_label(text_job(title, 18, p.text_strong));
    } else {
        const Galley head = text_galley(FontFamily::Display, 18, title, -0.36f);
        const Galley sub = text_galley(FontFamily::Monospace, 11, subtitle, 1.65f);
        const float height = head.size.y + 2 + sub.size.y;
        const Response r = allocate(ImVec2(std::max(head.size.x, sub.size.x), height), place_id("header"),
                                    Sense::Hover);
        paint_galley(ImGui::GetWindowDrawList(), head, r.min, p.text_strong);
        paint_galley(ImGui::GetWindowDrawList(), sub, ImVec2(r.min.x, r.min.y + head.size.y + 2), p.text_muted);
        report_access(AccessRole::Label, title, r);
    }
    end_row();
    ImGui::Dummy(ImVec2(0, 14));
}

Response progress_bar(bool determinate, float fraction, std::string_view label, Rgba fill, float width) {
    const Palette& p = effective_palette();
    width = std::max(0.0f, std::isnan(width) ? 0.0f : width);
    // Known by its place, not by its label: the label counts the bytes and the
    // share, and the bar stays one control from its first frame to its last.
    const Response r = allocate(ImVec2(width, kRowHeight), place_id("progress"), Sense::Hover);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float top = r.max.y - 4;
    draw->AddRectFilled(ImVec2(r.min.x, top), ImVec2(r.max.x, r.max.y), to_packed(p.hairline));
    if (determinate) {
        const float f = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
        if (f > 0) draw->AddRectFilled(ImVec2(r.min.x, top), ImVec2(r.min.x + f * width, r.max.y), to_packed(fill));
    } else {
        const double time = ImGui::GetTime() * 0.8;
        const float phase = static_cast<float>(time - std::floor(time));
        for (const float shift : {0.0f, -width}) {
            const float start = std::max(r.min.x, r.min.x + phase * width + shift);
            const float end = std::min(r.max.x, r.min.x + phase * width + shift + 0.3f * width);
            if (end > start) draw->AddRectFilled(ImVec2(start, top), ImVec2(end, r.max.y), to_packed(fill));
        }
        request_frame_at_once();
    }
    // A label wider than the bar (a small window zoomed far in) is cut with
    // "…", whole in its tooltip and its name.
    bool cut = false;
    const Galley text = clip_galley(text_galley(FontFamily::Medium, 12, label, 0), width, cut);
    paint_galley(draw, text, ImVec2(r.min.x, r.min.y + 9 - text.size.y * 0.5f), p.text_muted);
    const float share = std::isnan(fraction) ? 0.0f : fraction;
    report_progress(label, r, determinate ? std::optional<float>(share) : std::nullopt);
    if (cut) tooltip_on_hover(r, label);
    return r;
}

float ease_out_cubic(float t) {
    const float u = t - 1;
    return 1 + u * u * u;
}

}  // namespace marovela::ui
