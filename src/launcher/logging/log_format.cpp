// Formatting log records.
#include "launcher/logging/log_format.hpp"

#include <cstdio>

namespace marovela {
namespace {

constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kReset = "\x1b[0m";

std::string_view level_colour(platform::LogLevel level) {
    switch (level) {
    case platform::LogLevel::Error: return "\x1b[31m";
    case platform::LogLevel::Warn: return "\x1b[33m";
    case platform::LogLevel::Info: return "\x1b[32m";
    case platform::LogLevel::Debug: return "\x1b[34m";
    case platform::LogLevel::Trace: return "\x1b[36m";
    }
    return "";
}

}  // namespace

std::string utc_time_stamp(std::int64_t unix_seconds) {
    // Days to civil date (proleptic Gregorian), after Howard Hinnant's algorithm.
    std::int64_t days = unix_seconds / 86400;
    std::int64_t seconds = unix_seconds % 86400;
    // Division truncates toward zero, so times before 1970 leave a negative remainder. For -1 this
    // gives 86399 seconds on day -1, which is 1969-12-31T23:59:59Z.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Shifts day 0 from 1970-01-01 to 0000-03-01. With years starting in March, the leap day falls
    // at the end of a year.
    days += 719468;
    // An era is 400 years, or 146097 days; subtracting 146096 first makes the division round down
    // for negative days.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    // Takes out the leap days before dividing by 365, giving a year from 0 to 399.
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Months count from March as 0, and each five months from there span 153 days. Unix time 0 has
    // day_of_year 306, so mp is 10, day is 1 and month is 1.
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    const std::int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the added 1: 369 + 4 * 400
    // + 1 = 1970.
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return buffer;
}

std::string_view log_level_name(platform::LogLevel level) {
    switch (level) {
    case platform::LogLevel::Error: return "ERROR";
    case platform::LogLevel::Warn: return "WARN";
    case platform::LogLevel::Info: return "INFO";
    case platform::LogLevel::Debug: return "DEBUG";
    case platform::LogLevel::Trace: return "TRACE";
    }
    return "ERROR";
}

std::string format_record(std::int64_t unix_seconds, platform::LogLevel level, std::string_view target,
                          std::string_view message, bool colour) {
    const std::string_view name = log_level_name(level);
    std::string out;
    out.reserve(message.size() + target.size() + 48);
    if (colour)
        out.append(kDim).append("[").append(kReset);
    else
        out += '[';
    out += utc_time_stamp(unix_seconds);
    out += ' ';
    if (colour)
        out.append(level_colour(level)).append(name).append(kReset);
    else
        out += name;
    // Pads after the colour reset so that targets line up: "WARN" gets one blank. The subtraction
    // is unsigned, so no level name may exceed five letters.
    out.append(5 - name.size(), ' ');
    out += ' ';
    out += target;
    if (colour)
        out.append(kDim).append("]").append(kReset);
    else
        out += ']';
    out += ' ';
    // Continuation lines are indented by four blanks, which sets them apart from the start of the
    // next record.
    for (char c : message) {
        out += c;
        if (c == '\n')
            out += "    ";
    }
    out += '\n';
    return out;
}

bool log_colour_from_style(std::string_view style) {
    return style == "always";
}

}  // namespace marovela
