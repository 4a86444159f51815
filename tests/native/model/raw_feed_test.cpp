// Reading the release-feed document: strict at the top, lenient below.
#include "native/model/raw_feed.hpp"

#include "support/build_paths.hpp"

#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marovela {
namespace {

using nlohmann::json;

}  // namespace

// Runs documents through read_raw_response and compares the RawResponse or the ReadError with its
// message, line and column. Broken JSON and a wrong shape at the top refuse the whole document;
// further down an unusable value becomes its default or drops out of its list. with_release wraps
// a release in the smallest document around it, read_ok reads a document that must succeed, and
// release_of picks the release of app "a". PrintTo stands outside the unnamed namespace so that
// gtest can find it by its argument and show errors readably.
void PrintTo(const ReadError& error, std::ostream* out) {
    *out << '"' << error.message << "\" at " << error.line << ':' << error.column;
}

namespace {

// Reads the whole file unchanged. If it cannot be opened, the check fails and the text is empty,
// which read_raw_response refuses as well.
std::string read_raw_fixture(const std::string& name) {
    std::ifstream in(std::string(testing::fixtures_folder()) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RawResponse read_ok(std::string_view document) {
    auto response = read_raw_response(document);
    // error() may be called only when there is no value, hence the condition inside the message.
    // After a failure the test goes on with a default response.
    EXPECT_TRUE(response.has_value()) << document << "\n" << (response ? "" : response.error().message);
    return response.value_or(RawResponse{});
}

// A document whose only app holds the given release value.
std::string with_release(std::string_view release) {
    // The release is spliced in as text, so tests can pass repeated keys and exact number
    // spellings that a json value would not keep. The four closing braces end the app, the apps
    // map, release_info and the document.
    return R"({"release_info":{"apps":{"a":{"latest_release":)" + std::string(release) + "}}}}";
}

// The release of the only app "a", or none.
std::optional<RawRelease> release_of(std::string_view document) {
    const RawResponse response = read_ok(document);
    const auto app = response.release_info.apps.find("a");
    if (app == response.release_info.apps.end()) {
        // Without this failure a missing app would look the same as an app without a release,
        // since both return nullopt.
        ADD_FAILURE() << "app a missing in " << document;
        return std::nullopt;
    }
    return app->second.latest_release;
}

// nested(2) is "[[]]": the number is the depth, not the count of elements.
std::string nested(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

TEST(ReadRawResponse, SampleDocumentYieldsEveryField) {
    const RawResponse response = read_ok(read_raw_fixture("feed/sample.json"));

    // Times stay text at this stage; an unreadable one is not noticed here.
    EXPECT_EQ(response.release_info.last_fetched, "2025-03-14T10:00:00Z");
    ASSERT_EQ(response.release_info.apps.size(), 1u);
    const auto& app = response.release_info.apps.at("marovela-piano");
    ASSERT_TRUE(app.latest_release.has_value());
    const RawRelease expected_release{
        .tag = "2.3.1",
        .name = "Piano 2.3.1",
        .published_at = "2025-03-14T09:30:00Z",
        .html_url = "https://downloads.example/releases/piano/2.3.1",
        .prerelease = false,
        .notes_markdown = "Faster start-up.\n\n- New reverb",
        .assets = {RawAsset{
            .name = "marovela-piano-2.3.1-windows-x64.msi",
            .size_bytes = 1048576,
            .download_url = "https://downloads.example/piano/2.3.1/marovela-piano-2.3.1-windows-x64.msi",
            .sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
        }},
    };
    EXPECT_EQ(*app.latest_release, expected_release);

    const std::vector<RawAppRename> expected_renames{{
        .old_name = "Wenda Piano",
        .old_name_lower = "wenda piano",
        .new_name = "Marovela Piano",
        .new_name_lower = "marovela piano",
        .description = "Same app, new name.",
        .renamed_at = "2025-01-20T12:00:00Z",
    }};
    EXPECT_EQ(response.app_renames, expected_renames);

    // The rename above leaves no trace here: raw announcements are just what the document lists.
    const RawNotices expected_notices{
        .announcements = {{
            .title = "New sound banks",
            .body = "Two new piano sound banks are ready to download.",
            .maybe_web_link = "https://downloads.example/news/sound-banks",
            .created_at = "2025-03-01T08:00:00Z",
        }},
        .alerts = {{
            .title = "Download server maintenance",
            .body = "Downloads may be slow on Sunday.",
            .maybe_web_link = std::nullopt,
            .created_at = "2025-03-10T18:00:00Z",
        }},
    };
    EXPECT_EQ(response.important_notices, expected_notices);
}

TEST(ReadRawResponse, TopLevelShapeFaultsFailWithTheirSentenceAndPosition) {
    struct Case {
        std::string document;
        std::string message;
        std::size_t line;
        std::size_t column;
    };
    const Case cases[] = {
        {"null", "invalid type: null, expected struct RawResponse", 1, 4},
        {"  true", "invalid type: boolean, expected struct RawResponse", 1, 6},
        {"\n42", "invalid type: integer, expected struct RawResponse", 2, 2},
        {R"("text")", "invalid type: string, expected struct RawResponse", 1, 6},
        {"[{},[],{},{}]", "invalid length 4, expected struct RawResponse with at most 3 elements", 1, 11},
        {"[null,null,null,null]", "invalid length 4, expected struct RawResponse with at most 3 elements", 1, 20},
        {"{\"release_info\":{},\n \"release_info\":null}", "duplicate field `release_info`", 2, 15},
        {R"({"app_renames":[],"app_renames":[]})", "duplicate field `app_renames`", 1, 31},
        {R"({"important_notices":1,"x":2,"important_notices":1})", "duplicate field `important_notices`", 1, 48},
        // A key is compared after its escapes are read.
        {R"({"release_info":{},"release\u005finfo":{}})", "duplicate field `release_info`", 1, 38},
    };
    for (const Case& c : cases) {
        const auto response = read_raw_response(c.document);
        // error() may be read only after this check, so it has to be an ASSERT.
        ASSERT_FALSE(response.has_value()) << c.document;
        EXPECT_EQ(response.error(), (ReadError{c.message, c.line, c.column})) << c.document;
    }
}

TEST(ReadRawResponse, TextThatIsNotOneJsonDocumentFails) {
    const std::string bom = "\xEF\xBB\xBF";
    // The largest double is about 1.8e308, so 1e400 has no finite value. It is refused even under
    // "unknown" and in an alert title, where a number of normal size would be ignored or replaced
    // by the default.
    const std::string cases[] = {
        "",
        " \t\r\n",
        "{",
        "[{}",
        R"({"release_info":"unterminated})",
        R"({"release_info":{}} x)",
        "{}\f",
        "{}{}",
        bom + "{}",
        bom,
        // Malformed JSON fails even where the lenient rules would drop the value
        // or where the member is not read at all.
        R"({"unknown":[1,}, "release_info":{}})",
        R"({"release_info":{"apps":{"a":{"latest_release":{"tag":tru}}}}})",
        R"({"important_notice":{"announcements":[{"title":'x'}]}})",
        R"({"app_renames":[{"old_name":"a" "new_name":"b"}]})",
        // Strings must be well-formed UTF-8 without raw control characters or
        // lone surrogates.
        "{\"release_info\":{\"last_fetched\":\"\xC3\x28\"}}",
        "{\"release_info\":{\"last_fetched\":\"a\tb\"}}",
        R"({"release_info":{"last_fetched":"\ud800"}})",
        // Numbers beyond the double range, wherever they stand.
        R"({"release_info":{"x":1e400}})",
        R"({"unknown":-1e400})",
        R"(["x",[],{"alerts":[{"title":1e999}]}])",
        // Comments are not JSON.
        "{} // done",
    };
    for (const std::string& document : cases) {
        const auto response = read_raw_response(document);
        ASSERT_FALSE(response.has_value()) << document;
        // The rows fail for different reasons with different wording, so the test asks only that
        // there is a message.
        EXPECT_FALSE(response.error().message.empty()) << document;
    }
}

TEST(ReadRawResponse, SyntaxErrorsCarryThePlaceWhereReadingStopped) {
    const auto response = read_raw_response("{\"other\":\r\n  [1,}");
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().line, 2u);
    EXPECT_EQ(response.error().column, 6u);
    // Only the start of the message is compared; what follows it may change without harm to this
    // test.
    EXPECT_TRUE(response.error().message.starts_with("parse error at line 2, column 6: syntax error"))
        << response.error().message;
}

TEST(ReadRawResponse, ByteOrderMarkFailsAtTheFirstByte) {
    // nlohmann::json by itself skips a UTF-8 byte-order mark, so "{}" after it would be read as a
    // good document. The mark has to be looked for before parsing.
    const auto response = read_raw_response("\xEF\xBB\xBF{}");
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error(), (ReadError{"expected value, found a byte-order mark", 1, 1}));
}

