// The settings text: its exact form, its escapes and the all-or-nothing reader.
#include "native/settings/settings_text.hpp"

#include <gtest/gtest.h>

#include <random>

namespace marovela {
namespace {

// The adjacent literals join into one line with no spaces or breaks between fields. A new setting
// or a changed default has to be entered here at its place in the written order.
constexpr std::string_view kDefaultLine =
    "(install_locations:(root:None,per_app:{}),view:Grid,filter:All,sort:Suite,sort_descending:false,"
    "theme:System,language:\"auto\",close_to_tray:true,show_on_current_desktop:true,check_every:Hour,"
    "auto_update_v2:true,notify:true,prereleases:false,preferred_kinds:[],dismissed_notices:[],notified:{},"
    "last_check:None,hidden:[],launches:{})";

// value() throws when encoding fails, so a test stops with that error and doesn't go on with an
// empty line.
std::string encoded(const Settings& settings) {
    return encode_settings(settings).value();
}

TEST(SettingsText, TheDefaultRecordIsThe330CharacterLine) {
    EXPECT_EQ(encoded(Settings{}), kDefaultLine);
    // Guards the expected text itself: an edit to the constant that changes its length is noticed
    // even if the encoder was changed to match.
    EXPECT_EQ(kDefaultLine.size(), 330u);
}

// Fields left alone here, such as filter and notify, are still written with their defaults. The
// two hidden names come out sorted although they are given the other way round, while
// preferred_kinds keeps its order because the order carries meaning.
TEST(SettingsText, AFullRecordIsWrittenFieldByFieldInOrder) {
    Settings s;
    s.install_locations.root = "D:\\Music apps";
    s.install_locations.per_app["marovela-piano"] = "E:\\Apps\\Piano";
    s.view = ViewMode::Table;
    s.sort = SortKey::Frequent;
    s.sort_descending = true;
    s.theme = ThemeChoice::Dark;
    s.close_to_tray = false;
    s.check_every = CheckEvery::FourHours;
    s.auto_update_v2 = false;
    s.prereleases = true;
    s.preferred_kinds = {PackageKind::PortableZip, PackageKind::Msi};
    s.notified["marovela-piano"] = "2.1.0";
    s.last_check = 1767225600;
    s.hidden = {"trackloom", "quillor-modular"};
    s.launches["marovela-piano"] = 12;
    EXPECT_EQ(encoded(s),
              "(install_locations:(root:Some(\"D:\\\\Music apps\"),per_app:{\"marovela-piano\":\"E:\\\\Apps\\\\Piano\"}),"
              "view:Table,filter:All,sort:Frequent,sort_descending:true,theme:Dark,language:\"auto\","
              "close_to_tray:false,show_on_current_desktop:true,check_every:FourHours,auto_update_v2:false,"
              "notify:true,prereleases:true,preferred_kinds:[PortableZip,Msi],dismissed_notices:[],"
              "notified:{\"marovela-piano\":\"2.1.0\"},last_check:Some(1767225600),"
              "hidden:[\"quillor-modular\",\"trackloom\"],launches:{\"marovela-piano\":12})");
}

TEST(SettingsText, TextsAreEscapedAndTheLineStaysOneLine) {
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"C:\\Users\\Ann's PC\\Apps", R"("C:\\Users\\Ann\'s PC\\Apps")"},
        {"a\tb\nc\rd\x01" "e", R"("a\tb\nc\rd\u{1}e")"},
        {std::string("nul\0", 4), R"("nul\0")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"caf\xC3\xA9 \xE9\x9F\xB3\xE6\xA5\xBD", "\"caf\xC3\xA9 \xE9\x9F\xB3\xE6\xA5\xBD\""},
        {"e\xCC\x81", R"("e\u{301}")"},                  // combining acute accent
        {"no\xC2\xA0" "break", R"("no\u{a0}break")"},     // no-break space
        {"\x7F\xC2\x85\xC2\x9F", R"("\u{7f}\u{85}\u{9f}")"},
        {"\xE2\x80\xA8\xE2\x80\x8B", R"("\u{2028}\u{200b}")"},  // line separator, zero-width space
        {"\xEE\x80\x80", R"("\u{e000}")"},                // private use
        {"\xF0\x9F\x8E\xB9", "\"\xF0\x9F\x8E\xB9\""},     // an emoji is printable
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        Settings s;
        s.language = c.text;
        const std::string line = encoded(s);
        // The commas on both sides make the search match the whole field, so an escape with
        // something extra after it isn't accepted.
        EXPECT_NE(line.find(",language:" + c.written + ","), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(decode_settings(line).value().language, c.text) << c.written;
    }
}

TEST(SettingsText, SetsAndMapsAreWrittenInByteOrderAndNumbersInFull) {
    Settings s;
    // Byte order puts capitals before small letters, so "Trackloom" comes before
    // "quillor-modular". In the map below "a" comes before "ab", and 4294967295 is the largest
    // count 32 bits can hold.
    s.hidden = {"trackloom", "Trackloom", "quillor-modular"};
    s.launches = {{"b", 4294967295u}, {"a", 0}, {"ab", 1}};
    s.last_check = -1;
    s.preferred_kinds = {PackageKind::Msi, PackageKind::Msi};
    const std::string line = encoded(s);
    EXPECT_NE(line.find(R"(hidden:["Trackloom","quillor-modular","trackloom"])"), std::string::npos) << line;
    EXPECT_NE(line.find(R"(launches:{"a":0,"ab":1,"b":4294967295})"), std::string::npos) << line;
    EXPECT_NE(line.find("last_check:Some(-1)"), std::string::npos);
    EXPECT_NE(line.find("preferred_kinds:[Msi,Msi]"), std::string::npos);
}

// Joins 0 to 7 pieces. Each piece is complete UTF-8, so any mix is valid text and the reader can't
// refuse it for its encoding. The NUL is built by length, since a literal "\0" would give an empty
// string.
std::string random_text(std::mt19937& random) {
    static const std::vector<std::string> pieces = {
        "a", "Z", " ", "\\", "\"", "'", "\t", "\n", "\r", std::string(1, '\0'), "\x01", "\xC3\xA9",
        "\xCC\x81", "\xC2\xA0", "\xE9\x9F\xB3", "\xF0\x9F\x8E\xB9", "\xEE\x80\x80", "{", "}", "(", ")", ",", ":"};
    std::string text;
    const int length = static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i)
        text += pieces[random() % pieces.size()];
    return text;
}

// The modulus sets which enum values can turn up: % 5 gives 0 to 4. An enumerator added after
// those isn't tried until its modulus is raised, and one set too high would cast to a value with
// no name.
Settings random_settings(std::mt19937& random) {
    Settings s;
    if (random() % 2)
        s.install_locations.root = random_text(random);
    // Draws 0 to 2 entries, though equal random keys overwrite each other and can leave fewer.
    for (unsigned i = random() % 3; i > 0; --i)
        s.install_locations.per_app[random_text(random)] = random_text(random);
    s.view = static_cast<ViewMode>(random() % 2);
    s.filter = static_cast<Filter>(random() % 5);
    s.sort = static_cast<SortKey>(random() % 7);
    s.sort_descending = random() % 2;
    s.theme = static_cast<ThemeChoice>(random() % 3);
    s.language = random_text(random);
    s.close_to_tray = random() % 2;
    s.show_on_current_desktop = random() % 2;
    s.check_every = static_cast<CheckEvery>(random() % 4);
    s.auto_update_v2 = random() % 2;
    s.notify = random() % 2;
    s.prereleases = random() % 2;
    for (unsigned i = random() % 4; i > 0; --i)
        s.preferred_kinds.push_back(static_cast<PackageKind>(random() % 11));
    for (unsigned i = random() % 3; i > 0; --i)
        s.dismissed_notices.insert(random_text(random));
    for (unsigned i = random() % 3; i > 0; --i)
        s.notified[random_text(random)] = random_text(random);
    // Two 32-bit draws fill all 64 bits, so negative and very large times are covered too.
    if (random() % 2)
        s.last_check = static_cast<std::int64_t>((std::uint64_t{random()} << 32) | random());
    for (unsigned i = random() % 3; i > 0; --i)
        s.hidden.insert(random_text(random));
    for (unsigned i = random() % 3; i > 0; --i)
        s.launches[random_text(random)] = static_cast<std::uint32_t>(random());
    return s;
}

TEST(SettingsText, RandomRecordsReadBackEqual) {
    // The seed is fixed and the standard defines what mt19937 returns for it, so a failing record
    // turns up again on the next run.
    std::mt19937 random(20261214);
    for (int i = 0; i < 500; ++i) {
        const Settings settings = random_settings(random);
        const std::string line = encoded(settings);
        const auto decoded = decode_settings(line);
        // Stops at the first bad record and prints its line, which can be copied into a case of
        // its own.
        ASSERT_TRUE(decoded) << decoded.error() << "\n" << line;
        ASSERT_EQ(*decoded, settings) << line;
    }
}

TEST(SettingsReading, AcceptedTexts) {
    Settings table;
    table.view = ViewMode::Table;
    Settings only_per_app;
    only_per_app.install_locations.per_app["a"] = "x";
    // Repeats are treated by container: the set keeps one "a", the map keeps the later value "2"
    // for "p", and the list keeps both Msi entries.
    Settings dedup;
    dedup.hidden = {"a"};
    dedup.notified = {{"p", "2"}};
    dedup.preferred_kinds = {PackageKind::Msi, PackageKind::Msi};
    // An empty text that is present must stay empty and not fall back to the default "auto".
    Settings empty_language;
    empty_language.language = "";
    Settings launches;
    launches.launches = {{"a", 4294967295u}};
    launches.last_check = -1;

    // A missing field takes its default, so "()" is a whole default record. Unknown fields are
    // skipped whatever their value, be it nested records, maps, characters or hex numbers, and the
    // known fields around them still count. Spaces, a trailing comma and the record's name are
    // optional.
    const struct {
        std::string text;
        Settings expected;
    } cases[] = {
        {"()", Settings{}},
        {"Settings()", Settings{}},
        {" \n ( ) \t\n", Settings{}},
        {"(view:Table)", table},
        {"(sort:InspiredBy)", Settings{}},
        {"( view : Table , )", table},
        {"(View:Grid,view:Table)", table},  // a name in another letter case is unknown
        {R"((extra:Name(a:1,b:[1,2.5e-3,'x'],c:{"k":(1,"2")}),view:Table,more:Some(None),x:-0x1F,y:r))", table},
        {R"((install_locations:InstallLocations(per_app:{"a":"x"},other:true)))", only_per_app},
        {R"((hidden:["a","a"],notified:{"p":"1","p":"2"},preferred_kinds:[Msi,Msi]))", dedup},
        {R"((language:""))", empty_language},
        {R"((launches:{"a":4294967295},last_check:Some(-1)))", launches},
    };
    for (const auto& c : cases) {
        const auto decoded = decode_settings(c.text);
        ASSERT_TRUE(decoded) << c.text << ": " << decoded.error();
        EXPECT_EQ(*decoded, c.expected) << c.text;
    }
    // The name InspiredBy is accepted when reading and becomes Suite, so the next write no longer
    // contains it.
    EXPECT_NE(encoded(decode_settings("(sort:InspiredBy)").value()).find(",sort:Suite,"), std::string::npos);
}

TEST(SettingsReading, EveryMalformedTextFailsAsAWhole) {
    // The brackets start at column 4, so the error at column 131 falls on the 128th of them. The
    // field x is unknown, which shows that the limit also holds for values that are skipped.
    const std::string deep = "(x:" + std::string(130, '[') + std::string(130, ']') + ")";
    // Positions are line and column, both counted from 1. A value of the wrong type or range is
    // reported where it starts, as in 1:20 for "notify:1". An unknown variant is reported just
    // past its name, so "(view:grid)" gives 1:11, and a duplicate field just past its second
    // value. The bad byte in the last row is at column 12 but is reported at 1:1, because the
    // encoding is judged for the text as a whole.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "1:1: expected '('"},
        {"   ", "1:4: expected '('"},
        {"() x", "1:4: trailing characters"},
        {"()()", "1:3: trailing characters"},
        {"Other()", "1:1: expected the record Settings, found `Other`"},
        {"(install_locations:Locations())", "1:20: expected the record InstallLocations, found `Locations`"},
        {"(view:Table,view:Table)", "1:23: duplicate field `view`"},
        {"(view:grid)", "1:11: unknown variant `grid`"},
        {"(theme:Dark,notify:1)", "1:20: expected a boolean"},
        {"(sort:Newest)", "1:13: unknown variant `Newest`"},
        {"(preferred_kinds:[Msi,Exe])", "1:26: unknown variant `Exe`"},
        {R"((launches:{"a":-1}))", "1:16: integer out of range"},
        {R"((launches:{"a":4294967296}))", "1:16: integer out of range"},
        {"(last_check:5)", "1:13: expected an identifier"},
        {"(last_check:Some(9223372036854775808))", "1:18: integer out of range"},
        {"(last_check:Some(1.5))", "1:18: expected an integer"},
        {R"((install_locations:(root:"C:\\")))", "1:26: expected an identifier"},
        {R"((language:auto))", "1:11: expected a text"},
        {R"((language:"\q"))", "1:14: invalid escape"},
        {R"((language:"open))", "1:17: unterminated text"},
        {"(view:Table", "1:12: expected ')'"},
        {"(x:[1,2)", "1:8: expected ']'"},
        {deep, "1:131: exceeded the nesting limit"},
        {"(language:\"\xFF\")", "1:1: the text is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        const auto decoded = decode_settings(c.text);
        // Must stop the test on a wrong success, since error() may not be read from a result that
        // holds settings.
        ASSERT_FALSE(decoded) << c.text;
        EXPECT_EQ(decoded.error(), c.error) << c.text;
    }
}

}  // namespace
}  // namespace marovela
