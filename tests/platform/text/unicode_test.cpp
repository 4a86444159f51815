// Unicode helpers: the cases where a byte-wise or ASCII-only helper goes wrong.
#include "platform/text/unicode.hpp"

#include <gtest/gtest.h>

namespace marovela::text {
namespace {

TEST(Unicode, ValidatesUtf8) {
    struct Case {
        std::string_view bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},             // é
        {"\xF0\x9F\x8E\xB9", true},     // a four-byte character
        {"\xC3", false},                // cut short
        {"\xC0\xAF", false},            // overlong
        {"\xED\xA0\x80", false},        // a surrogate
        {"\xF4\x90\x80\x80", false},    // above U+10FFFF
        {"\xFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(std::string(c.bytes));
}

TEST(Unicode, TrimsEveryWhiteSpaceCharacter) {
    EXPECT_EQ(trim_white_space(" \t\n\r\v\f x y \xC2\xA0\xE3\x80\x80\xC2\x85"), "x y");
    EXPECT_EQ(trim_white_space("\xE2\x80\xAF"), "");
    // A zero-width space is not White_Space.
    EXPECT_EQ(trim_white_space("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");
    EXPECT_TRUE(contains_white_space("a\xE2\x80\x89" "b"));
    EXPECT_FALSE(contains_white_space("a%20b"));
}

TEST(Unicode, LowerCasesWholeStringsWithFinalSigma) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {"Wenda PIANO", "wenda piano"},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                                 // ÉTÉ
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // ΟΔΟΣ -> οδος with ς
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},                                 // ΣΑ: sigma starts the word
        {"\xCE\xA3", "\xCF\x83"},                                                 // a lone sigma
        {"\xCE\x91\xCE\xA3 \xCE\x91", "\xCE\xB1\xCF\x82 \xCE\xB1"},               // ΑΣ Α: ends a word
        {"\xC4\xB0", "i\xCC\x87"},                                                // İ -> i + combining dot
        {"\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"},                  // ПРИ
    };
    for (const Case& c : cases)
        EXPECT_EQ(to_lower(c.in), c.out) << c.in;
}

TEST(Unicode, BoundaryNeverSplitsACharacter) {
    const std::string_view text = "ab\xC3\xA9" "c";  // é occupies bytes 2 and 3
    EXPECT_EQ(boundary_at_or_before(text, 0), 0u);
    EXPECT_EQ(boundary_at_or_before(text, 2), 2u);
    EXPECT_EQ(boundary_at_or_before(text, 3), 2u);
    EXPECT_EQ(boundary_at_or_before(text, 4), 4u);
    EXPECT_EQ(boundary_at_or_before(text, 99), 5u);
}

}  // namespace
}  // namespace marovela::text
