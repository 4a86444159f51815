// Lenient reading of the feed's RFC 3339 time stamps into Unix seconds.
#include "native/model/rfc3339.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace marovela {
namespace {

TEST(ParseRfc3339, ReadsKnownInstants) {
    const std::pair<const char*, UnixSeconds> cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59Z", -1},
        {"2024-02-29T11:00:00Z", 1709204400},
        {"2024-02-29T12:00:00+01:00", 1709204400},
        {"2024-02-29T06:30:00-04:30", 1709204400},
        {"2024-01-01T00:00:00z", 1704067200},
        {"2024-01-01t00:00:00", 1704067200},
        {"2024-01-01 00:00:00", 1704067200},
        {"2024-01-01T00:00:00.Z", 1704067200},
        {"2024-01-01T00:00:00.123456789z", 1704067200},
        {"2024-01-01T00:00:00.5", 1704067200},
        {"2024-01-01T00:00:00.999+00:00", 1704067200},
        {"2024-01-01T10-20-30Z", 1704104430},
        {"2024-01-01T10:20:30Z", 1704104430},
        {" \t2024-01-01T00:00:00Z\n", 1704067200},
        {"\u30002024-01-01T00:00:00Z\u00A0", 1704067200},
        // The day is not compared with the month's length.
        {"2023-02-31 00:00:00", 1677801600},
        {"2023-03-03 00:00:00", 1677801600},
        // Offset fields: any separator, a sign with one digit, no range check.
        {"1970-01-01T00:00:00+01x30", -5400},
        {"1970-01-01T00:00:00+-1:00", 3600},
        {"1970-01-01T00:00:00-+9:-5", 9 * 3600 - 5 * 60},
        {"1970-01-01T00:00:00+99:99", -(99 * 3600 + 99 * 60)},
        {"2025-03-14T09:30:00Z", 1741944600},
        {"1600-02-29T00:00:00Z", -11670998400},
        {"1600-03-01T00:00:00Z", -11670912000},
        {"9999-12-31T23:59:59Z", 253402300799},
        {"9999-12-31T23:59:60Z", 253402300800},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_rfc3339(text), std::optional<UnixSeconds>(expected)) << text;
}

// Year 0 of the proleptic Gregorian calendar is a leap year; in January and
// February its day count starts from year -1, which needs floor division.
TEST(ParseRfc3339, YearZeroCountsBackFromTheEpochCorrectly) {
    const std::pair<const char*, UnixSeconds> cases[] = {
        {"0000-01-01T00:00:00Z", -62167219200},
        {"0000-02-29T00:00:00Z", -62162121600},
        {"0000-03-01T00:00:00Z", -62162035200},
        {"0000-12-31T23:59:59Z", -62135596801},
        {"0001-01-01T00:00:00Z", -62135596800},
        {"0000-01-01T00:00:00+01:00", -62167219200 - 3600},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_rfc3339(text), std::optional<UnixSeconds>(expected)) << text;
}

// The first day of every month the reader admits, 0000-01 to 9999-12: each lies
// the previous month's length in days after the one before, by the Gregorian leap
// rule, so no year, 400-year era or the step across year 0 can be a day off.
TEST(ParseRfc3339, EveryMonthStartFollowsThePreviousMonthsLength) {
    const auto month_days = [](int year, int month) {
        constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return month == 2 && leap ? 29 : kDays[month - 1];
    };
    std::optional<UnixSeconds> previous;
    int previous_days = 0;
    for (int year = 0; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            char text[32];
            std::snprintf(text, sizeof text, "%04d-%02d-01T00:00:00Z", year, month);
            const auto seconds = parse_rfc3339(text);
            ASSERT_TRUE(seconds.has_value()) << text;
            if (previous) {
                ASSERT_EQ(*seconds - *previous, previous_days * UnixSeconds{86400}) << text;
            }
            previous = seconds;
            previous_days = month_days(year, month);
        }
    }
    EXPECT_EQ(previous, std::optional<UnixSeconds>(253399622400));  // 9999-12-01T00:00:00Z
}

TEST(ParseRfc3339, LeapSecondIsOnePastTheLastSecond) {
    EXPECT_EQ(*parse_rfc3339("2024-01-01T00:00:60Z"), *parse_rfc3339("2024-01-01T00:00:59Z") + 1);
}

TEST(ParseRfc3339, UnreadableTextsGiveNothing) {
    for (const char* text : {
             "",
             "   ",
             "2024-01-01T24:00:00Z",
             "2024-13-01T00:00:00Z",
             "2024-00-01T00:00:00Z",
             "2024-01-00T00:00:00Z",
             "2024-01-32T00:00:00Z",
             "2024-01-01T00:60:00Z",
             "2024-01-01T00:00:61Z",
             "2024-01-01T00:00:00+0100",
             "2024-01-01T00:00:00+01:0",
             "2024-01-01T00:00:00+01:000",
             "2024-01-01T00:00:00+01\xC3" "00",  // one byte, but not an ASCII character
             "2024-01-01T00:00:00+aa:00",
             "2024-01-01T00:00:00+1+:00",
             "2024-01-01T00:00Z",
             "2024-01-01X00:00:00Z",
             "2024/01/01T00:00:00Z",
             "20240-1-01T00:00:00Z",
             "+024-01-01T00:00:00Z",
             "2024-1a-01T00:00:00Z",
             "2024-01-01T00:00:00ZZ",
             "2024-01-01T00:00:00 Z",
             "2024-01-01T00:00:00.1.2Z",
             "2024-01-01T00:00:00UTC",
             "2024-01-01T00:00:00\xC3",
         })
        EXPECT_EQ(parse_rfc3339(text), std::nullopt) << text;
}

}  // namespace
}  // namespace marovela
