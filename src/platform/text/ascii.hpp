// Small ASCII and integer helpers for protocol texts, headers and stored numbers:
// trimming, case-insensitive comparison, lower-casing, decimal parsing and
// saturating arithmetic. Pure, callable from any thread. Unicode-aware trimming and
// lower-casing live in unicode.hpp.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace marovela::text {

// The blanks that protocol and settings texts may carry around a value.
inline constexpr std::string_view kAsciiBlanks = " \t\r\n";

// The text without any of `blanks` at either end.
constexpr std::string_view trim(std::string_view text, std::string_view blanks = kAsciiBlanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = ascii_lower(c);
    return lowered;
}

// Equal when the texts differ only in the case of ASCII letters.
constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

// A non-empty run of ASCII digits that fits in 64 bits; anything else (a sign,
// a blank, an overflow) is nothing.
inline std::optional<std::uint64_t> parse_u64(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Sums and differences that stop at the type's limits instead of wrapping.
template <std::integral T>
constexpr T add_saturating(T a, T b) {
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    if constexpr (std::is_signed_v<T>)
        return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    else
        return std::numeric_limits<T>::max();
}

template <std::integral T>
constexpr T sub_saturating(T a, T b) {
    T difference{};
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    if constexpr (std::is_signed_v<T>)
        return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    else
        return std::numeric_limits<T>::min();
}

}  // namespace marovela::text
