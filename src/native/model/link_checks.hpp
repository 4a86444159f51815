// The checks that guard what the release feed may put on the user's screen or
// disk: where a release file may come from, which web addresses may be shown or
// opened, and which names a release file may have. Pure; any thread may call them.
//
// The checks read their argument as UTF-8 text: bytes that are not well-formed
// UTF-8 fail every check, since no character test can vouch for them.
#pragma once

#include <optional>
#include <string_view>

namespace marovela {

// True when a release file may be downloaded from `link`: it begins with the
// download host's root (or with `trusted_prefix`, a local mirror's base, when
// one is given) exactly as written, and holds no "..", no "#", "?" or "\", no
// control character and no white space.
bool is_trusted_asset_link(std::string_view link, std::optional<std::string_view> trusted_prefix);

// True when `link` may be shown or opened: "https://" in lower case, a non-empty
// authority without "@" or "\", at most 2000 bytes, and no control character or
// white space anywhere.
bool is_safe_https_link(std::string_view link);

// True when `name` may name a file on disk: 1 to 200 bytes, not beginning with
// ".", and without control characters or any of " * / : < > ? \ |.
bool is_safe_file_name(std::string_view name);

}  // namespace marovela
