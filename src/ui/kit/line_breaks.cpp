// Line break places for the kit's wrapped texts.
#include "ui/kit/line_breaks.hpp"

#include <algorithm>
#include <array>

namespace marovela::ui {
namespace {

// Japanese kana, the CJK ideographs and the CJK punctuation and full-width forms:
// characters a line may break beside.
bool breaks_beside(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) ||  // CJK punctuation, hiragana, katakana
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF01 && c <= 0xFF60);  // full-width forms
}

// Never at a line's start: closing punctuation, the iteration and prolonged
// sound marks, and the small kana.
constexpr auto kNoBreakBefore = std::to_array<char32_t>({
    U')', U']', U'}', U',', U'.', U':', U';', U'!', U'?', U'%', U'…',
    U'、', U'。', U'，', U'．', U'：', U'；', U'？', U'！', U'）', U'］', U'｝', U'」', U'』', U'】', U'〕',
    U'〉', U'》', U'・', U'ー', U'々', U'ゝ', U'ゞ', U'ヽ', U'ヾ',
    U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ゎ',
    U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U'ヮ', U'ヵ', U'ヶ',
});
// Never at a line's end: opening punctuation.
constexpr auto kNoBreakAfter = std::to_array<char32_t>({
    U'(', U'[', U'{', U'（', U'［', U'｛', U'「', U'『', U'【', U'〔', U'〈', U'《',
});

bool is_blank(char c) { return c == ' ' || c == '\n'; }

// The character starting at `at` and its length in bytes; a broken sequence
// reads as one byte of itself.
std::pair<char32_t, std::size_t> char_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || at + length > text.size()) return {lead, 1};
    char32_t c = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {lead, 1};
        c = (c << 6) | (next & 0x3F);
    }
    return {c, length};
}

bool continuation(std::string_view text, std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

}  // namespace

bool may_break_between(char32_t a, char32_t b) {
    if (!breaks_beside(a) && !breaks_beside(b)) return false;
    return std::ranges::find(kNoBreakBefore, b) == kNoBreakBefore.end() &&
           std::ranges::find(kNoBreakAfter, a) == kNoBreakAfter.end();
}

bool line_may_break_at(std::string_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return at <= text.size();
    if (continuation(text, at)) return false;
    if (is_blank(text[at]) || is_blank(text[at - 1])) return true;
    std::size_t before = at - 1;
    while (before > 0 && continuation(text, before)) --before;
    return may_break_between(char_at(text, before).first, char_at(text, at).first);
}

std::vector<TextPiece> line_pieces(std::string_view text) {
    std::vector<TextPiece> pieces;
    std::size_t start = 0;
    bool after_blank = false;
    char32_t previous = 0;
    const auto close = [&](std::size_t end) {
        if (end > start) pieces.push_back({text.substr(start, end - start), after_blank});
    };
    for (std::size_t at = 0; at < text.size();) {
        if (is_blank(text[at])) {
            close(at);
            after_blank = true;
            start = ++at;
            previous = 0;
            continue;
        }
        const auto [c, length] = char_at(text, at);
        if (previous != 0 && may_break_between(previous, c)) {
            close(at);
            after_blank = false;
            start = at;
        }
        previous = c;
        at += length;
    }
    close(text.size());
    if (!pieces.empty()) pieces.front().after_blank = false;
    return pieces;
}

}  // namespace marovela::ui