// The JSON reader alone would stop at a NUL byte and take the document as ended.
TEST(ReadRawResponse, NulByteFailsWhereverItStands) {
    using namespace std::string_literals;
    struct Case {
        std::string document;
        std::size_t line;
        std::size_t column;
    };
    // The s suffix keeps the NUL bytes; a plain literal would be cut at the first one when it
    // becomes a std::string. The first NUL is the one reported, even with invalid bytes behind it.
    // Inside the string it is at column 35: the opening quote is at 33 and "a" at 34.
    const Case cases[] = {
        {"\0"s, 1, 1},
        {"{}\0"s, 1, 3},
        {"{}\0\0\0\xFF\xFF"s, 1, 3},
        {"{}\n\0{\"release_info\":1}"s, 2, 1},
        {"{\"release_info\":{\"last_fetched\":\"a\0b\"}}"s, 1, 35},
        {"[{}\0]"s, 1, 4},
    };
    for (const Case& c : cases) {
        const auto response = read_raw_response(c.document);
        ASSERT_FALSE(response.has_value()) << c.document;
        EXPECT_EQ(response.error(), (ReadError{"unexpected NUL byte", c.line, c.column})) << c.document;
    }
    // An escaped NUL inside a string is a character like any other.
    EXPECT_EQ(read_ok(R"({"release_info":{"last_fetched":"a\u0000b"}})").release_info.last_fetched, "a\0b"s);
}

