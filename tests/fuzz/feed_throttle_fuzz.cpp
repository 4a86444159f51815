// libFuzzer target for the feed back-off file: any bytes give "unreadable" or the
// saved counters, which write a text that reads back to the same counters. The
// counters then drive the wait arithmetic at the extremes of time without overflow.
#include "native/model/feed_throttle.hpp"

#include "fuzz_check.hpp"

#include <cstdint>
#include <limits>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marovela;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto saved = parse_saved(input);
    if (!saved)
        return 0;
    const std::string written = serialize_saved(*saved);
    const auto again = parse_saved(written);
    FUZZ_CHECK(again.has_value() && *again == *saved);  // the counters survive a write and a read
    FUZZ_CHECK(serialize_saved(*again) == written);  // writing is stable

    for (const std::int64_t now : {std::numeric_limits<std::int64_t>::min(), std::int64_t{0}, saved->not_before,
                                   std::numeric_limits<std::int64_t>::max()}) {
        FeedThrottle throttle;
        throttle.not_before = saved->not_before;
        throttle.failures = saved->failures;
        throttle.throttles = saved->throttles;
        note_feed_attempt(throttle, now);
        FUZZ_CHECK(feed_throttle_wait(throttle, now) >= 0);  // a wait is never negative
        record_feed_attempt(throttle, {FeedAttemptOutcome::Kind::RateLimited, std::uint64_t{86400}}, now, 0.999);
        record_feed_attempt(throttle, {FeedAttemptOutcome::Kind::Failed, std::nullopt}, now, 0.0);
        FUZZ_CHECK(feed_throttle_wait(throttle, now) >= 0);  // a wait is never negative
    }
    return 0;
}
