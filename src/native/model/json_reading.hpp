// Whole-document JSON reading for the launcher's own files and the answers it
// reads, which refuse an object that names one member twice (the standard reader
// would keep the last one) and nesting deeper than any real document has.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

// Arrays and objects may nest at most this deep in any JSON the launcher reads,
// the document's own brace or bracket counting as the first level. Deeper input
// is refused as soon as the reader meets it, so a hostile document of nothing but
// brackets costs neither time nor memory in proportion to its size.
inline constexpr std::size_t kMaxJsonNesting = 64;

// Answers whether the object reached through these member names (outermost first)
// may repeat a member; the later value then wins.
using RepeatsAllowed = std::function<bool(std::span<const std::string> object_path)>;

// Plain JSON's rule, for documents made by others: any object may repeat a member.
inline bool any_object_may_repeat(std::span<const std::string>) { return true; }

// The document, or none when the text is not one JSON value with nothing but white
// space after it, holds invalid UTF-8, nests deeper than kMaxJsonNesting, or
// repeats a member where that is not allowed. Any thread.
std::optional<nlohmann::json> parse_json_document(std::string_view text, const RepeatsAllowed& repeats_allowed = {});

// A JSON integer as signed 64 bits, or none for any other value (fractions,
// exponents and numbers beyond the range included).
std::optional<std::int64_t> json_int64(const nlohmann::json& value);

// A JSON integer from 0 to 4294967295, or none.
std::optional<std::uint32_t> json_uint32(const nlohmann::json& value);

}  // namespace marovela
