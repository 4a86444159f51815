// Captions, chips, headings, titles and hints.
#include "ui/kit/labels.hpp"

#include "ui/kit/access.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/line_breaks.hpp"
#include "ui/kit/theme.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace marovela::ui {
namespace {

// mono_label hands the same face, size and spacing to fitted_text itself, so a change to these
// figures has to be made there too, or clipped and fitted captions stop matching.
Galley caption(std::string_view text) { return text_galley(FontFamily::Monospace, 11, text, 1.65f); }

// Texts are known by their place among the texts of their kind in their scope,
// not by their words, which may change while they stand ("Checked just now",
// then "Checked 1 min ago").
Response show_galley(const Galley& galley, std::string_view kind, Rgba colour) {
    // The place is claimed first and the text is then centred on the height that came back: in a
    // place 34 tall, a galley 14 tall starts 10 below the top. The width gets no such centring;
    // text starts at the left edge.
    const Response r = allocate(galley.size, place_id(kind), Sense::Hover);
    paint_galley(ImGui::GetWindowDrawList(), galley, ImVec2(r.min.x, (r.min.y + r.max.y - galley.size.y) * 0.5f),
                 colour);
    return r;
}

}  // namespace

// Tries three layouts in turn: the text whole, one line cut to the room, or a block of wrapped
// lines. Each way out reports the full text for access, whatever part of it is painted.
Response fitted_text(FontFamily family, float size, std::string_view text, float letter_spacing, Rgba colour,
                     std::string_view kind) {
    const Galley whole = text_galley(family, size, text, letter_spacing);
    const float room = widest_item();
    if (whole.size.x <= room) {
        const Response r = show_galley(whole, kind, colour);
        report_access(AccessRole::Label, text, r);
        return r;
    }
    // A row that keeps to one line has no room for a second, and a text of fewer than two pieces
    // has nowhere to break, so both are cut instead of wrapped.
    if (inside_one_line_row() || line_pieces(text).size() < 2) {
        bool cut = false;
        Galley line = whole;
        // The copy gets the full words before it is cut, so its record can carry more than the
        // line shows. The string is copied only while records are kept.
        if (text_records_kept()) line.source = std::string(text);
        const Response r = show_galley(clip_galley(line, room, cut), kind, colour);
        // No test of `cut` is needed: this branch is reached only when the whole text is wider
        // than the room.
        tooltip_on_hover(r, text);
        report_access(AccessRole::Label, text, r);
        return r;
    }
    const std::vector<Galley> lines = wrapped_lines(family, size, text, letter_spacing, room);
    float widest = 0;
    for (const Galley& line : lines) widest = std::max(widest, line.size.x);
    // All lines share one allocation, so hovering any of them counts as hovering the text and one
    // identity covers the block. The unwrapped galley's height serves as the line step: three
    // lines of 14 claim 42.
    const Response r =
        allocate(ImVec2(widest, whole.size.y * static_cast<float>(lines.size())), place_id(kind), Sense::Hover);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < lines.size(); ++i)
        paint_galley(draw, lines[i], ImVec2(r.min.x, r.min.y + whole.size.y * static_cast<float>(i)), colour);
    if (lines_cut(lines, text)) tooltip_on_hover(r, text);
    report_access(AccessRole::Label, text, r);
    return r;
}

Response mono_label(std::string_view text, Rgba colour) {
    return fitted_text(FontFamily::Monospace, 11, text, 1.65f, colour, "label");
}

// Unlike mono_label this never wraps, even outside a one-line row, so its height stays that of a
// single caption.
Response mono_label_clipped(std::string_view text, Rgba colour, float max_width) {
    bool cut = false;
    const Galley galley = clip_galley(caption(text), std::min(max_width, available_width()), cut);
    const Response r = show_galley(galley, "clipped", colour);
    if (cut) tooltip_on_hover(r, text);
    report_access(AccessRole::Label, text, r);
    return r;
}

Response mono_chip(std::string_view text, Rgba text_colour) {
    const Palette& p = effective_palette();
    const Galley galley = text_galley(FontFamily::Monospace, 10, text, 1.0f);
    // The 12 extra points leave 6 on either side of the centred text: a text 40 wide gives a chip
    // 52 wide. The chip is not fitted to the room, so a long text widens it.
    const Response r = allocate(ImVec2(galley.size.x + 12, 20), place_id("chip"), Sense::Hover);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(r.min, r.max, to_packed(p.surface));
    hairline_rect(draw, r.min, r.max, p.hairline);
    paint_galley(draw, galley,
                 ImVec2((r.min.x + r.max.x - galley.size.x) * 0.5f, (r.min.y + r.max.y - galley.size.y) * 0.5f),
                 text_colour);
    report_access(AccessRole::Label, text, r);
    return r;
}

