// The kit's text pieces: letter-spaced monospace captions, status chips, numbered
// section headings, display-face headlines, the two-tone app title and hints.
// Colours come from the palette of the effective theme or from the caller.
#pragma once

#include "ui/kit/widget_core.hpp"

#include <span>
#include <vector>

namespace marovela::ui {

// A text in that face, size and letter spacing that keeps to the room it has:
// whole where it fits (allocated at exactly its size); where it doesn't, on
// further lines broken where a line may break (at blanks, and between Japanese
// and Chinese characters; see line_breaks.hpp), a word longer than a line cut
// with "…";
// in a row that keeps to one line, on its line cut with "…". A text cut offers
// its whole words as its tooltip; its record carries them all the same.
// `kind` keeps its identity among the texts of its scope.
Response fitted_text(FontFamily family, float size, std::string_view text, float letter_spacing, Rgba colour,
                     std::string_view kind);

// Mono 11 with 1.65 of letter spacing, allocated at exactly the text's size,
// fitted to its room as fitted_text does.
Response mono_label(std::string_view text, Rgba colour);
// As mono_label within min(max_width, available width), cut with "…"; the whole
// text shows as a tooltip when it was cut.
Response mono_label_clipped(std::string_view text, Rgba colour, float max_width);
// Mono 10 with 1.0 of spacing in a (text width + 12) x 20 chip on `surface`.
Response mono_chip(std::string_view text, Rgba text_colour);
// "01 / Title" in a 34-tall row: number and slash faint, title muted.
Response numbered_heading(std::string_view number, std::string_view title);

// A text in the Display role with letter spacing -0.02 x size.
struct StyledText {
    std::string text;
    FontFamily family = FontFamily::Display;
    float size = 0;
    float letter_spacing = 0;
    Rgba colour;
};
StyledText text_job(std::string_view text, float size, Rgba colour);
// Shows a styled text as a label, fitted to its room as fitted_text does.
Response styled_label(const StyledText& text);

// The two accent colours of an app, one per theme.
struct AppAccent {
    Rgba light;
    Rgba dark;
};
// The app's name in the Display role; a trailing "Kelth" is drawn in the app's
// accent (or muted), the rest in black (light theme) or white (dark theme). With
// a `max_width`, a name longer than that wraps at its blanks onto further lines,
// and a word longer than a line is cut with "…" (the whole name then shows as
// a tooltip); below 0, the name stays on one line however long.
Response app_title(std::string_view name, AppAccent accent, float size, bool use_accent, float max_width = -1);

// The text laid out in lines `max_width` wide at most, broken where a line may
// break (line_pieces); a piece longer than a line on its own is cut with "…".
// One galley per line.
std::vector<Galley> wrapped_lines(FontFamily family, float size, std::string_view text, float letter_spacing,
                                  float max_width);

// As wrapped_lines, kept to the first `most` lines (one at least): where the
// text takes more, the last kept line ends in "…" within `max_width`.
std::vector<Galley> wrapped_lines_at_most(FontFamily family, float size, std::string_view text, float letter_spacing,
                                          float max_width, std::size_t most);

// Whether lines that wrapped_lines made of the text dropped any of it: a piece
// cut with "…".
bool lines_cut(std::span<const Galley> lines, std::string_view text);

// Body 12 in `text_muted`, wrapped to the area's width.
void hint_text(std::string_view text);

}  // namespace marovela::ui