TEST(ReadRawResponse, NestingIsBoundedAt64Levels) {
    // The document's own brace is the first level.
    EXPECT_TRUE(read_raw_response(R"({"release_info":)" + nested(63) + "}").has_value());
    // Depth counts under keys that are not read as well; the outer brace and 63 brackets make 64
    // levels.
    EXPECT_TRUE(read_raw_response(R"({"other":)" + nested(63) + "}").has_value());
    EXPECT_TRUE(read_raw_response("[" + nested(63) + "]").has_value());

    // With 64 brackets inside the outer one the depth is 65. The last row never closes its million
    // brackets, yet it reports the depth and not a syntax error, so reading stops at the limit and
    // not at the end of the text.
    for (const std::string& document : {R"({"release_info":)" + nested(64) + "}",
                                        R"({"other":)" + nested(64) + "}", "[[]," + nested(64) + "]",
                                        // Hostile depth fails early instead of exhausting anything.
                                        R"({"app_renames":)" + std::string(1'000'000, '[')}) {
        const auto response = read_raw_response(document);
        // Shows only the beginning, because one of the documents is over a million characters
        // long.
        ASSERT_FALSE(response.has_value()) << document.substr(0, 40);
        EXPECT_EQ(response.error().message, "recursion limit exceeded");
    }
}