Response numbered_heading(std::string_view number, std::string_view title) {
    const Palette& p = effective_palette();
    // Position and width are read before the row begins, since laying out its labels moves the
    // cursor. The result at the end is built from them.
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = available_width();
    // Horizontal spacing is dropped so the three labels join up, the slash bringing its own
    // blanks. Vertical spacing keeps its current value, and the change lasts until the row has
    // ended.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, ImGui::GetStyle().ItemSpacing.y));
    begin_row(kRowHeight, false);
    mono_label(number, p.text_faint);
    mono_label(" / ", p.text_faint);
    mono_label(title, p.text_muted);
    end_row();
    ImGui::PopStyleVar();
    // Only the corners are filled in, spanning the full width rather than just the words. The
    // other fields keep their defaults, so hover on the labels is not passed on to the caller.
    Response row;
    row.min = start;
    row.max = ImVec2(start.x + width, start.y + kRowHeight);
    return row;
}

StyledText text_job(std::string_view text, float size, Rgba colour) {
    return {std::string(text), FontFamily::Display, size, -0.02f * size, colour};
}

Response styled_label(const StyledText& text) {
    return fitted_text(text.family, text.size, text.text, text.letter_spacing, text.colour, "styled");
}

// Fills each line greedily, piece by piece. If "aa bb" fits and "aa bb cc" does not, the lines are
// "aa bb" and "cc". An empty line is never stored, so a text without pieces gives an empty result,
// which callers must allow for.
std::vector<Galley> wrapped_lines(FontFamily family, float size, std::string_view text, float letter_spacing,
                                  float max_width) {
    std::vector<Galley> lines;
    std::string line;
    const auto measure = [&](std::string_view part) { return text_galley(family, size, part, letter_spacing); };
    const bool recorded = text_records_kept();
    const auto finish = [&] {
        if (line.empty()) return;
        bool cut = false;
        Galley whole_line = measure(line);
        if (recorded) whole_line.source = std::string(text);
        // Only a piece too long for a line by itself is shortened here, as pieces are joined only
        // while they fit. `cut` is not handed on; lines_cut works it out afterwards from the text.
        lines.push_back(clip_galley(whole_line, max_width, cut));
        line.clear();
    };
    for (const TextPiece& piece : line_pieces(text)) {
        // A blank goes back in only where the text had one and the line has already begun, so
        // characters that may break without a blank stay joined and no line starts with one.
        const std::string longer = line + (piece.after_blank && !line.empty() ? " " : "") + std::string(piece.text);
        if (!line.empty() && measure(longer).size.x > max_width) {
            finish();
            line = std::string(piece.text);
        } else {
            line = longer;
        }
    }
    // The loop closes a line only when the next piece overflows it, so the last line is still
    // pending here.
    finish();
    // Lines already marked as cut keep that mark, and a text that took a single line stays Whole.
    if (recorded && lines.size() > 1)
        for (Galley& l : lines)
            if (l.fit == TextFit::Whole) l.fit = TextFit::Wrapped;
    return lines;
}

std::vector<Galley> wrapped_lines_at_most(FontFamily family, float size, std::string_view text, float letter_spacing,
                                          float max_width, std::size_t most) {
    std::vector<Galley> lines = wrapped_lines(family, size, text, letter_spacing, max_width);
    // With at least one line kept and more lines than that present, both `most - 1` and `most` are
    // valid indexes below.
    most = std::max<std::size_t>(most, 1);
    if (lines.size() <= most) return lines;
    // The last kept line with the next one after it is wider than a line (the
    // text was broken there), so cutting it to the width ends it in "…".
    bool cut = false;
    Galley last = clip_galley(
        text_galley(family, size, lines[most - 1].text + " " + lines[most].text, letter_spacing), max_width, cut);
    if (text_records_kept()) {
        // The joined galley knows only the words of two lines, so the record is given the full
        // text.
        last.source = std::string(text);
        last.fit = TextFit::Cut;
    }
    // Dropping the surplus has to wait until here, because `last` was built from the first line
    // being dropped.
    lines.resize(most);
    lines.back() = std::move(last);
    return lines;
}

// "ab cd" broken into "ab" and "cd" compares as "abcd" on both sides, so it is not cut; "a…" in
// place of "ab" differs. Any other character that line breaking came to drop would have to be
// skipped here too.
bool lines_cut(std::span<const Galley> lines, std::string_view text) {
    // The lines hold the text's characters in order, without the blanks they
    // were broken at, unless a piece was cut.
    const auto without_blanks = [](std::string_view part, std::string& into) {
        for (const char c : part)
            if (c != ' ' && c != '\n') into += c;
    };
    std::string shown, whole;
    for (const Galley& line : lines) without_blanks(line.text, shown);
    without_blanks(text, whole);
    return shown != whole;
}

