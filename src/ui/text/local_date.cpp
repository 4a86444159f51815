// Local dates: the time-zone cache, the civil calendar and the date pattern.
#include "ui/text/local_date.hpp"

#include "platform/clock.hpp"
#include "platform/local_time.hpp"
#include "ui/i18n/lookup.hpp"
#include "platform/log.hpp"
#include "platform/text/ascii.hpp"

#include <array>
#include <chrono>
#include <limits>
#include <mutex>
#include <string_view>

namespace marovela::ui {
namespace {

// format_date_with_offset indexes this with month - 1, so the order must stay January to December.
// The entries are looked up for translation under the "month" context.
constexpr std::array<std::string_view, 12> kMonths = {
    source_text("Jan"), source_text("Feb"), source_text("Mar"), source_text("Apr"),
    source_text("May"), source_text("Jun"), source_text("Jul"), source_text("Aug"),
    source_text("Sep"), source_text("Oct"), source_text("Nov"), source_text("Dec"),
};

// The mutex guards the other fields. `filled` with no zone means that the last read failed, which
// is remembered just like a success.
struct ZoneCache {
    std::mutex mutex;
    bool filled = false;
    std::optional<platform::SystemTimeZone> zone;  // none: UTC
    std::chrono::steady_clock::time_point read_at;
};

// A function-local static is built on the first call, and the language makes that construction
// safe between threads.
ZoneCache& zone_cache() {
    static ZoneCache cache;
    return cache;
}

// C++ division truncates towards zero, which would put times before 1970 on the wrong day. For -1
// / 86400 the quotient is 0 with a remainder, so it drops to -1: 1969-12-31.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}


}  // namespace

CivilDate civil_from_days(std::int64_t days) {
    // Howard Hinnant's days-to-civil algorithm over 400-year eras.
    const std::int64_t z = days + 719468;
    // An era is 400 years or 146097 days. Years here start on 1 March, which puts the leap day at
    // a year's end. Day 0 gives z = 719468, era 4 and doe 135080.
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days before dividing by 365, giving a year of 0 to 399.
    // For day 0 that is 369, and doy becomes 306.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. A doy of 306 gives mp 10, which the lines below turn into day
    // 1 of month 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, hence the 1 added: 369 + 1600 +
    // 1 = 1970.
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::string format_date_with_offset(std::int64_t unix_seconds, std::optional<std::int64_t> offset) {
    const std::int64_t local = text::add_saturating<std::int64_t>(unix_seconds, offset.value_or(0));
    // The floor matters for negative local times; see floor_div.
    const CivilDate date = civil_from_days(floor_div(local, 86400));
    const i18n::Language& language = i18n::current_language();
    const std::string_view month = i18n::tr_ctx(language, "month", kMonths[date.month - 1]);
    const std::string day = std::to_string(date.day);
    const std::string year = std::to_string(date.year);
    return i18n::fill_placeholders(i18n::t("{month} {day}, {year}"),
                                   {{"month", month}, {"day", day}, {"year", year}});
}

std::string format_local_date(std::int64_t unix_seconds) {
    std::optional<platform::SystemTimeZone> zone;
    {
        ZoneCache& cache = zone_cache();
        const std::scoped_lock lock(cache.mutex);
        const auto now = platform::system_clock().steady_now();
        // The age is measured on the steady clock, so setting the system's clock doesn't disturb
        // the 300 s period.
        if (!cache.filled || now - cache.read_at >= std::chrono::seconds(300)) {
            auto read = platform::read_system_time_zone();
            if (read) {
                cache.zone = std::move(*read);
            } else {
                // A failed read drops the earlier zone too, so dates turn to UTC instead of
                // keeping an outdated zone.
                cache.zone.reset();
                platform::log(platform::LogLevel::Debug, "marovela_launcher_ui::local_time",
                              "couldn't read the system time zone, showing dates in UTC: " + read.error());
            }
            // Set after a failure as well, so a broken zone is read and logged again only once the
            // period has passed.
            cache.filled = true;
            cache.read_at = now;
        }
        // Copied out under the lock, so the conversion below runs without holding it.
        zone = cache.zone;
    }
    std::optional<std::int64_t> offset;
    // The offset is asked for at the instant being shown, not at the present, since summer time
    // may differ between the two.
    if (zone) offset = platform::utc_offset_at(*zone, unix_seconds);
    return format_date_with_offset(unix_seconds, offset);
}

}  // namespace marovela::ui
