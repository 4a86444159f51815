// The time zone through tzset and localtime_r, which follow TZ and /etc/localtime.
#include "platform/local_time.hpp"

#include <ctime>

namespace marovela::platform {

std::expected<SystemTimeZone, std::string> read_system_time_zone() {
    tzset();
    SystemTimeZone zone;
    zone.name = tzname[0] != nullptr ? tzname[0] : "";
    return zone;
}

std::optional<std::int64_t> utc_offset_at(const SystemTimeZone&, std::int64_t unix_seconds) {
    const std::time_t time = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) return std::nullopt;
    return static_cast<std::int64_t>(local.tm_gmtoff);
}

}  // namespace marovela::platform
