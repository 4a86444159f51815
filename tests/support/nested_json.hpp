// Deeply nested JSON text, for the tests of the readers' nesting limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marovela::testing {

// `levels` arrays, one inside the other, around `inner`: nested_arrays(2, "1") is "[[1]]".
inline std::string nested_arrays(std::size_t levels, std::string_view inner = "") {
    return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
}

// `levels` objects, each the member "k" of the one around it, around `inner`:
// nested_objects(2, "1") is {"k":{"k":1}}. Without `inner` the innermost object is empty.
inline std::string nested_objects(std::size_t levels, std::string_view inner = "") {
    if (levels == 0)
        return std::string(inner);
    std::string text;
    text.reserve(levels * 6 + inner.size());
    for (std::size_t i = 1; i < levels; ++i)
        text += R"({"k":)";
    text += inner.empty() ? "{}" : R"({"k":)" + std::string(inner) + "}";
    text += std::string(levels - 1, '}');
    return text;
}

}  // namespace marovela::testing
