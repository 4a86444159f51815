// The launcher's whole-document JSON reader: its nesting limit and repeated members.
#include "native/model/json_reading.hpp"

#include "support/nested_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marovela {
namespace {

using testing::nested_arrays;
using testing::nested_objects;

TEST(ParseJsonDocument, NestingOf64LevelsReadsAndOneLevelMoreIsRefused) {
    struct Case {
        std::string text;
        bool reads;
    };
    const Case cases[] = {
        {nested_arrays(64), true},
        {nested_arrays(65), false},
        {nested_objects(64), true},
        {nested_objects(65), false},
        {nested_objects(64, "1"), true},
        {nested_objects(64, "[]"), false},
        // Mixed containers count alike, the document's own brace as the first level.
        {R"({"a":[)" + nested_objects(62) + "]}", true},
        {R"({"a":[)" + nested_objects(63) + "]}", false},
        // Depth that ends before the limit is met again further on.
        {"[" + nested_arrays(63) + "," + nested_arrays(63) + "]", true},
        {"[" + nested_arrays(63) + "," + nested_arrays(64) + "]", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_json_document(c.text).has_value(), c.reads) << c.text;
}

TEST(ParseJsonDocument, HostileDepthIsRefusedWithoutReadingTheRest) {
    // 32 MiB of opening brackets, and the same closed again: both would take
    // seconds and hundreds of megabytes if the tree were built before the check.
    const std::size_t levels = 32 * 1024 * 1024;
    EXPECT_FALSE(parse_json_document(std::string(levels, '[')).has_value());
    EXPECT_FALSE(parse_json_document(nested_arrays(levels / 2)).has_value());
    // The limit is met before anything malformed behind it.
    EXPECT_FALSE(parse_json_document(nested_arrays(65) + "garbage").has_value());
}

TEST(ParseJsonDocument, ReadsValuesWhereTheTextPutsThem) {
    const auto document = parse_json_document(R"({"a":[1,{"b":null},[true,"x"]],"c":-2.5,"d":{}})");
    ASSERT_TRUE(document);
    EXPECT_EQ(*document, nlohmann::json::parse(R"({"a":[1,{"b":null},[true,"x"]],"c":-2.5,"d":{}})"));
    EXPECT_EQ(parse_json_document("7"), nlohmann::json(7));
    EXPECT_EQ(parse_json_document(" \"s\" "), nlohmann::json("s"));
}

TEST(ParseJsonDocument, RefusesTextThatIsNotOneJsonValue) {
    for (const std::string text : {"", " ", "{", "[1,]", "{} {}", "{}x", "tru", "1e400", "\"\xFF\"", "{\"a\":1,}"})
        EXPECT_FALSE(parse_json_document(text).has_value()) << text;
    EXPECT_FALSE(parse_json_document(std::string("{}\0{}", 5)).has_value());
    EXPECT_FALSE(parse_json_document(std::string("{\"a\":\"\0\"}", 9)).has_value());
}

TEST(ParseJsonDocument, RepeatedMembersAreRefusedUnlessTheirObjectAllowsThem) {
    const std::string text = R"({"a":[{"b":{"c":1,"c":2}}],"a":3})";
    EXPECT_FALSE(parse_json_document(text).has_value());

    std::vector<std::vector<std::string>> asked;
    const auto record = [&](std::span<const std::string> path) {
        asked.emplace_back(path.begin(), path.end());
        return true;
    };
    const auto document = parse_json_document(text, record);
    ASSERT_TRUE(document);
    // The later value wins, and each object is asked once with the member names
    // leading to it (an array element adds an empty name).
    EXPECT_EQ(*document, nlohmann::json::parse(R"({"a":3})"));
    EXPECT_EQ(asked, (std::vector<std::vector<std::string>>{{}, {"a", ""}, {"a", "", "b"}}));

    // Only the objects the callback names may repeat.
    const auto inner_only = [](std::span<const std::string> path) { return path.size() == 3; };
    EXPECT_FALSE(parse_json_document(text, inner_only).has_value());
    const auto inner = parse_json_document(R"({"a":[{"b":{"c":1,"c":2}}]})", inner_only);
    ASSERT_TRUE(inner);
    EXPECT_EQ((*inner)["a"][0]["b"]["c"], 2);
    // A repeat that replaces a container with another value.
    EXPECT_EQ(parse_json_document(R"({"a":{"b":[1]},"a":[2]})", any_object_may_repeat),
              nlohmann::json::parse(R"({"a":[2]})"));
}

}  // namespace
}  // namespace marovela
