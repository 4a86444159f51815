// Converting a release-feed document into the bounded Feed records.
#include "native/model/parse_feed.hpp"

#include "support/build_paths.hpp"

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marovela {
namespace {

using nlohmann::json;

// Builds small feed documents, runs them through parse_feed and compares the resulting Feed, from
// single fields up to the whole record. Most documents are made as JSON values by the helpers
// below and turned into text by parse_ok; the sample comes from a fixture file. The tests follow
// what conversion adds to plain reading: times in seconds, lower-cased keys, length caps, dropped
// records, and notices derived from renames. The last two tests call cap_with_ellipsis and
// convert_notice directly.
const std::string kEllipsis = "\u2026";

std::string read_fixture(const std::string& name) {
    // Binary mode keeps the bytes as they are in the file, with no line-end translation on
    // Windows.
    std::ifstream in(std::string(testing::fixtures_folder()) + "/" + name, std::ios::binary);
    // EXPECT, not ASSERT: gtest's fatal assertions return without a value and so do not compile in
    // a function that returns a string. A missing file gives "", which parse_feed refuses.
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Serialises the document so that the test takes the same path as received bytes. After a failed
// parse it returns an empty Feed, so callers that index into a list should first assert its size.
Feed parse_ok(const json& document) {
    auto feed = parse_feed(document.dump());
    EXPECT_TRUE(feed.has_value()) << document.dump();
    return feed.value_or(Feed{});
}

json app_with_tag(const std::string& tag) {
    return json{{"latest_release", {{"tag", tag}}}};
}

// nlohmann::json turns a braced list into an object when each element is a pair that begins with a
// string, and otherwise into an array. The extra braces at the callers therefore matter: they keep
// a single rename inside an array.
json document_with_renames(json renames) {
    return json{{"app_renames", std::move(renames)}};
}

json document_with_announcements(json announcements) {
    return json{{"important_notices", {{"announcements", std::move(announcements)}}}};
}

TEST(ParseFeed, SampleDocumentConvertsEveryField) {
    const auto feed = parse_feed(read_fixture("feed/sample.json"));
    ASSERT_TRUE(feed.has_value());

    Feed expected;
    expected.last_fetched = 1741946400;  // 2025-03-14T10:00:00Z
    // The map value is an optional release, because an app can be listed without a usable one.
    expected.apps["marovela-piano"] = FeedRelease{
        .published_at = 1741944600,  // 2025-03-14T09:30:00Z
        .tag = "2.3.1",
        .name = "Piano 2.3.1",
        .html_url = "https://downloads.example/releases/piano/2.3.1",
        .notes_markdown = "Faster start-up.\n\n- New reverb",
        .assets = {{
            .name = "marovela-piano-2.3.1-windows-x64.msi",
            .download_url = "https://downloads.example/piano/2.3.1/marovela-piano-2.3.1-windows-x64.msi",
            .size_bytes = 1048576,
            .sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
        }},
        .prerelease = false,
    };
    expected.renames = {{
        .renamed_at = 1737374400,  // 2025-01-20T12:00:00Z
        .old_name = "Wenda Piano",
        .old_name_lower = "wenda piano",
        .new_name = "Marovela Piano",
        .new_name_lower = "marovela piano",
        .description = "Same app, new name.",
    }};
    // The second notice is not in the document's announcements. It is made from the rename above:
    // its time is renamed_at, its body the description, and its id joins the two lower-case names.
    expected.notices = {
        {
            .created_at = 1740816000,  // 2025-03-01T08:00:00Z
            .id = "announcement:2025-03-01T08:00:00Z:New sound banks",
            .title = "New sound banks",
            .body = "Two new piano sound banks are ready to download.",
            .link = "https://downloads.example/news/sound-banks",
        },
        {
            .created_at = 1737374400,
            .id = "rename:wenda piano:marovela piano",
            .title = "Wenda Piano is now Marovela Piano",
            .body = "Same app, new name.",
            .link = std::nullopt,
        },
    };
    // Alerts go into a list of their own and differ from announcements in the first word of the
    // id.
    expected.alerts = {{
        .created_at = 1741629600,  // 2025-03-10T18:00:00Z
        .id = "alert:2025-03-10T18:00:00Z:Download server maintenance",
        .title = "Download server maintenance",
        .body = "Downloads may be slow on Sunday.",
        .link = std::nullopt,
    }};
    EXPECT_EQ(*feed, expected);
}

TEST(ParseFeed, OnlyWhiteSpaceMayFollowTheDocument) {
    // JSON allows space, tab, line feed and carriage return around a document. Form feed, vertical
    // tab and the no-break space count as white space elsewhere, but not here. "null" is valid
    // JSON but neither an object nor an array.
    for (const char* bytes : {"", "{} x", "{}\f", "{}\v", "{}\xC2\xA0", "\xEF\xBB\xBF{}", "null"})
        EXPECT_EQ(parse_feed(bytes), std::nullopt) << bytes;
    EXPECT_EQ(parse_feed("{} \r\n\t \n"), Feed{});
    // The array form gives the fields by position, so an empty array leaves each at its default.
    EXPECT_EQ(parse_feed("[]"), Feed{});
}

TEST(ParseFeed, ReleaseNeedsATagOfOneTo64Bytes) {
    // The limits are tried from both sides: 0 and 65 bytes are refused, 64 are taken. " 1.0 "
    // shows that a tag is kept with its blanks.
    const json document = {{"release_info",
                            {{"apps",
                              {{"empty", app_with_tag("")},
                               {"long", app_with_tag(std::string(65, 't'))},
                               {"longest", app_with_tag(std::string(64, 't'))},
                               {"blanks", app_with_tag(" 1.0 ")},
                               {"no-tag", {{"latest_release", {{"name", "n"}}}}},
                               {"mistyped-tag", {{"latest_release", {{"tag", 1}}}}},
                               {"no-release", json::object()}}}}}};
    const Feed feed = parse_ok(document);
    // A bad release does not remove its app: all seven ids stay, five of them with no release.
    ASSERT_EQ(feed.apps.size(), 7u);
    for (const char* id : {"empty", "long", "no-tag", "mistyped-tag", "no-release"}) {
        ASSERT_TRUE(feed.apps.contains(id)) << id;
        EXPECT_EQ(feed.apps.at(id), std::nullopt) << id;
    }
    ASSERT_TRUE(feed.apps.at("longest").has_value());
    EXPECT_EQ(feed.apps.at("longest")->tag, std::string(64, 't'));
    ASSERT_TRUE(feed.apps.at("blanks").has_value());
    EXPECT_EQ(feed.apps.at("blanks")->tag, " 1.0 ");
    EXPECT_EQ(feed.apps.at("blanks")->name, "");
    EXPECT_EQ(feed.apps.at("blanks")->published_at, std::nullopt);
}

TEST(ParseFeed, IdsThatLowerCaseAlikeKeepTheOneSortingLast) {
    // In byte order the three spellings are "FOO", "Foo", "foo", since capitals sort before small
    // letters. Each later one replaces the earlier under the key "foo", so "from foo" remains.
    const json document = {{"release_info",
                            {{"apps",
                              {{"Foo", app_with_tag("from Foo")},
                               {"foo", app_with_tag("from foo")},
                               {"FOO", app_with_tag("from FOO")},
                               {"\u00C4PP\u03A3", app_with_tag("unicode")}}}}}};
    const Feed feed = parse_ok(document);
    // Four members become two: three spellings of "foo" and the Greek-ending id.
    ASSERT_EQ(feed.apps.size(), 2u);
    ASSERT_TRUE(feed.apps.at("foo").has_value());
    EXPECT_EQ(feed.apps.at("foo")->tag, "from foo");
    // Lower case is Unicode's, final sigma included.
    EXPECT_TRUE(feed.apps.contains("\u00E4pp\u03C2"));
}

TEST(ParseFeed, AssetsNeedANameAndALinkAndStopAt300) {
    json assets = json::array();
    // Assets 1 to 10 have no link and drop out, and 300 of the other 340 are kept: 11 to 310. Were
    // the cap applied before the dropping, the list would end at file-300 with 290 entries.
    for (int i = 1; i <= 350; ++i) {
        json asset = {{"name", "file-" + std::to_string(i)}, {"size_bytes", i}};
        if (i > 10)
            asset["download_url"] = "https://d/" + std::to_string(i);
        assets.push_back(asset);
    }
    const Feed feed = parse_ok({{"release_info", {{"apps", {{"a", {{"latest_release", {{"tag", "1"}, {"assets", assets}}}}}}}}}});
    const auto& release = feed.apps.at("a");
    ASSERT_TRUE(release.has_value());
    ASSERT_EQ(release->assets.size(), 300u);
    EXPECT_EQ(release->assets.front(), (FeedAsset{"file-11", "https://d/11", 11, std::nullopt}));
    EXPECT_EQ(release->assets.back().name, "file-310");

    // The first asset has no name and the third a number for one, which counts as none. The second
    // is kept although its link is empty: the link must be present as a string, not filled. Its
    // "sha256" is passed on unchecked.
    const json mixed = {{"tag", "1"},
                        {"assets",
                         {{{"download_url", "https://d/x"}},
                          {{"name", "kept"}, {"download_url", ""}, {"sha256", "ab"}},
                          {{"name", 5}, {"download_url", "https://d/y"}}}}};
    const Feed other = parse_ok({{"release_info", {{"apps", {{"a", {{"latest_release", mixed}}}}}}}});
    ASSERT_TRUE(other.apps.at("a").has_value());
    EXPECT_EQ(other.apps.at("a")->assets, (std::vector<FeedAsset>{{"kept", "", 0, "ab"}}));
}

TEST(ParseFeed, RenameNeedsBothLowerCaseNames) {
    // The first rename has an empty old name and the second lacks the new one, so both drop out.
    // The third has only blanks, which are not empty, and is kept untrimmed.
    const Feed feed = parse_ok(document_with_renames({
        {{"old_name_lower", ""}, {"new_name_lower", "b"}},
        {{"old_name_lower", "a"}},
        {{"old_name_lower", " "}, {"new_name_lower", "  "}, {"description", " d "}},
    }));
    ASSERT_EQ(feed.renames.size(), 1u);
    EXPECT_EQ(feed.renames[0], (FeedRename{.old_name = " ", .old_name_lower = " ", .new_name = "  ",
                                           .new_name_lower = "  ", .description = " d "}));
    ASSERT_EQ(feed.notices.size(), 1u);
    // The title is " " + " is now " + "  ", hence two blanks in front and three behind. The
    // description keeps its blanks too, unlike the body of an announcement.
    EXPECT_EQ(feed.notices[0], (Notice{.id = "rename: :  ", .title = "  is now   ", .body = " d "}));
}

TEST(ParseFeed, RenameFallsBackToTheDocumentsLowerCaseNameForDisplay) {
    // An empty old_name and a missing new_name are treated alike: the display name comes from the
    // lower-case field as the document spells it. That field need not really be lower case, so the
    // converter lowers it again for the key and the id.
    const Feed feed = parse_ok(document_with_renames({{{"old_name", ""},
                                                       {"old_name_lower", "Wenda Piano"},
                                                       {"new_name_lower", "MAROVELA \u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3"},
                                                       {"renamed_at", "not a time"}}}));
    ASSERT_EQ(feed.renames.size(), 1u);
    const FeedRename& rename = feed.renames[0];
    EXPECT_EQ(rename.old_name, "Wenda Piano");
    EXPECT_EQ(rename.old_name_lower, "wenda piano");
    EXPECT_EQ(rename.new_name, "MAROVELA \u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3");
    // The last sigma of the word becomes the final form U+03C2, the inner ones U+03C3. Lowering
    // letter by letter without regard to position would give another id.
    EXPECT_EQ(rename.new_name_lower, "marovela \u03BF\u03B4\u03C5\u03C3\u03C3\u03B5\u03C5\u03C2");
    // An unreadable time costs only the time; the rename is kept.
    EXPECT_EQ(rename.renamed_at, std::nullopt);
    ASSERT_EQ(feed.notices.size(), 1u);
    EXPECT_TRUE(feed.notices[0].title.starts_with("Wenda Piano is now MAROVELA ")) << feed.notices[0].title;
    EXPECT_EQ(feed.notices[0].id, "rename:wenda piano:marovela \u03BF\u03B4\u03C5\u03C3\u03C3\u03B5\u03C5\u03C2");
}

TEST(ParseFeed, RenameDisplayNamesAndDescriptionAreCapped) {
    const std::string two_byte = "\u00E9";  // é
    // The limit of 80 counts bytes, not characters, and the ellipsis comes on top of it. 78
    // letters and the two-byte letter make exactly 80 and pass; 79 and the same letter make 81 and
    // are cut back to 79.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(81, 'a'), std::string(80, 'a') + kEllipsis},
        {std::string(80, 'a'), std::string(80, 'a')},
        {std::string(78, 'a') + two_byte, std::string(78, 'a') + two_byte},
        // Bytes 80 and 81 are one character: the cut falls before it.
        {std::string(79, 'a') + two_byte, std::string(79, 'a') + kEllipsis},
    };
    for (const auto& [name, expected] : cases) {
        const Feed feed = parse_ok(document_with_renames(
            {{{"old_name", name}, {"old_name_lower", "o"}, {"new_name", name}, {"new_name_lower", "n"}}}));
        ASSERT_EQ(feed.renames.size(), 1u);
        EXPECT_EQ(feed.renames[0].old_name, expected);
        EXPECT_EQ(feed.renames[0].new_name, expected);
        // The notice title is put together from the names after they were capped.
        EXPECT_EQ(feed.notices.back().title, expected + " is now " + expected);
    }

    // 4001 bytes are one over the limit for descriptions. The notice body repeats the capped text.
    const Feed feed = parse_ok(document_with_renames(
        {{{"old_name_lower", "o"}, {"new_name_lower", "n"}, {"description", std::string(4001, 'd')}}}));
    EXPECT_EQ(feed.renames[0].description, std::string(4000, 'd') + kEllipsis);
    EXPECT_EQ(feed.notices[0].body, feed.renames[0].description);
}

TEST(ParseFeed, NoticesAreTrimmedDroppedWhenBlankAndIdentifiedByTheirParts) {
    // Of five elements three remain. The first is blank in both title and body, and "stray" is not
    // a notice; a body alone is enough to keep the second. Trimming follows Unicode, as the
    // ideographic and no-break spaces around "Hello" and "World" show.
    const Feed feed = parse_ok(document_with_announcements({
        {{"title", "  "}, {"body", ""}},
        {{"title", ""}, {"body", "x"}},
        {{"title", "\u3000 Hello \n"}, {"body", "\tWorld\u00A0"}, {"created_at", " 2024-01-01T00:00:00Z"}},
        "stray",
        {{"title", std::string(201, 't')}, {"body", std::string(4001, 'b')}},
    }));
    ASSERT_EQ(feed.notices.size(), 3u);
    // The id is the kind word, the time as written and the trimmed title, joined by ":". With the
    // last two empty, both colons remain.
    EXPECT_EQ(feed.notices[0], (Notice{.id = "announcement::", .title = "", .body = "x"}));
    // The blank before the time does not stop it from being read, yet it stays in the id, which
    // takes the document's text and not the parsed seconds.
    EXPECT_EQ(feed.notices[1], (Notice{.created_at = 1704067200,
                                       .id = "announcement: 2024-01-01T00:00:00Z:Hello",
                                       .title = "Hello",
                                       .body = "World"}));
    // The id holds the whole title; the shown title and body are capped.
    EXPECT_EQ(feed.notices[2].id, "announcement::" + std::string(201, 't'));
    EXPECT_EQ(feed.notices[2].title, std::string(200, 't') + kEllipsis);
    EXPECT_EQ(feed.notices[2].body, std::string(4000, 'b') + kEllipsis);
}

TEST(ParseFeed, AlertsUseTheirKindWordAndRenameNoticesFollowTheAnnouncements) {
    const json document = {
        {"app_renames", {{{"old_name_lower", "a"}, {"new_name_lower", "b"}}}},
        {"important_notices",
         {{"announcements", {{{"title", "first"}}, {{"title", "second"}}}}, {"alerts", {{{"title", "careful"}}}}}}};
    const Feed feed = parse_ok(document);
    // Announcements keep their document order and renames are appended. None of these notices has
    // a time, so the ids alone show the order.
    std::vector<std::string> ids;
    for (const Notice& notice : feed.notices)
        ids.push_back(notice.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"announcement::first", "announcement::second", "rename:a:b"}));
    ASSERT_EQ(feed.alerts.size(), 1u);
    EXPECT_EQ(feed.alerts[0].id, "alert::careful");
}

