// The feed throttle: its file, its loading rules and its schedules.
#include "native/model/feed_throttle.hpp"

#include "platform/path_text.hpp"
#include "support/fake_clock.hpp"
#include "support/log_capture.hpp"
#include "support/nested_json.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace marovela {
namespace {

using testing::FakeClock;
using testing::FixedRandom;
using testing::read_test_file;
using testing::ScratchFolder;
using testing::write_test_file;
using OutcomeKind = FeedAttemptOutcome::Kind;

// Drives the feed throttle with a fixed clock and chosen random values, so each hold-off can be
// checked to the second. note_feed_attempt records the start of an attempt, record_feed_attempt
// turns its outcome into counts and a not_before time and saves them, and feed_throttle_wait says
// how long the next attempt must wait. Until the server counts as reached, attempts are spaced by
// seconds; after that they are a minute apart and failures add growing hold-offs. The remaining
// tests cover the saved file's format, extreme times and the random source behind the jitter.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The optional number is the server's Retry-After in seconds; without it the throttle works from
// its own schedule.
FeedAttemptOutcome failed(std::optional<std::uint64_t> retry_after = std::nullopt) {
    return {OutcomeKind::Failed, retry_after};
}
FeedAttemptOutcome rate_limited(std::optional<std::uint64_t> retry_after = std::nullopt) {
    return {OutcomeKind::RateLimited, retry_after};
}

// The test framework makes a new fixture for each test, so each has its own scratch folder and a
// clock that starts at kNow.
class FeedThrottleTest : public ::testing::Test {
protected:
    // Loads whatever the file holds at that moment, so a second call within a test sees the counts
    // saved earlier in it.
    FeedThrottle fresh() { return load_feed_throttle(m_scratch / "feed-throttle.json", m_clock); }
    // A throttle as on a first run, whatever earlier steps of the test wrote.
    FeedThrottle blank() {
        std::filesystem::remove(m_scratch / "feed-throttle.json");
        return fresh();
    }
    std::string file_text() { return read_test_file(m_scratch / "feed-throttle.json"); }

