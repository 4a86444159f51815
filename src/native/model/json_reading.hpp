// Whole-document JSON reading for the launcher's own files, which refuse an object
// that names one member twice (the standard reader would keep the last one).
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

// Answers whether the object reached through these member names (outermost first)
// may repeat a member; the later value then wins.
using RepeatsAllowed = std::function<bool(std::span<const std::string> object_path)>;

// The document, or none when the text is not one JSON value with nothing but white
// space after it, holds invalid UTF-8, or repeats a member where that is not allowed.
std::optional<nlohmann::json> parse_json_document(std::string_view text, const RepeatsAllowed& repeats_allowed = {});

// A JSON integer as signed 64 bits, or none for any other value (fractions,
// exponents and numbers beyond the range included).
std::optional<std::int64_t> json_int64(const nlohmann::json& value);

// A JSON integer from 0 to 4294967295, or none.
std::optional<std::uint32_t> json_uint32(const nlohmann::json& value);

}  // namespace marovela
