// The system time zone gives an offset for ordinary instants and none for
// instants outside the system's calendar, so callers can fall back to UTC.
#include "platform/local_time.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace marovela::platform {
namespace {

TEST(LocalTime, OffsetsOfOrdinaryAndExtremeInstants) {
    const auto zone = read_system_time_zone();
    ASSERT_TRUE(zone.has_value()) << zone.error();
    const auto offset = utc_offset_at(*zone, 1'767'193'200);
    ASSERT_TRUE(offset.has_value());
    EXPECT_LE(std::abs(*offset), 14 * 3600);
    EXPECT_EQ(utc_offset_at(*zone, std::numeric_limits<std::int64_t>::max()), std::nullopt);
    EXPECT_EQ(utc_offset_at(*zone, std::numeric_limits<std::int64_t>::min()), std::nullopt);
}

}  // namespace
}  // namespace marovela::platform
