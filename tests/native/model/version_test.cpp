// Versions: the strict grammar's corners, the lenient reading of tags and version
// texts, and Semantic Versioning precedence.
#include "native/model/version.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace marovela {
namespace {

// The version's text form, or "none"; keeps the tables readable.
std::string read_strict(std::string_view text) {
    // The result goes through to_string, so each readable case checks parsing and printing
    // together. "none" cannot be confused with a real result, which starts with a number.
    const auto version = parse_version_strict(text);
    return version ? to_string(*version) : "none";
}

std::string read_lenient(std::string_view text) {
    // Shows the normalised form rather than the input: "V2.0" comes back as "2.0.0", so the tables
    // can see what the lenient reading added or removed.
    const auto version = parse_version_lenient(text);
    return version ? to_string(*version) : "none";
}

Version must_read(std::string_view text) {
    auto version = parse_version_strict(text);
    // A text that does not read is reported here, and the caller goes on with a default Version.
    // Later failures in the same test may only be consequences of this one.
    EXPECT_TRUE(version.has_value()) << text;
    return version.value_or(Version{});
}

TEST(VersionStrict, ReadsTheGrammarAndRefusesEverythingElse) {
    struct Case {
        std::string_view text;
        std::string_view expected;  // "none" when it must not read
    };
    // The three numbers must fit in 64 bits, so 18446744073709551615 reads and the next value does
    // not. The last case passes its length explicitly to keep the zero byte; built from the bare
    // literal, the view would end before it and read as a valid 1.2.3.
    const Case cases[] = {
        {"0.0.0", "0.0.0"},
        {"1.2.3", "1.2.3"},
        {"10.20.30", "10.20.30"},
        {"1.0.0-alpha", "1.0.0-alpha"},
        {"1.0.0-alpha.1", "1.0.0-alpha.1"},
        {"1.0.0-0.3.7", "1.0.0-0.3.7"},
        {"1.0.0-x.7.z.92", "1.0.0-x.7.z.92"},
        {"1.0.0-x-y-z.--", "1.0.0-x-y-z.--"},
        {"1.0.0-alpha+001", "1.0.0-alpha+001"},  // build identifiers may have leading zeros
        {"1.0.0+20130313144700", "1.0.0+20130313144700"},
        {"1.0.0-beta+exp.sha.5114f85", "1.0.0-beta+exp.sha.5114f85"},
        {"1.0.0+21AF26D3----117B344092BD", "1.0.0+21AF26D3----117B344092BD"},
        {"1.0.0-alpha0.valid", "1.0.0-alpha0.valid"},
        {"1.0.0-00a", "1.0.0-00a"},  // not numeric, so a leading zero is allowed
        {"18446744073709551615.0.0", "18446744073709551615.0.0"},
        {"0.0.18446744073709551615", "0.0.18446744073709551615"},
        // A numeric pre-release identifier has no size limit of its own.
        {"1.0.0-99999999999999999999999", "1.0.0-99999999999999999999999"},

        {"", "none"},
        {"1", "none"},
        {"1.2", "none"},
        {"1.2.3.4", "none"},
        {"01.2.3", "none"},
        {"1.02.3", "none"},
        {"1.2.03", "none"},
        {"1.2.3-01", "none"},
        {"1.2.3-rc.01", "none"},
        {"18446744073709551616.0.0", "none"},  // one above the 64-bit range
        {"0.0.99999999999999999999", "none"},
        {"1.2.3-", "none"},
        {"1.2.3+", "none"},
        {"1.2.3-+build", "none"},
        {"1.2.3-rc..1", "none"},
        {"1.2.3-rc.", "none"},
        {"1.2.3+build.", "none"},
        {"1.2.3+a+b", "none"},
        {"1.2.3-rc_1", "none"},
        {"1.2.3-r\xC3\xA9", "none"},
        {"1..3", "none"},
        {".1.2", "none"},
        {"1.2.", "none"},
        {"-1.2.3", "none"},
        {"+1.2.3", "none"},
        {"1.2.-3", "none"},
        {"1.2.3 ", "none"},
        {" 1.2.3", "none"},
        {"v1.2.3", "none"},
        {"1.x.3", "none"},
        {std::string_view("1.2.3\0", 6), "none"},
    };
    // PrintToString quotes the text and escapes unprintable bytes, so blanks and the zero byte
    // show up in a failure message.
    for (const Case& c : cases)
        EXPECT_EQ(read_strict(c.text), c.expected) << ::testing::PrintToString(std::string(c.text));
}

TEST(VersionStrict, KeepsEveryPart) {
    // Only the first hyphen opens the pre-release part, so "x-y" stays one identifier. Identifiers
    // are kept as text, which preserves the zeros of "007".
    const Version version = must_read("1.22.333-rc.1.x-y+build.007");
    EXPECT_EQ(version.major, 1u);
    EXPECT_EQ(version.minor, 22u);
    EXPECT_EQ(version.patch, 333u);
    EXPECT_EQ(version.pre_release, (std::vector<std::string>{"rc", "1", "x-y"}));
    EXPECT_EQ(version.build, (std::vector<std::string>{"build", "007"}));
}

TEST(VersionLenient, ReadsTagsAndVersionTexts) {
    // Six characters plus 58 make 64, the longest text accepted. One more "a" is refused, while a
    // leading "v" is removed before the length is measured.
    const std::string sixty_four = "1.0.0-" + std::string(58, 'a');
    struct Case {
        // Owning strings, because some cases are joined at run time and a view of such a temporary
        // would dangle.
        std::string text;
        std::string expected;
    };
    // White space is trimmed before the "v" is removed and not again afterwards, so "v 1.2.3"
    // fails. After "~" a trailing "-1" or "-2" is dropped. Filling in the patch number does not
    // relax the other rules: "1.2-rc.01" still fails on its leading zero. The "\xFF" literal is
    // split because the hex escape would otherwise take in the digit 1.
    const Case cases[] = {
        {"1.2.3", "1.2.3"},
        {"v1.2.3", "1.2.3"},
        {"V1.2.3", "1.2.3"},
        {"  1.2.3\t\n", "1.2.3"},
        {"\xC2\xA0v1.2.3\xE3\x80\x80", "1.2.3"},  // Unicode white space is trimmed too
        {"V2.0", "2.0.0"},
        {"1.2", "1.2.0"},
        {"2.5-beta", "2.5.0-beta"},
        {"3.1+7", "3.1.0+7"},
        {"1.0~beta", "1.0.0-beta"},
        {"1.2.3~rc1-1", "1.2.3-rc1"},
        {"1.2.3~rc1-2", "1.2.3-rc1"},
        {"1.2.3-rc.1+b", "1.2.3-rc.1+b"},
        {sixty_four, "1.0.0-" + std::string(58, 'a')},
        {"v" + sixty_four, "1.0.0-" + std::string(58, 'a')},  // the "v" is not counted

        {"", "none"},
        {"   ", "none"},
        {"v", "none"},
        {"V", "none"},
        {"vv1.2.3", "none"},
        {"v 1.2.3", "none"},
        {sixty_four + "a", "none"},
        {"1", "none"},
        {"1.2.3.4", "none"},
        {"01.2", "none"},
        {"1.02", "none"},
        {"1.x", "none"},
        {"1.", "none"},
        {".2", "none"},
        {"1.2.x", "none"},
        {"latest", "none"},
        {"1.2-", "none"},
        {"1.2+", "none"},
        {"1.2-rc.01", "none"},
        {"99999999999999999999.1", "none"},
        {"1.2.3~", "none"},
        {"~1.2.3", "none"},
        {"\xFF" "1.2.3", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_lenient(c.text), c.expected) << ::testing::PrintToString(c.text);
}

TEST(VersionPrecedence, FollowsTheSemanticVersioningChain) {
    // Listed from lowest to highest, so position stands for rank. "beta.2" before "beta.11" needs
    // comparison as numbers, since as text "11" would sort first.
    const char* chain[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                           "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0"};
    // Covers all 64 ordered pairs, each version against itself included, so a comparison that is
    // right in one direction only, or not transitive along the chain, shows up.
    for (std::size_t i = 0; i < std::size(chain); ++i) {
        for (std::size_t j = 0; j < std::size(chain); ++j) {
            const Version a = must_read(chain[i]);
            const Version b = must_read(chain[j]);
            EXPECT_EQ(version_newer_than(a, b), i > j) << chain[i] << " vs " << chain[j];
            // The indices are compared with the same operator, which gives the expected less,
            // equal or greater directly.
            EXPECT_EQ(compare_precedence(a, b), i <=> j) << chain[i] << " vs " << chain[j];
        }
    }
}

TEST(VersionPrecedence, ComparesNumbersThenPreRelease) {
    struct Case {
        std::string_view newer;
        std::string_view older;
    };
    // The pair with 21 and 20 digits exceeds 64 bits, so those identifiers cannot be compared as
    // built-in integers; plain text order would also fail, as "1" sorts before "9". "1.0.1-alpha"
    // beats "1.0.0" because the three numbers decide before the pre-release part is looked at.
    const Case cases[] = {
        {"1.2.3", "1.2.3-rc.1"},
        {"1.2.3-rc.2", "1.2.3-rc.1"},
        {"1.2.3-rc.10", "1.2.3-rc.9"},
        {"1.2.3-beta", "1.2.3-alpha"},
        {"1.2.3-a", "1.2.3-999"},          // a numeric identifier ranks below any other
        {"1.2.3-B", "1.2.3-A"},
        {"1.2.3-a", "1.2.3-B"},            // ASCII order: capitals first
        {"1.2.3-rc.1.1", "1.2.3-rc.1"},    // a prefix ranks below the longer list
        {"1.2.3-100000000000000000000", "1.2.3-99999999999999999999"},
        {"2.0.0", "1.99.99"},
        {"1.10.0", "1.9.0"},
        {"1.0.10", "1.0.9"},
        {"1.0.1-alpha", "1.0.0"},
        {"18446744073709551615.0.0", "18446744073709551614.99.99"},
    };
    for (const Case& c : cases) {
        const Version newer = must_read(c.newer);
        const Version older = must_read(c.older);
        EXPECT_TRUE(version_newer_than(newer, older)) << c.newer << " > " << c.older;
        // The reverse must be false as well; otherwise a function that always answers true would
        // pass.
        EXPECT_FALSE(version_newer_than(older, newer)) << c.older << " > " << c.newer;
    }
}

TEST(VersionPrecedence, IgnoresBuildMetadataButEqualityDoesNot) {
    const Version build1 = must_read("1.2.3+build1");
    const Version build2 = must_read("1.2.3+build2");
    EXPECT_FALSE(version_newer_than(build2, build1));
    EXPECT_FALSE(version_newer_than(build1, build2));
    // Equal precedence does not mean equal values: these two differ under ==, so code looking for
    // an update must use the precedence functions and not inequality.
    EXPECT_EQ(compare_precedence(build1, build2), std::strong_ordering::equal);
    EXPECT_NE(build1, build2);
    EXPECT_FALSE(version_newer_than(build1, build1));
}

TEST(VersionText, RoundTripsThroughTheStrictReading) {
    // Holds for texts the strict grammar accepts, as that reading normalises nothing. The last one
    // carries the fragile parts: hyphens inside identifiers, a lone zero and a build number with
    // leading zeros.
    for (std::string_view text : {"0.7.5", "1.0.0-rc.1", "1.0.0+b.7", "1.0.0-x-y.0+001.a-b"})
        EXPECT_EQ(to_string(must_read(text)), text);
}

}  // namespace
}  // namespace marovela
