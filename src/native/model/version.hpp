// Semantic versions: the strict Semantic Versioning 2.0.0 reading, the lenient
// reading of release tags and version texts, precedence and the text form.
// All functions are pure and may be called from any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers; empty: none
    std::vector<std::string> build;        // build metadata identifiers; empty: none

    // Equality compares all five parts, build metadata included; ordering goes
    // through compare_precedence, which ignores the build.
    friend bool operator==(const Version&, const Version&) = default;
};

// Reads exactly the Semantic Versioning 2.0.0 grammar: three numeric parts without
// leading zeros, an optional pre-release after "-" and optional build metadata
// after "+", each a dot-separated list of non-empty [0-9A-Za-z-] identifiers, and
// numeric pre-release identifiers without leading zeros. A part that does not fit
// in 64 bits makes the text no version.
std::optional<Version> parse_version_strict(std::string_view text);

// Reads a version the way tags and version texts are written in practice: trimmed,
// one leading "v" or "V" dropped, "~" taken as the pre-release mark, and a
// two-part version such as "1.2" completed to "1.2.0". None when it still does not
// read, or when the text is empty or longer than 64 bytes.
std::optional<Version> parse_version_lenient(std::string_view text);

// Semantic Versioning precedence: major, minor and patch as numbers, then the
// pre-release (none ranks above any); build metadata takes no part.
std::strong_ordering compare_precedence(const Version& a, const Version& b);

// True when a ranks above b by compare_precedence.
bool version_newer_than(const Version& a, const Version& b);

// The Semantic Versioning text: "1.2.3", "1.2.3-rc.1", "1.2.3-rc.1+build.7".
std::string to_string(const Version& version);

}  // namespace marovela