TEST(ReadRawResponse, ReadableTopLevelShapes) {
    // An empty object and an empty array both leave each field at its default.
    EXPECT_EQ(read_ok("{}"), RawResponse{});
    EXPECT_EQ(read_ok("[]"), RawResponse{});
    EXPECT_EQ(read_ok(" \r\n\t{} \r\n\t"), RawResponse{});

    // In array form the positions are release_info, app_renames and important_notices. A shorter
    // array leaves the later ones at their defaults.
    const RawResponse one = read_ok(R"([{"last_fetched":"t"}])");
    EXPECT_EQ(one.release_info.last_fetched, "t");

    const RawResponse three = read_ok(R"([{"last_fetched":"t"},[{"old_name":"o"}],{"alerts":[{"title":"a"}]}])");
    EXPECT_EQ(three.release_info.last_fetched, "t");
    ASSERT_EQ(three.app_renames.size(), 1u);
    EXPECT_EQ(three.app_renames[0].old_name, "o");
    ASSERT_EQ(three.important_notices.alerts.size(), 1u);
    EXPECT_EQ(three.important_notices.alerts[0].title, "a");

    // Keys that are not read may repeat; "important_notice" is just another key.
    const RawResponse other = read_ok(
        R"({"x":1,"x":{"y":[]},"important_notice":{"alerts":[{"title":"no"}]},"release_info":{"last_fetched":"t"}})");
    // The repeated "x" did no harm: repetition is an error for the three keys that are read, not
    // for others.
    EXPECT_EQ(other.release_info.last_fetched, "t");
    EXPECT_TRUE(other.important_notices.alerts.empty());

    // Tiny numbers are not out of range.
    EXPECT_TRUE(read_raw_response(R"({"release_info":{"x":1e-400}})").has_value());
}

TEST(ReadRawResponse, UnusableReleaseInfoTakesItsDefaultAndTheOtherFieldsStillRead) {
    // Each value is valid JSON of the wrong shape, spliced in before two good fields. Both must
    // still hold one element, which shows that the fault does not spread beyond release_info.
    for (const char* release_info : {"null", R"("text")", R"([{}, "t", 3])", "7", "true"}) {
        const RawResponse response = read_ok(std::string(R"({"release_info":)") + release_info +
                                             R"(,"app_renames":[{"old_name":"o"}],)"
                                             R"("important_notices":{"announcements":[{"title":"n"}]}})");
        EXPECT_EQ(response.release_info, RawReleaseInfo{}) << release_info;
        EXPECT_EQ(response.app_renames.size(), 1u) << release_info;
        EXPECT_EQ(response.important_notices.announcements.size(), 1u) << release_info;
    }
}

TEST(ReadRawResponse, AppsMapDropsUnusableMembers) {
    // A list in place of the map gives no apps, even when its elements look like apps.
    EXPECT_TRUE(read_ok(R"({"release_info":{"apps":[{"latest_release":{}}]}})").release_info.apps.empty());

    // Null, text, numbers and the two-element array are no apps and drop out. An empty array or
    // object is an app without a release, and so is "string-release", whose release has the wrong
    // type.
    const RawResponse response = read_ok(R"({"release_info":{"apps":{
        "null": null, "string": "x", "number": 3, "pair": [{}, {}],
        "object": {}, "array": [], "string-release": {"latest_release": "1.0"},
        "": {"latest_release": {"tag": "1.0"}}, "B": {}, "a": {}}}})");
    std::vector<std::string> ids;
    for (const auto& [id, app] : response.release_info.apps) {
        ids.push_back(id);
        // The empty id is the one given a usable release, so id.empty() doubles as the expected
        // answer.
        EXPECT_EQ(app.latest_release.has_value(), id.empty()) << id;
    }
    // Byte order: the empty id first, capitals before small letters.
    EXPECT_EQ(ids, (std::vector<std::string>{"", "B", "a", "array", "object", "string-release"}));
}

