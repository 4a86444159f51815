// Lenient RFC 3339 reading into Unix seconds over the proleptic Gregorian calendar.
#include "native/model/rfc3339.hpp"

#include <cstdint>

#include "platform/text/unicode.hpp"

namespace marovela {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A field made only of ASCII digits; at most four, so it cannot overflow.
std::optional<std::int64_t> read_digits(std::string_view text, std::size_t at, std::size_t count) {
    std::int64_t value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!is_digit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// An offset's two-character field: two digits, or a sign and one digit.
std::optional<std::int64_t> read_signed_pair(char first, char second) {
    if (!is_digit(second))
        return std::nullopt;
    if (first == '+' || first == '-')
        return first == '-' ? -(second - '0') : second - '0';
    if (!is_digit(first))
        return std::nullopt;
    return (first - '0') * 10 + (second - '0');
}

// Floor division and its remainder for a positive divisor, so that dates before
// the year 1 (year 0 in January and February counts as year -1) fall in the right
// 400-year era.
std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t day_of_year = (153 * ((month + 9) % 12) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = 365 * year_of_era + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

}  // namespace

std::optional<UnixSeconds> parse_rfc3339(std::string_view raw) {
    const std::string_view text = text::trim_white_space(raw);
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != 't' && text[10] != ' '))
        return std::nullopt;

    const auto year = read_digits(text, 0, 4);
    const auto month = read_digits(text, 5, 2);
    const auto day = read_digits(text, 8, 2);
    const auto hour = read_digits(text, 11, 2);
    const auto minute = read_digits(text, 14, 2);
    const auto second = read_digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;

    std::string_view rest = text.substr(19);
    if (rest.starts_with('.')) {
        rest.remove_prefix(1);
        while (!rest.empty() && is_digit(rest.front()))
            rest.remove_prefix(1);
    }

    std::int64_t offset_seconds = 0;
    // The character between the two fields is not examined, but it must be ASCII.
    if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && static_cast<unsigned char>(rest[3]) < 0x80) {
        const auto offset_hours = read_signed_pair(rest[1], rest[2]);
        const auto offset_minutes = read_signed_pair(rest[4], rest[5]);
        if (!offset_hours || !offset_minutes)
            return std::nullopt;
        const std::int64_t sign = rest[0] == '+' ? 1 : -1;
        offset_seconds = sign * (*offset_hours * 3600 + *offset_minutes * 60);
    } else if (!rest.empty() && rest != "Z" && rest != "z") {
        return std::nullopt;
    }

    return days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second - offset_seconds;
}

}  // namespace marovela
