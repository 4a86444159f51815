// The time zone through GetDynamicTimeZoneInformation and the zone's rules for
// the year of each instant (GetTimeZoneInformationForYear).
#include "platform/local_time.hpp"

#include "platform/windows/wide_text.hpp"

#include <windows.h>

#include <mutex>

namespace marovela::platform {
namespace {

// The zone read last; SystemTimeZone::handle counts the reads.
std::mutex g_zone_mutex;
DYNAMIC_TIME_ZONE_INFORMATION g_zone{};

constexpr std::int64_t kEpochDifference = 11644473600LL;  // 1601-01-01 to 1970-01-01, seconds
constexpr std::int64_t kTicksPerSecond = 10000000LL;

}  // namespace

std::expected<SystemTimeZone, std::string> read_system_time_zone() {
    DYNAMIC_TIME_ZONE_INFORMATION info{};
    if (GetDynamicTimeZoneInformation(&info) == TIME_ZONE_ID_INVALID) {
        return std::unexpected("the system time zone can't be read (error " + std::to_string(GetLastError()) + ")");
    }
    static std::uint64_t reads = 0;
    const std::scoped_lock lock(g_zone_mutex);
    g_zone = info;
    SystemTimeZone zone;
    zone.name = windows::to_utf8_lossy(info.TimeZoneKeyName);
    zone.handle = ++reads;
    return zone;
}

std::optional<std::int64_t> utc_offset_at(const SystemTimeZone&, std::int64_t unix_seconds) {
    // FILETIME covers the years 1601 to 30827.
    constexpr std::int64_t kLimit = (0x7FFFFFFFFFFFFFFFLL / kTicksPerSecond) - kEpochDifference;
    if (unix_seconds < -kEpochDifference || unix_seconds > kLimit) return std::nullopt;
    const std::uint64_t ticks = static_cast<std::uint64_t>(unix_seconds + kEpochDifference) * kTicksPerSecond;
    FILETIME utc_file{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&utc_file, &utc)) return std::nullopt;
    DYNAMIC_TIME_ZONE_INFORMATION zone;
    {
        const std::scoped_lock lock(g_zone_mutex);
        zone = g_zone;
    }
    // The zone's rules for the instant's year; the plain rules when the system
    // keeps no per-year history for it.
    TIME_ZONE_INFORMATION rules{};
    if (!GetTimeZoneInformationForYear(utc.wYear, &zone, &rules)) {
        rules.Bias = zone.Bias;
        rules.StandardBias = zone.StandardBias;
        rules.DaylightBias = zone.DaylightBias;
        rules.StandardDate = zone.StandardDate;
        rules.DaylightDate = zone.DaylightDate;
    }
    if (!SystemTimeToTzSpecificLocalTime(&rules, &utc, &local)) return std::nullopt;
    FILETIME local_file{};
    if (!SystemTimeToFileTime(&local, &local_file)) return std::nullopt;
    const std::uint64_t local_ticks =
        (static_cast<std::uint64_t>(local_file.dwHighDateTime) << 32) | local_file.dwLowDateTime;
    return (static_cast<std::int64_t>(local_ticks) - static_cast<std::int64_t>(ticks)) / kTicksPerSecond;
}

}  // namespace marovela::platform
