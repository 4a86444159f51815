// The strict top level of a release-feed document: finds its three fields and
// parses each one completely into a generic JSON value.
#pragma once

#include <array>
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "native/model/raw_feed.hpp"

namespace marovela {

// The values of "release_info", "app_renames" and "important_notices", in that
// order; null for a field the document does not give.
using FeedFieldValues = std::array<nlohmann::json, 3>;

// Reads the top level of a document in object or array form. Fails on the same
// inputs as read_raw_response; the lenient mapping of the values is not done here.
// May throw std::bad_alloc.
std::expected<FeedFieldValues, ReadError> read_feed_fields(std::string_view bytes);

}  // namespace marovela
