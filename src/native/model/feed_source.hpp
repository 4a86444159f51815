// Where the release feed comes from: its address and the cached copy of the last
// good document. These share no state; any thread may call them.
#pragma once

#include "native/model/feed.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

// The environment variable that replaces the feed's address.
inline constexpr std::string_view kFeedUrlVariable = "MAROVELA_LAUNCHER_FEED_URL";

// The built-in address: "launcher/feed.json" on the maker's download host.
std::string default_feed_url();

// The address from MAROVELA_LAUNCHER_FEED_URL when it is an https address or a
// local mirror, otherwise the built-in one.
std::string feed_url();

// feed_url for a given value of the variable (none when it is unset or not
// valid Unicode).
std::string feed_url_from(const std::optional<std::string>& value);

// Whether the address is plain http to 127.0.0.1, localhost or [::1] with an
// explicit port.
bool is_local_mirror_url(std::string_view address);

// The last good feed: "feed.json" in the cache folder, read as UTF-8 and parsed
// with parse_feed. None when the file is missing, unreadable, not UTF-8 or
// refused; the file is never changed.
std::optional<Feed> load_cached_feed(const std::filesystem::path& cache_folder);

}  // namespace marovela
