// Semantic versions: strict and lenient reading, precedence and the text form.
#include "native/model/version.hpp"

#include "platform/text/unicode.hpp"

#include <algorithm>
#include <limits>

namespace marovela {
namespace {

constexpr std::size_t kMaxLenientLength = 64;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_all_digits(std::string_view s) { return !s.empty() && std::ranges::all_of(s, is_ascii_digit); }

bool has_leading_zero(std::string_view digits) { return digits.size() > 1 && digits.front() == '0'; }

// A numeric version part: digits without a leading zero that fit in 64 bits.
std::optional<std::uint64_t> read_number(std::string_view s) {
    if (!is_all_digits(s) || has_leading_zero(s))
        return std::nullopt;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (char c : s) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kMax - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// A dot-separated list of non-empty [0-9A-Za-z-] identifiers. Pre-release
// identifiers that are all digits must not have a leading zero; build
// identifiers may.
std::optional<std::vector<std::string>> read_identifiers(std::string_view s, bool numeric_needs_no_leading_zero) {
    std::vector<std::string> identifiers;
    for (;;) {
        const std::size_t dot = s.find('.');
        const std::string_view identifier = s.substr(0, dot);
        if (identifier.empty() || !std::ranges::all_of(identifier, is_identifier_char))
            return std::nullopt;
        if (numeric_needs_no_leading_zero && is_all_digits(identifier) && has_leading_zero(identifier))
            return std::nullopt;
        identifiers.emplace_back(identifier);
        if (dot == std::string_view::npos)
            return identifiers;
        s.remove_prefix(dot + 1);
    }
}

// Numeric identifiers compare as numbers of any size: without leading zeros the
// shorter one is smaller, and equal lengths compare digit by digit.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
    const auto strip = [](std::string_view s) {
        while (s.size() > 1 && s.front() == '0')
            s.remove_prefix(1);
        return s;
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size())
        return a.size() <=> b.size();
    return a.compare(b) <=> 0;
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
    const bool a_numeric = is_all_digits(a);
    const bool b_numeric = is_all_digits(b);
    if (a_numeric && b_numeric)
        return compare_numeric(a, b);
    if (a_numeric)
        return std::strong_ordering::less;
    if (b_numeric)
        return std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

std::strong_ordering compare_pre_release(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // A version without a pre-release ranks above the same version with one.
    if (a.empty() && b.empty())
        return std::strong_ordering::equal;
    if (a.empty())
        return std::strong_ordering::greater;
    if (b.empty())
        return std::strong_ordering::less;
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (const auto order = compare_identifier(a[i], b[i]); order != 0)
            return order;
    return a.size() <=> b.size();
}

void append_joined(std::string& out, const std::vector<std::string>& identifiers) {
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        if (i > 0)
            out.push_back('.');
        out += identifiers[i];
    }
}

}  // namespace

std::optional<Version> parse_version_strict(std::string_view text) {
    Version version;

    // "+" cannot appear in an identifier, so the first one starts the build.
    const std::size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        auto build = read_identifiers(text.substr(plus + 1), /*numeric_needs_no_leading_zero=*/false);
        if (!build)
            return std::nullopt;
        version.build = std::move(*build);
        text = text.substr(0, plus);
    }

    // The core holds no "-", so the first one starts the pre-release.
    const std::size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        auto pre_release = read_identifiers(text.substr(dash + 1), /*numeric_needs_no_leading_zero=*/true);
        if (!pre_release)
            return std::nullopt;
        version.pre_release = std::move(*pre_release);
        text = text.substr(0, dash);
    }

    std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = text.find('.');
        const bool last = i == 2;
        if (last != (dot == std::string_view::npos))
            return std::nullopt;
        const auto number = read_number(text.substr(0, dot));
        if (!number)
            return std::nullopt;
        *parts[i] = *number;
        if (!last)
            text.remove_prefix(dot + 1);
    }
    return version;
}

std::optional<Version> parse_version_lenient(std::string_view text) {
    std::string_view trimmed = text::trim_white_space(text);
    if (!trimmed.empty() && (trimmed.front() == 'v' || trimmed.front() == 'V'))
        trimmed.remove_prefix(1);
    if (trimmed.empty() || trimmed.size() > kMaxLenientLength)
        return std::nullopt;

    // Debian-style "1.2.3~rc1-2": the "~" marks the pre-release and what follows
    // the first "-" is a packaging revision, which is no part of the version.
    std::string candidate(trimmed);
    if (candidate.find('~') != std::string::npos) {
        if (const std::size_t dash = candidate.find('-'); dash != std::string::npos)
            candidate.resize(dash);
        std::ranges::replace(candidate, '~', '-');
    }
    if (auto version = parse_version_strict(candidate))
        return version;

    // A two-part version ("1.2", "2.5-beta", "3.1+7") gets a zero patch.
    const std::size_t cut = candidate.find_first_of("+-");
    const std::string_view core = std::string_view(candidate).substr(0, cut);
    const std::string_view suffix = cut == std::string::npos ? std::string_view() : std::string_view(candidate).substr(cut);
    const std::size_t dot = core.find('.');
    if (dot == std::string_view::npos || !is_all_digits(core.substr(0, dot)) || !is_all_digits(core.substr(dot + 1)))
        return std::nullopt;
    std::string completed(core);
    completed += ".0";
    completed += suffix;
    return parse_version_strict(completed);
}

std::strong_ordering compare_precedence(const Version& a, const Version& b) {
    if (a.major != b.major)
        return a.major <=> b.major;
    if (a.minor != b.minor)
        return a.minor <=> b.minor;
    if (a.patch != b.patch)
        return a.patch <=> b.patch;
    return compare_pre_release(a.pre_release, b.pre_release);
}

bool version_newer_than(const Version& a, const Version& b) { return compare_precedence(a, b) > 0; }

std::string to_string(const Version& version) {
    std::string out = std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' +
                      std::to_string(version.patch);
    if (!version.pre_release.empty()) {
        out.push_back('-');
        append_joined(out, version.pre_release);
    }
    if (!version.build.empty()) {
        out.push_back('+');
        append_joined(out, version.build);
    }
    return out;
}

}  // namespace marovela