    ScratchFolder m_scratch;
    FakeClock m_clock{kNow};
};

// The exact text matters: no spaces, a fixed order of fields, and the full unsigned 32-bit range
// for the counts.
TEST(FeedThrottleFile, IsWrittenCompactInFieldOrder) {
    EXPECT_EQ(serialize_saved({-7, 3, 4294967295u}), R"({"not_before":-7,"failures":3,"throttles":4294967295})");
}

TEST(FeedThrottleFile, ReadingRules) {
    struct Case {
        std::string_view text;
        std::optional<Saved> expected;
    };
    // The enclosing object is a level too, so 63 arrays make 64 levels, the deepest that is read.
    // Both strings need names of their own because the cases hold only views of them.
    const std::string nested_64 = R"({"failures":1,"other":)" + testing::nested_arrays(63) + "}";
    const std::string nested_65 = R"({"failures":1,"other":)" + testing::nested_arrays(64) + "}";
    // Missing fields read as zero and unknown ones are skipped, but a repeated field, a number
    // with a fraction or exponent, or one out of range rejects the whole text. In the case with a
    // zero byte the length 16 is given by hand: 14 characters of valid JSON, then the zero byte
    // and a brace, which a plain literal would lose.
    const Case cases[] = {
        {R"({"not_before":5,"failures":1,"throttles":2})", Saved{5, 1, 2}},
        {nested_64, Saved{0, 1, 0}},
        {nested_65, std::nullopt},
        {R"({"failures":3})", Saved{0, 3, 0}},
        {" {\"throttles\":1, \"other\":[1,2]} \n", Saved{0, 0, 1}},
        {R"({"not_before":-9223372036854775808})", Saved{kMin, 0, 0}},
        {"{}", Saved{}},
        {R"({"failures":1,"failures":1})", std::nullopt},
        {R"({"failures":-1})", std::nullopt},
        {R"({"failures":4294967296})", std::nullopt},
        {R"({"not_before":9223372036854775808})", std::nullopt},
        {R"({"not_before":1.0})", std::nullopt},
        {R"({"not_before":1e2})", std::nullopt},
        {R"({"failures":"1"})", std::nullopt},
        {R"({"failures":1} x)", std::nullopt},
        {std::string_view("{\"failures\":1}\0{", 16), std::nullopt},
        {"[1,2,3]", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_saved(c.text), c.expected) << c.text;
}

// kNow is 1700000000 and twelve hours are 43200 s, so 1700043200 is the last time that is kept.
// One second more is dropped to zero, which lets the next check go ahead at once.
TEST_F(FeedThrottleTest, LoadingDropsHoldOffsMoreThanTwelveHoursAheadAndKeepsPastOnes) {
    const struct {
        std::string text;
        std::int64_t not_before;
    } cases[] = {
        {R"({"not_before":1700172800})", 0},             // two days ahead
        {R"({"not_before":1700043200})", 1700043200},    // exactly twelve hours ahead
        {R"({"not_before":1700043201})", 0},
        {R"({"not_before":9223372036854775807})", 0},    // would overflow now + 43200
        {R"({"not_before":5})", 5},                      // long past: kept
        {"not json", 0},
    };
    for (const auto& c : cases) {
        write_test_file(m_scratch / "feed-throttle.json", c.text);
        const FeedThrottle throttle = fresh();
        EXPECT_EQ(throttle.not_before, c.not_before) << c.text;
        EXPECT_EQ(feed_throttle_wait(throttle, m_clock), std::max<std::int64_t>(c.not_before - kNow, 0)) << c.text;
    }
    // The counts survive even when no time is stored, so the schedule carries on after a restart.
    // Whether the server was reached and the recent attempts aren't in the file and start afresh.
    write_test_file(m_scratch / "feed-throttle.json", R"({"failures":3})");
    const FeedThrottle counts = fresh();
    EXPECT_EQ(counts.not_before, 0);
    EXPECT_EQ(counts.failures, 3u);
    EXPECT_EQ(counts.throttles, 0u);
    EXPECT_FALSE(counts.reached);
    EXPECT_TRUE(counts.attempts.empty());
}

TEST_F(FeedThrottleTest, BeforeTheServerIsReachedFailuresWidenTheSpacingUpTo32Seconds) {
    FeedThrottle throttle = fresh();
    FixedRandom random{0.5};
    // The spacing starts at 1 s and doubles with each failure: 2 after the first, 32 after the
    // fifth, where it stays.
    const std::int64_t spacing[] = {2, 4, 8, 16, 32, 32, 32, 32, 32};
    EXPECT_EQ(feed_throttle_wait(throttle, m_clock), 0);
    for (int n = 0; n < 9; ++n) {
        // The attempt is noted before its outcome is recorded, as in a real check. The wait is
        // measured from the noted time, and the clock stands still here, so it equals the spacing.
        note_feed_attempt(throttle, m_clock);
        record_feed_attempt(throttle, failed(), m_clock, random);
        EXPECT_EQ(throttle.not_before, kNow + 0) << "no hold-off of its own before the server is reached";
        ASSERT_FALSE(throttle.reached) << n;
        // Within the 60 s window of recent attempts at most ten may start.
        EXPECT_EQ(feed_throttle_wait(throttle, m_clock), spacing[n]) << "after failure " << n + 1;
    }
    // Ten noted attempts switch the throttle to the reached state even though none succeeded. From
    // then on the spacing is 60 s instead of 32.
    note_feed_attempt(throttle, m_clock);
    EXPECT_TRUE(throttle.reached) << "the tenth noted attempt counts as reaching the server";
    EXPECT_EQ(feed_throttle_wait(throttle, m_clock), 60);
}

TEST_F(FeedThrottleTest, ATenthAttemptInsideTheWindowWaitsForTheOldestToAgeOut) {
    FeedThrottle throttle = fresh();
    // Notes attempts at kNow to kNow + 8 without recording any outcome, so no failure widens the
    // spacing.
    for (int n = 0; n < 9; ++n) {
        note_feed_attempt(throttle, kNow + n);
    }
    // Nine recent attempts and spacing 1 s: the tenth may start one second later.
    EXPECT_EQ(feed_throttle_wait(throttle, kNow + 8), 1);
    note_feed_attempt(throttle, kNow + 9);
    EXPECT_TRUE(throttle.reached);
    EXPECT_EQ(feed_throttle_wait(throttle, kNow + 9), 60) << "once reached: one attempt per 60 s";
    // The last attempt was at kNow + 9, so the 60 s end exactly at kNow + 69.
    EXPECT_EQ(feed_throttle_wait(throttle, kNow + 69), 0);
}

// The base doubles from 120 s with each failure and stops at 3600: the sixth would be 3840. Each
// hold-off counts from the current time, not from the end of the one before.
TEST_F(FeedThrottleTest, OnceReachedFailuresHoldOffByTheTable) {
    FeedThrottle throttle = fresh();
    // Set by hand, because without it a failure only widens the spacing.
    throttle.reached = true;
    const std::int64_t expected[] = {120, 240, 480, 960, 1920, 3600, 3600, 3600};
    for (std::int64_t hold_off : expected) {
        record_feed_attempt(throttle, failed(), kNow, /*u=*/0.5);  // jitter factor exactly 1
        EXPECT_EQ(throttle.not_before, kNow + hold_off);
    }
    // The jitter spans 0.8 to 1.2 of the base.
    FeedThrottle low = blank();
    low.reached = true;
    record_feed_attempt(low, failed(), kNow, 0.0);
    EXPECT_EQ(low.not_before, kNow + 96);
    FeedThrottle high = blank();
    high.reached = true;
    record_feed_attempt(high, failed(), kNow, 0.999999);
    // The factor is 0.8 + 0.4 * u. With u just under 1 the product is a hair below 144, and the
    // fraction isn't simply cut off to 143.
    EXPECT_EQ(high.not_before, kNow + 144);
}

// A rate limit starts at 900 s, doubles, and stops at 21600, because the sixth step would be
// 28800. With the random value at zero the result is the base itself, so this jitter only
// lengthens the wait.
TEST_F(FeedThrottleTest, RateLimitAnswersHoldOffByTheTable) {
    FeedThrottle throttle = fresh();
    FixedRandom random{0.0};
    const std::int64_t expected[] = {900, 1800, 3600, 7200, 14400, 21600, 21600};
    for (std::int64_t hold_off : expected) {
        record_feed_attempt(throttle, rate_limited(), m_clock, random);
        // A rate limit is an answer from the server, so it marks the server as reached at once.
        EXPECT_TRUE(throttle.reached);
        EXPECT_EQ(throttle.not_before, kNow + hold_off);
    }
    // The count goes on to 7 although the hold-off stopped growing at the sixth answer.
    EXPECT_EQ(file_text(), R"({"not_before":1700021600,"failures":0,"throttles":7})");
}

// A Retry-After of at most 86400 s replaces the computed base when it is longer; a larger one is
// ignored altogether, not shortened. The jitter then adds up to half: 3600 s becomes 5400 at most.
TEST_F(FeedThrottleTest, RetryAfterIsHonouredUpToOneDay) {
    const struct {
        FeedAttemptOutcome outcome;
        double u;
        std::int64_t hold_off;
    } cases[] = {
        {rate_limited(3600), 0.0, 3600},      // above the computed 900: it is the base
        {rate_limited(3600), 0.999999, 5400},  // with the largest jitter
        {rate_limited(600), 0.0, 900},        // below the computed hold-off
        {rate_limited(86400), 0.0, 86400},
        {rate_limited(86401), 0.0, 900},      // ignored
        {failed(600), 0.5, 600},              // unreached: only the Retry-After holds off
        {failed(86401), 0.5, 0},
    };
    for (const auto& c : cases) {
        // Each case needs a blank start, since the count saved by the case before would raise the
        // computed hold-off.
        FeedThrottle throttle = blank();
        record_feed_attempt(throttle, c.outcome, kNow, c.u);
        EXPECT_EQ(throttle.not_before - kNow, c.hold_off) << c.outcome.retry_after.value_or(0);
    }
}

TEST_F(FeedThrottleTest, ASuccessClearsTheFileOnceAndThenWritesNothing) {
    FeedThrottle throttle = fresh();
    throttle.reached = true;
    record_feed_attempt(throttle, failed(), kNow, 0.5);
    // A rate limit leaves the failure count alone, so both stand at 1 in the file. The reverse
    // isn't true: a later failure sets the throttles back to zero.
    record_feed_attempt(throttle, rate_limited(), kNow, 0.0);
    EXPECT_EQ(file_text(), R"({"not_before":1700000900,"failures":1,"throttles":1})");
    record_feed_attempt(throttle, {OutcomeKind::Success, std::nullopt}, kNow, 0.0);
    EXPECT_EQ(file_text(), R"({"not_before":0,"failures":0,"throttles":0})");

    // With the file gone, any write would bring it back. The values are already zero, so the
    // second success has nothing to save.
    std::filesystem::remove(m_scratch / "feed-throttle.json");
    record_feed_attempt(throttle, {OutcomeKind::Success, std::nullopt}, kNow, 0.0);
    EXPECT_FALSE(std::filesystem::exists(m_scratch / "feed-throttle.json")) << "nothing changed, nothing written";
}

TEST_F(FeedThrottleTest, AFailureAfterRateLimitsClearsTheThrottles) {
    FeedThrottle throttle = fresh();
    record_feed_attempt(throttle, rate_limited(), kNow, 0.0);
    record_feed_attempt(throttle, failed(), kNow, 0.5);
    EXPECT_EQ(throttle.throttles, 0u);
    EXPECT_EQ(throttle.failures, 1u);
    // The newer outcome replaces the time even when that shortens it, here from 900 s to 120. The
    // rate limit had marked the server as reached, so the failure uses the table.
    EXPECT_EQ(throttle.not_before, kNow + 120);
}

// One more failure on the largest 32-bit value must not wrap round to zero, which would restart
// the schedule at its shortest step.
TEST_F(FeedThrottleTest, CountsStopAtTheirMaximumWithoutWriting) {
    FeedThrottle throttle = fresh();
    throttle.reached = true;
    throttle.failures = 4294967295u;
    // This is the very time the capped hold-off gives with a jitter factor of 1. Count and time
    // are then both unchanged, which is why no file appears.
    throttle.not_before = kNow + 3600;
    record_feed_attempt(throttle, failed(), kNow, 0.5);
    EXPECT_EQ(throttle.failures, 4294967295u);
    EXPECT_FALSE(std::filesystem::exists(m_scratch / "feed-throttle.json"));
}

// A failed save costs only the memory across restarts: the hold-off still applies in the running
// program and one warning is logged.
TEST_F(FeedThrottleTest, AFailedSaveIsLoggedAndTheValuesStay) {
    testing::LogCapture capture;
    // An ordinary file stands where the throttle's folder should be, so the folder can't be
    // created and the save fails.
    write_test_file(m_scratch / "blocker", "");
    FeedThrottle throttle = load_feed_throttle(m_scratch / "blocker" / "feed-throttle.json", kNow);
    record_feed_attempt(throttle, rate_limited(), kNow, 0.0);
    EXPECT_EQ(throttle.not_before, kNow + 900);
    const auto records = capture.records();
    // Exactly one record also means that loading from the unusable path logged nothing.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, platform::LogLevel::Warn);
    EXPECT_EQ(records[0].target, "marovela_launcher_native::feed_throttle");
    EXPECT_TRUE(records[0].message.starts_with("couldn't save the Marovela release feed backoff: couldn't create " +
                                               platform::path_display(m_scratch / "blocker") + " ("))
        << records[0].message;
}

// The stored times sit at the ends of the 64-bit range, where plain subtraction or adding a window
// would overflow. A time far ahead is cut to the longest hold-off, so a wrong clock can delay
// checks but not stop them for good.
TEST_F(FeedThrottleTest, ExtremeStoredTimesNeitherOverflowNorStopChecks) {
    FeedThrottle throttle = fresh();
    throttle.not_before = kMin;
    EXPECT_EQ(feed_throttle_wait(throttle, kNow), 0);
    throttle.not_before = kMax;
    EXPECT_EQ(feed_throttle_wait(throttle, kNow), kLongestFeedHoldOff);
    throttle.not_before = 0;
    throttle.attempts = {kMax - 1};
    EXPECT_EQ(feed_throttle_wait(throttle, kNow), kLongestFeedHoldOff) << "an attempt from a clock far ahead";
    throttle.attempts = {kMin};
    // The plain difference between these two times doesn't fit 64 bits; the attempt must simply
    // count as long past.
    EXPECT_EQ(feed_throttle_wait(throttle, kMax), 0);
    // A hold-off set now stays below the cap even when the clock later runs back.
    FeedThrottle later = fresh();
    record_feed_attempt(later, rate_limited(86400), kNow, 0.999999);
    // With the clock back at 0 the stored time lies about 1.7 billion seconds ahead, and the wait
    // must still be capped.
    EXPECT_LE(feed_throttle_wait(later, 0), kLongestFeedHoldOff);
    record_feed_attempt(later, rate_limited(), kMax - 10, 0.5);
    // Only 10 s remain before the largest value, so a hold-off of at least 900 s stops at that
    // value instead of wrapping to a negative time.
    EXPECT_EQ(later.not_before, kMax);
}

// The two halves of the key are read as little-endian numbers, and so is the published result:
// bytes dc c4 .. ab become 0xabac..c4dc.
TEST(RandomUnit, IsTheTopOfSipHash13OfNothing) {
    // SipHash-1-3 of the empty message under the reference key 00 01 .. 0f (the
    // published vector dc c4 0f 05 58 01 ac ab), and under a small key pair.
    const struct {
        std::uint64_t k0;
        std::uint64_t k1;
        std::uint64_t hash;
    } cases[] = {
        {0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, 0xabac0158050fc4dcULL},
        {1, 2, 0x6bb1f8f8805663a0ULL},
    };
    // Shifting by 11 keeps the top 53 bits, which a double holds exactly, and scaling by a power
    // of two loses nothing. That is why the values can be compared for equality.
    for (const auto& c : cases)
        EXPECT_EQ(random_unit_from(c.k0, c.k1), static_cast<double>(c.hash >> 11) * 0x1.0p-53) << c.k0;
    // The largest possible result is one step of 2^-53 below 1, so no key can round up to 1.
    EXPECT_LT(random_unit_from(~0ULL, ~0ULL), 1.0);
}

// For even, independent draws the chance that none of 1000 falls below 0.1 is 0.9 to the power
// 1000, about 10^-46, so the two bounds won't fail by bad luck. A source stuck on one value fails
// at least one of them.
TEST(RandomUnit, StaysWithinZeroAndOneAndVaries) {
    double smallest = 1.0;
    double largest = 0.0;
    for (int i = 0; i < 1000; ++i) {
        const double u = random_unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        smallest = std::min(smallest, u);
        largest = std::max(largest, u);
    }
    EXPECT_LT(smallest, 0.1);
    EXPECT_GT(largest, 0.9);
}

}  // namespace
}  // namespace marovela
