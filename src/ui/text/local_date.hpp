// Dates in the system's time zone, as the details drawer and version lines show them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace marovela::ui {

// The offset from UTC, in seconds, at an instant; none when it can't be known.
using UtcOffsetSource = std::function<std::optional<std::int64_t>(std::int64_t unix_seconds)>;

struct CivilDate {
    std::int64_t year;
    unsigned month;  // 1 to 12
    unsigned day;    // 1 to 31
};

// The proleptic Gregorian date of a count of days since 1970-01-01.
CivilDate civil_from_days(std::int64_t days);

// "{month} {day}, {year}" in the current language for the instant shifted by the
// offset (UTC when the offset is none). "Mar 5, 2026" in English.
std::string format_date_with_offset(std::int64_t unix_seconds, std::optional<std::int64_t> offset);

// The date in the system's time zone. The zone is read again at most every 300 s;
// when it can't be read, or the instant can't be converted, the date is UTC's.
// UI thread; the zone cache has its own lock.
std::string format_local_date(std::int64_t unix_seconds);

}  // namespace marovela::ui
