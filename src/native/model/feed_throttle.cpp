// The release-feed throttle and its file "feed-throttle.json".
#include "native/model/feed_throttle.hpp"

#include "native/model/json_reading.hpp"
#include "platform/files.hpp"
#include "platform/log.hpp"
#include "platform/text/ascii.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace marovela {
namespace {

// Limits how often the release feed is requested, by combining a list of recent attempts kept in
// memory with a hold-off time saved to disk. After load_feed_throttle, a caller asks
// feed_throttle_wait for the seconds left, reports the request with note_feed_attempt and its
// result with record_feed_attempt. Until the feed counts as reached, ten attempts fit in a window;
// afterwards one does. The overloads taking a clock or random source fetch the numbers and forward
// them. Nothing here locks the throttle, so threads sharing one must take turns.
constexpr std::int64_t kWindowSeconds = 60;
constexpr std::uint32_t kAttemptsBeforeReached = 10;
// Twelve hours. The longest computed rate-limit hold-off, 21600 seconds stretched by half to
// 32400, still fits below it.
constexpr std::int64_t kLoadedHoldOffLimit = 43200;
// One day. A longer requested delay is ignored, not shortened to this.
constexpr std::uint64_t kLargestRetryAfter = 86400;
constexpr std::uint32_t kCountMax = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

using text::add_saturating;
using text::sub_saturating;

// Rounded half away from zero and converted like a saturating cast.
std::int64_t round_to_int64(double value) {
    const double rounded = std::round(value);
    if (std::isnan(rounded))
        return 0;
    // As a double this constant is 2^63, one above the largest int64, so equality must saturate
    // too; casting such a value would be undefined.
    if (rounded >= 9223372036854775807.0)
        return kI64Max;
    if (rounded <= -9223372036854775808.0)
        return kI64Min;
    return static_cast<std::int64_t>(rounded);
}

// base × 2^min(count − 1, 16), capped, in unsigned 64 bits.
std::uint64_t doubling(std::uint64_t base, std::uint32_t count, std::uint64_t cap) {
    // A count of 0 is treated like 1, as subtracting would wrap. The limit of 16 keeps the shift
    // from overflowing with the bases used here. With base 120 and cap 3600, count 3 gives 480,
    // while count 6 gives 3840 and is cut to 3600.
    const std::uint32_t exponent = std::min<std::uint32_t>(count == 0 ? 0 : count - 1, 16);
    return std::min<std::uint64_t>(base << exponent, cap);
}

std::int64_t now_from(const platform::Clock& clock) {
    // A clock set before 1970 reads as 0.
    return std::max<std::int64_t>(clock.unix_seconds(), 0);
}

// The part that survives a restart; the attempt list and the reached state are left out.
Saved saved_part(const FeedThrottle& throttle) {
    return Saved{throttle.not_before, throttle.failures, throttle.throttles};
}

void save(const FeedThrottle& throttle) {
    std::expected<void, std::string> written =
        platform::write_atomically(throttle.file, serialize_saved(saved_part(throttle)));
    // A failed write is only logged, and the hold-off stays in force in memory.
    if (!written)
        platform::log(platform::LogLevel::Warn, "marovela_launcher_native::feed_throttle",
                      "couldn't save the Marovela release feed backoff: " + written.error());
}

struct SipKeys {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

SipKeys draw_keys() {
    SipKeys keys;
    try {
        std::random_device device;
        // The cast comes before the shift because shifting a 32-bit value by 32 bits is undefined.
        keys.k0 = (static_cast<std::uint64_t>(device()) << 32) | device();
        keys.k1 = (static_cast<std::uint64_t>(device()) << 32) | device();
    } catch (...) {
        // std::random_device may throw; the time and a stack address then serve as the seed, which
        // is enough for spreading out retries.
        keys.k0 = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        keys.k1 = reinterpret_cast<std::uintptr_t>(&keys);
    }
    return keys;
}

// SipHash-1-3 of the empty message.
std::uint64_t siphash13_empty(std::uint64_t k0, std::uint64_t k1) {
    std::uint64_t v0 = k0 ^ 0x736f6d6570736575ULL;
    std::uint64_t v1 = k1 ^ 0x646f72616e646f6dULL;
    std::uint64_t v2 = k0 ^ 0x6c7967656e657261ULL;
    std::uint64_t v3 = k1 ^ 0x7465646279746573ULL;
    const auto round = [&] {
        v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
        v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
    };
    const std::uint64_t last = 0;  // message length 0 in the top byte, no bytes
    v3 ^= last;
    round();
    v0 ^= last;
    // The 0xff marks the end of the input. The three rounds after it are the 3 in SipHash-1-3, and
    // the single round above is the 1.
    v2 ^= 0xff;
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace

std::string serialize_saved(const Saved& saved) {
    return "{\"not_before\":" + std::to_string(saved.not_before) + ",\"failures\":" + std::to_string(saved.failures) +
           ",\"throttles\":" + std::to_string(saved.throttles) + "}";
}

// A missing field keeps its default, but a field with an unusable value rejects the whole text, so
// a half-read state is never returned.
std::optional<Saved> parse_saved(std::string_view text) {
    std::optional<nlohmann::json> document = parse_json_document(text);
    if (!document || !document->is_object())
        return std::nullopt;
    Saved saved;
    if (const auto value = document->find("not_before"); value != document->end()) {
        std::optional<std::int64_t> number = json_int64(*value);
        if (!number)
            return std::nullopt;
        saved.not_before = *number;
    }
    for (auto [name, field] : {std::pair{"failures", &saved.failures}, std::pair{"throttles", &saved.throttles}}) {
        if (const auto value = document->find(name); value != document->end()) {
            std::optional<std::uint32_t> number = json_uint32(*value);
            if (!number)
                return std::nullopt;
            *field = *number;
        }
    }
    return saved;
}

FeedThrottle load_feed_throttle(const std::filesystem::path& file, std::int64_t now) {
    Saved saved;
    // A missing, unreadable or malformed file starts with no hold-off.
    if (std::expected<std::string, platform::FileError> bytes = platform::read_file(file))
        saved = parse_saved(*bytes).value_or(Saved{});
    // A hold-off ending too far ahead, for instance one saved while the clock was wrong, is
    // dropped whole; the failure counts are kept.
    if (saved.not_before > add_saturating(now, kLoadedHoldOffLimit))
        saved.not_before = 0;
    FeedThrottle throttle;
    throttle.file = file;
    throttle.not_before = saved.not_before;
    throttle.failures = saved.failures;
    throttle.throttles = saved.throttles;
    return throttle;
}

FeedThrottle load_feed_throttle(const std::filesystem::path& file, const platform::Clock& clock) {
    return load_feed_throttle(file, now_from(clock));
}

void note_feed_attempt(FeedThrottle& throttle, std::int64_t now) {
    throttle.attempts.push_back(now);
    // An attempt exactly 60 seconds old has left the window. The list is in order of noting, so
    // pruning stops at the first recent one.
    while (!throttle.attempts.empty() && sub_saturating(now, throttle.attempts.front()) >= kWindowSeconds)
        throttle.attempts.pop_front();
    if (!throttle.reached) {
        ++throttle.unreached_attempts;  // wraps within 32 bits
        if (throttle.unreached_attempts >= kAttemptsBeforeReached)
            throttle.reached = true;
    }
}

void note_feed_attempt(FeedThrottle& throttle, const platform::Clock& clock) {
    note_feed_attempt(throttle, now_from(clock));
}

std::int64_t feed_throttle_wait(const FeedThrottle& throttle, std::int64_t now) {
    std::vector<std::int64_t> recent;
    // Filtered again because the list is pruned only when an attempt is noted, and time has passed
    // since.
    for (std::int64_t attempt : throttle.attempts)
        if (sub_saturating(now, attempt) < kWindowSeconds)
            recent.push_back(attempt);

    std::int64_t earliest = throttle.not_before;
    if (!recent.empty()) {
        const std::size_t limit = throttle.reached ? 1 : kAttemptsBeforeReached;
        // The attempt that is limit places from the end must leave the window before another fits.
        // With limit 1 and the last attempt at 100, the next may start at 160.
        if (recent.size() >= limit)
            earliest = std::max(earliest, add_saturating(recent[recent.size() - limit], kWindowSeconds));
        if (!throttle.reached) {
            // The gap doubles with the failures from 1 to at most 32 seconds: after 3 failures and
            // a last attempt at 100, the next may start at 108.
            const std::int64_t spacing = std::int64_t{1} << std::min<std::uint32_t>(throttle.failures, 5);
            earliest = std::max(earliest, add_saturating(recent.back(), spacing));
        }
    }
    const std::int64_t wait = std::max<std::int64_t>(sub_saturating(earliest, now), 0);
    // A clock that jumped back cannot stretch a hold-off beyond what the throttle
    // itself ever sets.
    return std::min(wait, kLongestFeedHoldOff);
}

std::int64_t feed_throttle_wait(const FeedThrottle& throttle, const platform::Clock& clock) {
    return feed_throttle_wait(throttle, now_from(clock));
}

// Expects u from 0 up to 1. The state before the change is kept so that the file is written only
// when a saved value differs.
void record_feed_attempt(FeedThrottle& throttle, const FeedAttemptOutcome& outcome, std::int64_t now, double u) {
    const Saved old = saved_part(throttle);
    switch (outcome.kind) {
    case FeedAttemptOutcome::Kind::Success: {
        throttle.reached = true;
        throttle.not_before = 0;
        throttle.failures = 0;
        throttle.throttles = 0;
        if (old != Saved{})
            save(throttle);
        return;
    }
    case FeedAttemptOutcome::Kind::Failed: {
        if (throttle.failures < kCountMax)
            ++throttle.failures;
        throttle.throttles = 0;
        // Before the feed is reached the base is 0, leaving the short doubling gap in
        // feed_throttle_wait to space the retries.
        const std::uint64_t base = throttle.reached ? doubling(120, throttle.failures, 3600) : 0;
        // Spreads the delay by a fifth either way: a first failure, base 120, gives 96 to 144
        // seconds.
        const std::int64_t jittered = round_to_int64(static_cast<double>(base) * (((u * 0.4) - 0.2) + 1.0));
        const std::int64_t given =
            outcome.retry_after && *outcome.retry_after <= kLargestRetryAfter ? static_cast<std::int64_t>(*outcome.retry_after) : 0;
        // The longer of the computed and the requested delay wins.
        throttle.not_before = add_saturating(now, std::max({jittered, given, std::int64_t{0}}));
        if (old.throttles != 0 || throttle.failures != old.failures || throttle.not_before != old.not_before)
            save(throttle);
        return;
    }
    case FeedAttemptOutcome::Kind::RateLimited: {
        if (throttle.throttles < kCountMax)
            ++throttle.throttles;
        // A rate-limit answer proves that the server responded, so the stricter limit of one
        // attempt per window applies from here.
        throttle.reached = true;
        const std::uint64_t computed = doubling(900, throttle.throttles, 21600);
        const std::uint64_t base =
            outcome.retry_after && *outcome.retry_after <= kLargestRetryAfter && *outcome.retry_after > computed
                ? *outcome.retry_after
                : computed;
        // This spread only lengthens the delay, so a requested one is not undercut: the first
        // throttle gives 900 to 1350 seconds.
        const std::int64_t jittered = round_to_int64(static_cast<double>(base) * ((u * 0.5) + 1.0));
        throttle.not_before = add_saturating(now, std::max<std::int64_t>(jittered, 0));
        if (throttle.throttles != old.throttles || throttle.not_before != old.not_before)
            save(throttle);
        return;
    }
    }
}

void record_feed_attempt(FeedThrottle& throttle, const FeedAttemptOutcome& outcome, const platform::Clock& clock,
                         platform::RandomSource& random) {
    // Success ignores u, so no random number is drawn for it.
    const double u = outcome.kind == FeedAttemptOutcome::Kind::Success ? 0.0 : random.unit();
    record_feed_attempt(throttle, outcome, now_from(clock), u);
}

double random_unit_from(std::uint64_t k0, std::uint64_t k1) {
    // Keeps the top 53 bits, as many as a double holds exactly, so the result can be 0 but stays
    // below 1.
    return static_cast<double>(siphash13_empty(k0, k1) >> 11) * 0x1.0p-53;
}

double random_unit() {
    // Each thread has its own keys and needs no lock; raising k0 after each call gives the next
    // call a different hash input.
    thread_local SipKeys keys = draw_keys();
    const SipKeys current = keys;
    ++keys.k0;
    return random_unit_from(current.k0, current.k1);
}

}  // namespace marovela