TEST(ParseFeed, NoticeLinkMustBeAnHttpAddressWithoutWhiteSpace) {
    const std::string long_tail(2000 - std::string("https://").size(), 'l');
    // The scheme must be in small letters, though nothing need follow it. A link is not trimmed,
    // so a leading blank refuses it, and white space includes U+00A0 and U+2028.
    const std::pair<std::string, bool> cases[] = {
        {"https://downloads.example/news", true},
        {"http://", true},
        {"https://" + long_tail, true},
        {"https://" + long_tail + "x", false},
        {"ftp://downloads.example/news", false},
        {"HTTPS://downloads.example/news", false},
        {"Http://downloads.example/news", false},
        {"https://downloads.example/a b", false},
        {"https://downloads.example/a\u00A0b", false},
        {"https://downloads.example/\u2028", false},
        {" https://downloads.example/news", false},
        {"", false},
    };
    for (const auto& [link, accepted] : cases) {
        const Feed feed = parse_ok(document_with_announcements({{{"title", "t"}, {"maybe_web_link", link}}}));
        ASSERT_EQ(feed.notices.size(), 1u);
        // A refused link leaves the notice in place without a link.
        EXPECT_EQ(feed.notices[0].link, accepted ? std::optional<std::string>(link) : std::nullopt) << link;
    }
}

