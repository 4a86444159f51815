// Lossy UTF-8: one U+FFFD for each maximal ill-formed subpart, as Unicode recommends.
#include "platform/text/lossy_utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marovela::text {
namespace {

// U+FFFD in UTF-8, as a macro so that it joins the literals around it.
#define FFFD "\xEF\xBF\xBD"

TEST(ReplaceInvalidUtf8, WritesOneReplacementPerMaximalSubpart) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"valid text stays", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9z", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9z"},
        {"empty", "", ""},
        {"U+FFFF and U+10FFFF are well-formed", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
        // Sequences cut short: each start of a well-formed sequence is one subpart.
        {"two-byte lead alone", "\xC3", FFFD},
        {"three-byte sequence cut after two", "\xE2\x82", FFFD},
        {"four-byte sequence cut after three", "\xF0\x9F\x8E", FFFD},
        {"cut short before ASCII", "\xF0\x9F\x8Ex", FFFD "x"},
        {"cut short before another lead", "\xE2\x82\xC3\xA9", FFFD "\xC3\xA9"},
        {"two cut sequences in a row", "\xE2\x82\xE2\x82", FFFD FFFD},
        // Overlong forms: C0 and C1 never lead, and E0 and F0 refuse a second byte
        // below their range, so each byte stands alone.
        {"overlong slash in two bytes", "\xC0\xAF", FFFD FFFD},
        {"overlong in C1", "\xC1\xBF", FFFD FFFD},
        {"overlong slash in three bytes", "\xE0\x80\xAF", FFFD FFFD FFFD},
        {"overlong in four bytes", "\xF0\x80\x80\xAF", FFFD FFFD FFFD FFFD},
        // Surrogates and code points above U+10FFFF.
        {"high surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
        {"low surrogate", "\xED\xBF\xBF", FFFD FFFD FFFD},
        {"U+110000", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
        // Bytes that never start a sequence.
        {"lone continuation bytes", "\x80\xBFx\xBF", FFFD FFFD "x" FFFD},
        {"F5 to FF", "\xF5\xF8\xFC\xFE\xFF", FFFD FFFD FFFD FFFD FFFD},
        {"F5 with continuations", "\xF5\x80\x80\x80", FFFD FFFD FFFD FFFD},
        // The standard's own examples of maximal subparts.
        {"table 3-8", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" FFFD FFFD FFFD "b" FFFD "c" FFFD FFFD "d"},
        {"overlongs in sequence", "\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41", FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD "A"},
        {"surrogates in sequence", "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41", FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD "A"},
        {"beyond U+10FFFF in sequence", "\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42", FFFD FFFD FFFD FFFD FFFD "A" FFFD FFFD "B"},
        {"truncations in sequence", "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", FFFD FFFD FFFD FFFD "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replace_invalid_utf8(c.bytes), c.expected) << c.what;
}

#undef FFFD

}  // namespace
}  // namespace marovela::text