TEST(ReadRawResponse, ReleaseInArrayForm) {
    // Eight elements are one more than a release has fields. The whole release is then unusable;
    // the extra one is not just ignored.
    EXPECT_EQ(release_of(with_release(R"(["1","n","p","u",true,"m",[],"extra"])")), std::nullopt);

    // Three elements fill tag, name and published_at, and the fields after them keep their
    // defaults.
    const auto release = release_of(with_release(R"(["1.0","Piano 1.0","2024-01-01T00:00:00Z"])"));
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(*release, (RawRelease{.tag = "1.0", .name = "Piano 1.0", .published_at = "2024-01-01T00:00:00Z"}));

    // All seven positions, with an asset in array form inside. The meaning of an element depends
    // on its place alone, so the order of the fields is part of the format.
    const auto full = release_of(with_release(R"(["1","n","p","u",true,"m",[["f",1,"l","d"]]])"));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(*full, (RawRelease{.tag = "1", .name = "n", .published_at = "p", .html_url = "u", .prerelease = true,
                                 .notes_markdown = "m", .assets = {{"f", 1, "l", "d"}}}));
}

TEST(ReadRawResponse, UnusableAssetsDropOutAndTheOthersKeepTheirOrder) {
    // An asset array may have up to four elements: five drop it, while two fill name and size.
    // Null, text and numbers drop out, but an unknown key such as "extra" does not cost the asset
    // its place.
    const auto release = release_of(with_release(R"({"assets":[
        {"name":"one"}, ["a","b","c","d","e"], null, "two", ["three", 3], 4, {"name":"four","extra":1}]})"));
    ASSERT_TRUE(release.has_value());
    std::vector<std::string> names;
    for (const RawAsset& asset : release->assets)
        names.push_back(asset.name.value_or("?"));
    EXPECT_EQ(names, (std::vector<std::string>{"one", "three", "four"}));
    // Index 1 is "three": the list closes up over dropped elements.
    EXPECT_EQ(release->assets[1].size_bytes, 3u);

    // When assets is no list the release itself still reads, with none; otherwise the arrow would
    // have nothing to point at.
    for (const char* assets : {R"({"a":{}})", "null", R"("x")"})
        EXPECT_TRUE(release_of(with_release(std::string(R"({"assets":)") + assets + "}"))->assets.empty()) << assets;
}

TEST(ReadRawResponse, SizeBytesTakesOnlyPlainNonNegativeIntegers) {
    // The spelling decides, not the value: 5.0 and 1e3 are whole numbers but are read as floating
    // point, so they give 0. 18446744073709551615 is the largest 64-bit value; one more gives 0
    // and does not wrap round.
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"1048576", 1048576},
        {"0", 0},
        {"-1", 0},
        {"-0", 0},
        {"1.5", 0},
        {"5.0", 0},
        {"1e3", 0},
        {"1E3", 0},
        {R"("1048576")", 0},
        {"true", 0},
        {"null", 0},
        {"[1]", 0},
        {R"({"n":1})", 0},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", 0},
        {"-9223372036854775809", 0},
    };
    for (const auto& [size, expected] : cases) {
        const auto release = release_of(with_release(std::string(R"({"assets":[{"name":"f","size_bytes":)") + size + "}]}"));
        ASSERT_TRUE(release.has_value()) << size;
        // A bad size costs only the size: the asset stays, with 0.
        ASSERT_EQ(release->assets.size(), 1u) << size;
        EXPECT_EQ(release->assets[0].size_bytes, expected) << size;
    }
}

