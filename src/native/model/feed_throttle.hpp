// The release-feed throttle: spaces fetch attempts within a run and holds fetches
// off after failures and rate-limit answers across runs, through
// "feed-throttle.json" in the cache folder. The backend keeps one FeedThrottle
// behind its own lock; every function below runs under that lock (record_feed_attempt
// also writes the file under it).
#pragma once

#include "platform/clock.hpp"

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

// The part that survives between runs.
struct Saved {
    std::int64_t not_before = 0;  // Unix seconds; 0 = no hold-off
    std::uint32_t failures = 0;   // failed fetches since the last success
    std::uint32_t throttles = 0;  // rate-limit answers since the last success or failure

    friend bool operator==(const Saved&, const Saved&) = default;
};

struct FeedThrottle {
    std::deque<std::int64_t> attempts;  // start times of recent attempts, oldest first
    std::filesystem::path file;
    std::int64_t not_before = 0;
    std::uint32_t failures = 0;
    std::uint32_t throttles = 0;
    std::uint32_t unreached_attempts = 0;
    bool reached = false;  // the server answered in this run, or 10 attempts were noted
};

struct FeedAttemptOutcome {
    enum class Kind : std::uint8_t { Success, Failed, RateLimited };
    Kind kind = Kind::Success;
    std::optional<std::uint64_t> retry_after;  // seconds, when the answer carried one
};

// The file's text: {"not_before":N,"failures":N,"throttles":N}, no white space.
std::string serialize_saved(const Saved& saved);

// The saved part from the file's text; none when it does not read.
std::optional<Saved> parse_saved(std::string_view text);

// The throttle from its file: a missing or unreadable file reads as all zero, and a
// hold-off more than 12 hours after `now` is dropped. Never fails.
FeedThrottle load_feed_throttle(const std::filesystem::path& file, std::int64_t now);
FeedThrottle load_feed_throttle(const std::filesystem::path& file, const platform::Clock& clock);

// Notes the start of an attempt.
void note_feed_attempt(FeedThrottle& throttle, std::int64_t now);
void note_feed_attempt(FeedThrottle& throttle, const platform::Clock& clock);

// Whole seconds to wait before the next attempt may start; 0 = now. The arithmetic
// saturates, and no answer exceeds the longest hold-off the throttle can set.
std::int64_t feed_throttle_wait(const FeedThrottle& throttle, std::int64_t now);
std::int64_t feed_throttle_wait(const FeedThrottle& throttle, const platform::Clock& clock);

// Updates the saved part for an outcome and writes the file when it changed; a
// failed write is logged as a warning and the values in memory stay. `u` is a
// random_unit() value for a failure or a rate-limit answer and 0.0 after a success.
void record_feed_attempt(FeedThrottle& throttle, const FeedAttemptOutcome& outcome, std::int64_t now, double u);
// The same with the time and the jitter drawn from the given sources.
void record_feed_attempt(FeedThrottle& throttle, const FeedAttemptOutcome& outcome, const platform::Clock& clock,
                         platform::RandomSource& random);

// A value in [0, 1): SipHash-1-3 of an empty message under a per-thread key pair
// drawn once from the system's random source, the first key counting up per call.
double random_unit();

// The value random_unit gives for one key pair: the upper 53 bits of the hash
// times 2^-53.
double random_unit_from(std::uint64_t k0, std::uint64_t k1);

// The longest wait feed_throttle_wait answers: the largest honoured Retry-After
// with the largest rate-limit jitter.
inline constexpr std::int64_t kLongestFeedHoldOff = 86400 + 86400 / 2;

}  // namespace marovela
