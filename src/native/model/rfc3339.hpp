// Reads the time stamps of the release feed: RFC 3339 date-times, leniently.
#pragma once

#include <optional>
#include <string_view>

#include "native/model/feed.hpp"

namespace marovela {

// Unix seconds of a date-time such as "2024-02-29T12:00:00+01:00", absent when the
// text does not read. White space around the text is ignored; the separator
// between date and time may be "T", "t" or a blank; a fraction of a second is
// skipped; no offset means UTC. The day is not compared with the month's length
// (February 31 is March 2 or 3), and second 60 is one past second 59.
std::optional<UnixSeconds> parse_rfc3339(std::string_view text);

}  // namespace marovela