Response app_title(std::string_view name, AppAccent accent, float size, bool use_accent, float max_width) {
    const Palette& p = effective_palette();
    const Rgba head_colour = p.dark ? opaque(255, 255, 255) : opaque(0, 0, 0);
    constexpr std::string_view kSuffix = "Kelth";
    // A name such as "AbcKelth" splits into "Abc" and the ending, which are measured separately so
    // each can be painted in its own colour.
    const bool split = name.size() >= kSuffix.size() && name.ends_with(kSuffix);
    const std::string_view head = split ? name.substr(0, name.size() - kSuffix.size()) : name;
    const std::string_view suffix = split ? kSuffix : std::string_view{};
    const Rgba suffix_colour = use_accent ? (p.dark ? accent.dark : accent.light) : p.text_muted;

    const float spacing = -0.03f * size;
    const Galley head_galley = text_galley(FontFamily::Display, size, head, spacing);
    const Galley suffix_galley = text_galley(FontFamily::Display, size, suffix, spacing);
    const float whole = head_galley.size.x + suffix_galley.size.x;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // A negative limit means no limit. Height here and in the wrapped case is counted in `size`
    // per line, not in the galley's own height: three lines at 30 take 90.
    if (max_width < 0 || whole <= max_width) {
        const Response r = allocate(ImVec2(whole, size), place_id("title"), Sense::Hover);
        paint_galley(draw, head_galley, r.min, head_colour);
        paint_galley(draw, suffix_galley, ImVec2(r.min.x + head_galley.size.x, r.min.y), suffix_colour);
        report_access(AccessRole::Label, name, r);
        return r;
    }
    // Too long for its room: line under line, the accent ending kept on the
    // last line where it still ends it whole.
    std::vector<Galley> lines = wrapped_lines(FontFamily::Display, size, name, spacing, max_width);
    float widest = 0;
    for (const Galley& line : lines) widest = std::max(widest, line.size.x);
    const Response r = allocate(ImVec2(widest, size * static_cast<float>(lines.size())), place_id("title"),
                                Sense::Hover);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ImVec2 at(r.min.x, r.min.y + size * static_cast<float>(i));
        const Galley& line = lines[i];
        // A last line cut with "…" no longer ends in the suffix, so it is painted in the head
        // colour alone.
        const bool accent_end = split && i + 1 == lines.size() && line.text.size() > kSuffix.size() &&
                                line.text.ends_with(kSuffix);
        if (!accent_end) {
            paint_galley(draw, line, at, head_colour);
            continue;
        }
        // The head is measured again for this line, since the suffix starts where this line's head
        // ends, not where the full name's would.
        const Galley line_head = text_galley(FontFamily::Display, size,
                                             std::string_view(line.text).substr(0, line.text.size() - kSuffix.size()),
                                             spacing);
        paint_galley(draw, line_head, at, head_colour);
        paint_galley(draw, suffix_galley, ImVec2(at.x + line_head.size.x, at.y), suffix_colour);
    }
    if (std::ranges::any_of(lines, [](const Galley& line) { return line.text.ends_with("…"); }))
        tooltip_on_hover(r, name);
    report_access(AccessRole::Label, name, r);
    return r;
}

void hint_text(std::string_view text) {
    place_in_row(ImVec2(available_width(), 12));
    ImGui::PushFont(font_for(FontFamily::Proportional, 12));
    ImGui::PushStyleColor(ImGuiCol_Text, to_packed(effective_palette().text_muted));
    // Zero makes the toolkit wrap at the right edge of the window's content area rather than at a
    // fixed place.
    ImGui::PushTextWrapPos(0.0f);
    // Passing the end pointer matters, as a string_view need not end in a null character.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    if (text_records_kept()) {
        // The toolkit breaks its wrapped text between words, and inside a word
        // only where the word alone is wider than the line.
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        // At size 12 the limit is 18, between one line of about 12 and two of about 24. The font
        // must still be pushed for this, and the item's corners must be read before another item
        // is added.
        const bool one_line = max.y - min.y < ImGui::GetFontSize() * 1.5f;
        ImDrawList* draw = ImGui::GetWindowDrawList();
        note_drawn_line(text, text, one_line ? TextFit::Whole : TextFit::Wrapped, min, max, draw->GetClipRectMin(),
                        draw->GetClipRectMax());
    }
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

}  // namespace marovela::ui
