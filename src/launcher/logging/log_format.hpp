// The text of one log record:
// "[2025-01-31T09:41:07Z WARN  marovela_launcher] message\n", continuation lines
// of the message indented by four blanks.
#pragma once

#include "platform/log.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace marovela {

// RFC 3339 in UTC with whole seconds: "2025-01-31T09:41:07Z".
std::string utc_time_stamp(std::int64_t unix_seconds);

std::string_view log_level_name(platform::LogLevel level);

// With `colour`, the brackets and the level name carry terminal colour codes.
std::string format_record(std::int64_t unix_seconds, platform::LogLevel level, std::string_view target,
                          std::string_view message, bool colour);

// Whether the style variable's value asks for colour: only "always" does.
bool log_colour_from_style(std::string_view style);

}  // namespace marovela
