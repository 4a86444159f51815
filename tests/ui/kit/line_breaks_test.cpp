// Where the kit's wrapped texts may break: blanks, and between Japanese and
// Chinese characters but for the closing and opening punctuation that keeps to
// its neighbour.
#include "ui/kit/line_breaks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marovela::ui {
namespace {

// The pieces written "a|b" where they join directly and "a b" where a blank
// stood between them.
std::string pieces_of(std::string_view text) {
    std::string out;
    for (const TextPiece& piece : line_pieces(text)) {
        if (!out.empty()) out += piece.after_blank ? " " : "|";
        out += piece.text;
    }
    return out;
}

struct PieceCase {
    const char* text;
    const char* pieces;
};

TEST(LineBreaks, PiecesBreakAtBlanksAndBetweenCjkCharactersButNotAtTheirPunctuation) {
    const PieceCase cases[] = {
        {"Install the app", "Install the app"},
        {"  two  blanks ", "two blanks"},
        // Japanese: a break between any two characters but before 、。」 and
        // the small kana, and after 「.
        {"アプリを入れる", "ア|プ|リ|を|入|れ|る"},
        {"更新があります。", "更|新|が|あ|り|ま|す。"},
        {"「設定」を開く、または閉じる", "「設|定」|を|開|く、|ま|た|は|閉|じ|る"},
        {"ショップ", "ショッ|プ"},
        {"（任意）です", "（任|意）|で|す"},
        // Chinese, with its full-width comma.
        {"检查更新，然后安装", "检|查|更|新，|然|后|安|装"},
        // Latin words beside CJK break before and after them, never inside;
        // a version number stays whole.
        {"Marovela Pianoを更新", "Marovela Piano|を|更|新"},
        {"バージョン2.10.3に更新", "バー|ジョ|ン|2.10.3|に|更|新"},
        {"Version 2.10.3 (beta)", "Version 2.10.3 (beta)"},
        {"版本 2.10.3。", "版|本 2.10.3。"},
        {"", ""},
    };
    for (const PieceCase& c : cases) EXPECT_EQ(pieces_of(c.text), c.pieces) << c.text;
}

TEST(LineBreaks, APlaceToBreakIsAPieceEdgeAndNeverInsideACharacter) {
    const std::string text = "設定を開く。Settings 2.1";
    std::string edges;  // the byte offsets where a line may break
    for (std::size_t at = 0; at <= text.size(); ++at)
        if (line_may_break_at(text, at)) edges += std::to_string(at) + " ";
    // 設|定|を|開|く。|Settings| |2.1: each CJK character is three bytes.
    EXPECT_EQ(edges, "0 3 6 9 12 18 26 27 30 ");
    EXPECT_FALSE(line_may_break_at(text, 31));  // past the end
}

}  // namespace
}  // namespace marovela::ui
