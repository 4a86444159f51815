// The layout sweep's wrap check: a line of a wrapped text is a run of it between
// places a line may break, so that Japanese and Chinese lines broken between
// their characters pass and a word or number broken inside fails.
#include "layout_checks.hpp"

#include <gtest/gtest.h>

namespace marovela::testing::layout_checks {
namespace {

TEST(LayoutChecks, TheWrapCheckTakesBreaksBetweenWordsAndCjkCharactersOnly) {
    struct Case {
        const char* text;
        const char* line;
        bool passes;
    };
    const Case cases[] = {
        {"Installing on Windows 2.10.3", "Installing on", true},
        {"Installing on Windows 2.10.3", "Windows 2.10.3", true},
        {"Installing  on Windows", "Installing on", true},  // blanks aside
        {"Installing on Windows 2.10.3", "Installing o", false},
        {"Installing on Windows 2.10.3", "Windows 2.10", false},
        {"Installing on Windows 2.10.3", "nstalling on", false},
        {"アプリの更新があります", "アプリの更新", true},
        {"アプリの更新があります", "があります", true},
        {"設定を開く。", "設定を開く", false},  // before "。"
        {"設定「開く」", "設定「", false},      // after "「"
        {"检查更新，然后安装", "新，然后", true},
        {"Marovela Pianoを更新する", "Marovela Pianoを", true},
        {"Marovela Pianoを更新する", "Marovela Pia", false},
        {"更新したバージョン2.10.3です", "更新したバージョン2.1", false},
        {"更新したバージョン2.10.3です", "2.10.3です", true},
    };
    for (const Case& c : cases) EXPECT_EQ(breaks_where_lines_may(c.text, c.line), c.passes) << c.text << " / " << c.line;
}

}  // namespace
}  // namespace marovela::testing::layout_checks