TEST(CapWithEllipsis, CutsAtACharacterBoundaryWithinTheLimit) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"abc", 3, "abc"},
        {"abcd", 3, "abc" + kEllipsis},
        {"abc", 0, kEllipsis},
        {"\u00E9", 1, kEllipsis},
        {"a\u20ACb", 3, "a" + kEllipsis},
        {"a\u20ACb", 4, "a\u20AC" + kEllipsis},
        {"\U0001F3B9\U0001F3B9", 7, "\U0001F3B9" + kEllipsis},
        {"\U0001F3B9\U0001F3B9", 8, "\U0001F3B9\U0001F3B9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cap_with_ellipsis(c.text, c.limit), c.expected) << c.text << " / " << c.limit;
}

TEST(ConvertNotice, TakesTheRawNoticeAndTheKindWord) {
    // The kind word is passed in and becomes the start of the id. The title is trimmed before the
    // id is made, so " T " ends it as "T".
    const auto notice = convert_notice(
        RawNotice{.title = " T ", .body = "B", .maybe_web_link = "https://x", .created_at = "2024-01-01T00:00:00Z"},
        "alert");
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(*notice, (Notice{.created_at = 1704067200, .id = "alert:2024-01-01T00:00:00Z:T", .title = "T",
                               .body = "B", .link = "https://x"}));
    // U+2003 and a line break both trim to nothing, and a notice with neither title nor body has
    // no record.
    EXPECT_EQ(convert_notice(RawNotice{.title = "\u2003", .body = "\r\n"}, "alert"), std::nullopt);
}

}  // namespace
}  // namespace marovela
