// Where a line of the kit's text may break: at its blanks, and in Japanese and
// Chinese between characters, as those languages wrap without blanks, except
// before closing punctuation (「、」, 「。」, 「）」, small kana) and after
// opening punctuation (「（」, 「「」). Words and numbers in other scripts stay
// whole. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace marovela::ui {

// Whether a line may break between the characters a and b that stand side by
// side with no blank between them.
bool may_break_between(char32_t a, char32_t b);

// Whether a line of the UTF-8 text may break at that byte offset: at either end,
// next to a blank, or between two characters as may_break_between allows. An
// offset inside a character is no place to break.
bool line_may_break_at(std::string_view text, std::size_t at);

// The pieces a line of the text is made of: the runs between the places it may
// break at, blanks left out. A piece joins the one before it with a blank where
// the text had blanks between them, else directly.
struct TextPiece {
    std::string_view text;
    bool after_blank = false;
};
std::vector<TextPiece> line_pieces(std::string_view text);

}  // namespace marovela::ui