TEST(ReadRawResponse, MistypedFieldsTakeTheirDefaults) {
    // Only the JSON literal true sets the flag; the word in quotes and the number 1 do not.
    for (const char* flag : {R"("true")", "1", "null", "[true]"})
        EXPECT_FALSE(release_of(with_release(std::string(R"({"prerelease":)") + flag + "}"))->prerelease) << flag;
    EXPECT_TRUE(release_of(with_release(R"({"prerelease":true})"))->prerelease);

    // A mistyped title becomes "" and a mistyped link becomes no link, while the good body beside
    // them is kept.
    const RawResponse response = read_ok(R"({"important_notices":{"announcements":[
        {"title": 5, "body": "b", "maybe_web_link": 7},
        {"title": "t", "maybe_web_link": ""}]}})");
    ASSERT_EQ(response.important_notices.announcements.size(), 2u);
    EXPECT_EQ(response.important_notices.announcements[0],
              (RawNotice{.title = "", .body = "b", .maybe_web_link = std::nullopt}));
    // An empty link is still a link here and differs from a missing one.
    EXPECT_EQ(response.important_notices.announcements[1].maybe_web_link, std::optional<std::string>(""));
}

TEST(ReadRawResponse, NoticeListsDropUnusableElements) {
    // The array with five elements has one more than a notice has fields and drops out, as does
    // the bare string. ["third"] fills the title alone and is kept.
    const RawResponse response = read_ok(R"({"important_notices":{
        "announcements": {"title": "not a list"},
        "alerts": [{"title": "first"}, "stray", ["second", "body", null, "c", "extra"], ["third"]]}})");
    EXPECT_TRUE(response.important_notices.announcements.empty());
    std::vector<std::string> titles;
    for (const RawNotice& notice : response.important_notices.alerts)
        titles.push_back(notice.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"first", "third"}));

    // Text in place of the notices gives two empty lists, and an object in place of the rename
    // list gives no renames.
    EXPECT_EQ(read_ok(R"({"important_notices":"none"})").important_notices, RawNotices{});
    EXPECT_TRUE(read_ok(R"({"app_renames":{"old_name":"o"}})").app_renames.empty());
}

TEST(ReadRawResponse, RepeatedKeysBelowTheTopKeepTheLastOccurrence) {
    // Below the top a repeated key is no error, unlike the duplicate fields refused above.
    EXPECT_EQ(release_of(with_release(R"({"tag":"first","tag":"second"})"))->tag, "second");
    // The earlier value is replaced whole, even when it was a container.
    EXPECT_EQ(release_of(with_release(R"({"assets":[{"name":"x"}],"assets":5})"))->assets.size(), 0u);
    // The last value counts even when it is the worse one: null replaces the usable app, which
    // then drops out.
    const RawResponse response = read_ok(R"({"release_info":{"apps":{"a":{},"a":null}}})");
    EXPECT_TRUE(response.release_info.apps.empty());
}

TEST(LenientConverters, EachJsonKindGivesTheFieldOrItsDefault) {
    struct Case {
        const char* value;
        std::optional<std::string> opt_string;
        std::string string;
        bool flag;
    };
    // The first two converters differ in one point: lenient_opt_string keeps "" apart from a value
    // that is not text, while lenient_string gives "" for both. The text "true" is a string and
    // leaves the flag false.
    const Case cases[] = {
        {R"("text")", "text", "text", false},
        {R"("")", "", "", false},
        {R"("true")", "true", "true", false},
        {"null", std::nullopt, "", false},
        {"true", std::nullopt, "", true},
        {"false", std::nullopt, "", false},
        {"1", std::nullopt, "", false},
        {"-2.5", std::nullopt, "", false},
        {"[\"a\"]", std::nullopt, "", false},
        {"{\"a\":\"b\"}", std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lenient_opt_string(json::parse(c.value)), c.opt_string) << c.value;
        EXPECT_EQ(lenient_string(json::parse(c.value)), c.string) << c.value;
        EXPECT_EQ(lenient_bool(json::parse(c.value)), c.flag) << c.value;
    }
    EXPECT_EQ(lenient_unsigned(json::parse("42")), 42u);
    EXPECT_EQ(lenient_unsigned(json::parse(R"("42")")), 0u);
    // A negative number gives 0 and is not turned into a huge unsigned value.
    EXPECT_EQ(lenient_unsigned(json::parse("-42")), 0u);
}

}  // namespace
}  // namespace marovela
