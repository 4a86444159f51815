// Converts a release-feed document into the bounded Feed records that the rest
// of the launcher reads. Pure functions: no file, no network, no log line; any
// thread may call them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "native/model/feed.hpp"
#include "native/model/raw_feed.hpp"

namespace marovela {

// Limits on the texts a feed may bring (bytes; a longer text is cut at a
// character boundary and gets the 3-byte ellipsis, a longer link is refused).
inline constexpr std::size_t kMaxReleaseAssets = 300;
inline constexpr std::size_t kMaxTagBytes = 64;
inline constexpr std::size_t kMaxRenameNameBytes = 80;
inline constexpr std::size_t kMaxRenameDescriptionBytes = 4000;
inline constexpr std::size_t kMaxNoticeTitleBytes = 200;
inline constexpr std::size_t kMaxNoticeBodyBytes = 4000;
inline constexpr std::size_t kMaxNoticeLinkBytes = 2000;

// The Feed of one document; absent when the bytes are not one readable document
// followed by nothing but white space. `mirror_base` is always left absent.
std::optional<Feed> parse_feed(std::string_view bytes);

// One announcement or alert (kind word "announcement" or "alert"); absent when
// its title and body are both blank.
std::optional<Notice> convert_notice(RawNotice notice, std::string_view kind);

// The text unchanged when it has at most `limit` bytes; otherwise its longest
// prefix of at most `limit` bytes that ends on a character boundary, followed by
// "…". The result never splits a character and has at most limit + 3 bytes.
std::string cap_with_ellipsis(std::string_view text, std::size_t limit);

}  // namespace marovela
