// The system's time zone: its offset from UTC at a given instant, by the
// operating system's own zone rules.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace marovela::platform {

// The zone as read at one moment; later changes of the system's zone need a new read.
struct SystemTimeZone {
    std::string name;          // for log lines only
    std::uint64_t handle = 0;  // meaning private to the OS half
};

// Reads the system's current time zone, or the system's error text.
std::expected<SystemTimeZone, std::string> read_system_time_zone();

// The zone's offset from UTC in seconds at that Unix time; none when the system
// can't convert that instant (times far outside its calendar range).
std::optional<std::int64_t> utc_offset_at(const SystemTimeZone& zone, std::int64_t unix_seconds);

}  // namespace marovela::platform
