// The ASCII helpers shared by the protocol, settings and feed readers.
#include "platform/text/ascii.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace marovela::text {
namespace {

TEST(AsciiTrim, RemovesOnlyTheGivenBlanksAtEitherEnd) {
    struct Case {
        std::string_view input, blanks, expected;
    };
    // The second row passes its own set of blanks without CR and LF, so trimming stops at the
    // outer line ends and the input comes back whole. Blanks between words stay in each row.
    const Case cases[] = {
        {" \t value \r\n", kAsciiBlanks, "value"},
        {"\r\nvalue\r\n", " \t", "\r\nvalue\r\n"},
        {"  inner  blank  ", kAsciiBlanks, "inner  blank"},
        {" \t\r\n", kAsciiBlanks, ""},
        {"", kAsciiBlanks, ""},
        {"\xC2\xA0x\xC2\xA0", kAsciiBlanks, "\xC2\xA0x\xC2\xA0"},  // no-break space is not ASCII
    };
    for (const Case& c : cases)
        EXPECT_EQ(trim(c.input, c.blanks), c.expected) << '"' << c.input << '"';
}

TEST(AsciiCase, ComparesAndLowersAsciiLettersOnly) {
    EXPECT_TRUE(equals_ignoring_ascii_case("Content-Type", "content-TYPE"));
    EXPECT_FALSE(equals_ignoring_ascii_case("content-type", "content-typ"));
    EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9"));  // É and é stay apart
    // The bytes are 0x5B and 0x7B, which differ by 0x20 just as A and a do, so a comparison that
    // merely masks that bit would wrongly call them equal.
    EXPECT_FALSE(equals_ignoring_ascii_case("[", "{"));  // one apart from the letters' offset
    EXPECT_EQ(ascii_lower("ABC-xyz-\xC3\x89"), "abc-xyz-\xC3\x89");
}

TEST(ParseU64, TakesOnlyWholeRunsOfDigitsThatFit) {
    EXPECT_EQ(parse_u64("0"), 0u);
    // This is 2^64 - 1, the largest value that fits; the number one higher is among the refused
    // inputs below.
    EXPECT_EQ(parse_u64("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    // Nothing is skipped or cut off: a sign, a blank, a prefix or a fraction refuses the whole
    // text, and so does an empty one.
    for (std::string_view bad : {"", "18446744073709551616", "-1", "+1", " 1", "1 ", "0x10", "1.0"})
        EXPECT_EQ(parse_u64(bad), std::nullopt) << '"' << bad << '"';
}

TEST(Saturating, StopsAtTheLimitsInsteadOfWrapping) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(add_saturating<std::int64_t>(max, 1), max);
    EXPECT_EQ(add_saturating<std::int64_t>(min, -1), min);
    EXPECT_EQ(add_saturating<std::int64_t>(40, 2), 42);
    EXPECT_EQ(sub_saturating<std::int64_t>(min, 1), min);
    // Subtracting a negative number can overflow upwards, so the limit depends on the sign of the
    // second operand.
    EXPECT_EQ(sub_saturating<std::int64_t>(max, -1), max);
    // 0 - min would be 2^63, one more than max, so negating min first can't work.
    EXPECT_EQ(sub_saturating<std::int64_t>(0, min), max);
    EXPECT_EQ(add_saturating<std::uint64_t>(std::numeric_limits<std::uint64_t>::max(), 1),
              std::numeric_limits<std::uint64_t>::max());
    // Unsigned subtraction stops at 0, where plain arithmetic would wrap to 2^64 - 1.
    EXPECT_EQ(sub_saturating<std::uint64_t>(1, 2), 0u);
}

}  // namespace
}  // namespace marovela::text
