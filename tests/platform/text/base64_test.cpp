// Base64 decoding with optional padding and no tolerance for stray characters.
#include "platform/text/base64.hpp"

#include <gtest/gtest.h>

namespace marovela::text {
namespace {

TEST(Base64, DecodesTheStandardAlphabetWithAnyPadding) {
    struct Case {
        std::string_view input;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"", std::string()},
        {"====", std::string()},
        {"TWFu", std::string("Man")},
        {"TWE", std::string("Ma")},
        {"TWE=", std::string("Ma")},
        {"TQ", std::string("M")},
        {"TQ=", std::string("M")},
        {"TQ==", std::string("M")},
        {"TQ====", std::string("M")},
        {"TR", std::string("M")},         // leftover bits set: ignored
        {"TWFuT", std::string("Man")},    // a final single character gives nothing
        {"+/+/", std::string("\xfb\xff\xbf")},
        {"AAAA", std::string(3, '\0')},
        {"TW=Fu", std::nullopt},          // padding only at the end
        {"TWFu\n", std::nullopt},
        {"TW Fu", std::nullopt},
        {"TWFu\r\nTWFu", std::nullopt},
        {"TWF-", std::nullopt},           // the URL-safe alphabet is not this one
        {"TWF_", std::nullopt},
        {"TWF\xc3\xa9", std::nullopt},
        {std::string_view("TW\0u", 4), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_base64(c.input), c.expected) << '"' << c.input << '"';
}

TEST(Base64, DecodesEveryByteValue) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // Encoded with a reference encoder; 256 bytes end in a group of one byte.
    const std::string_view encoded =
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9Q"
        "UVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6Ch"
        "oqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy"
        "8/T19vf4+fr7/P3+/w==";
    EXPECT_EQ(decode_base64(encoded), all);
}

}  // namespace
}  // namespace marovela::text
