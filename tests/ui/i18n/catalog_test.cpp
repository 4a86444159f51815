// The catalogue parser: line handling, escapes, entry kinds, templates and warnings.
#include "ui/i18n/catalog.hpp"

#include "support/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marovela::i18n {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(CatalogParser, PlainEntriesNeedTheirLeadingTab) {
    testing::LogCapture log;
    const Catalog catalog = parse_catalog("# note\n\n\tSettings\tEinstellungen\nSettings\tEinstellungen\n");
    EXPECT_EQ(catalog.plain.at("Settings"), "Einstellungen");
    EXPECT_EQ(catalog.plain.size(), 1u);
    EXPECT_THAT(log.messages(), ElementsAre("i18n catalog: line 4: expected 3 tab-separated fields, got 2"));
    // An ASSERT, because the next checks read record 0.
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, platform::LogLevel::Warn);
    EXPECT_EQ(log.records()[0].target, "marovela_launcher_ui::i18n::catalog");
}

// Trimming covers tabs and Unicode spaces, here the no-break space (C2 A0) and the ideographic
// space (E3 80 80). It comes before the split, so "Empty" loses its last tab and is left with two
// fields. The space before "x" is part of the translation and stays.
TEST(CatalogParser, TrimsTheLineEndButNotItsStart) {
    testing::LogCapture log;
    // An empty translation is trimmed away with its tab; an indented "#" is no comment.
    const Catalog catalog = parse_catalog("\tEmpty\t \n  # not a comment\n\tSpaced\tnbsp\xC2\xA0\t\n\tKeep\t x\xE3\x80\x80\n");
    EXPECT_THAT(log.messages(), ElementsAre("i18n catalog: line 1: expected 3 tab-separated fields, got 2",
                                         "i18n catalog: line 2: expected 3 tab-separated fields, got 1"));
    EXPECT_EQ(catalog.plain.at("Spaced"), "nbsp");
    EXPECT_EQ(catalog.plain.at("Keep"), " x");
}

TEST(CatalogParser, CrLfParsesLikeLf) {
    // The last entry has no line break, so it also shows that the end of the text closes a line.
    const std::string lf = "\tA\tB\nmonth\tMar\tMärz\n@plural\tx|y\ta|b\n\tLast\tno break";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Catalog a = parse_catalog(lf);
    const Catalog b = parse_catalog(crlf);
    EXPECT_EQ(a.plain, b.plain);
    EXPECT_EQ(b.plain.at("Last"), "no break");
    EXPECT_EQ(b.contexts.at("month").at("Mar"), "März");
    EXPECT_EQ(a.plurals, b.plurals);
}

// Known escapes are \n, \t and a doubled backslash, in keys as well as translations. An unknown
// one such as \x, and a single backslash at the end, stay as written. The escaped tab in the
// second key does not split the field, so unescaping comes after the split.
TEST(CatalogParser, UnescapesEachField) {
    const Catalog catalog = parse_catalog("\ta\\nb\tc\\\\d\\xe\\\n\tt\\tab\tend\\\\\n");
    EXPECT_EQ(catalog.plain.at("a\nb"), "c\\d\\xe\\");
    EXPECT_EQ(catalog.plain.at("t\tab"), "end\\");
}

// The first field picks the map: @id, @msg, or any other word as the name of a context. A message
// without placeholders is stored for exact lookup and makes no template.
TEST(CatalogParser, SortsEntriesByContext) {
    const Catalog catalog = parse_catalog(
        "@id\tapp.install\tInstallieren\n"
        "@msg\tDownload cancelled\tDownload abgebrochen\n"
        "column\tInstalled\tLokal\n"
        "month\tMar\tMärz\n");
    EXPECT_EQ(catalog.ids.at("app.install"), "Installieren");
    EXPECT_EQ(catalog.messages.at("Download cancelled"), "Download abgebrochen");
    EXPECT_THAT(catalog.templates, IsEmpty());
    EXPECT_EQ(catalog.contexts.at("column").at("Installed"), "Lokal");
    EXPECT_EQ(catalog.contexts.at("month").at("Mar"), "März");
    EXPECT_THAT(catalog.plain, IsEmpty());
}

// The pieces are the literal text around the placeholders, so there is one more piece than names.
// A placeholder at the start or the end gives an empty piece there.
TEST(CatalogParser, CompilesMessageTemplates) {
    MessageTemplate removed;
    ASSERT_TRUE(compile_message_template("{name} was removed", removed));
    EXPECT_THAT(removed.pieces, ElementsAre("", " was removed"));
    EXPECT_THAT(removed.names, ElementsAre("name"));

    MessageTemplate open;
    ASSERT_TRUE(compile_message_template("Couldn't open {name}: {e}", open));
    EXPECT_THAT(open.pieces, ElementsAre("Couldn't open ", ": ", ""));
    EXPECT_THAT(open.names, ElementsAre("name", "e"));
}

// Two placeholders with no text between them can't be told apart when matching, and an open brace
// names nothing. Both entries get a warning and no template, but stay in messages.
TEST(CatalogParser, KeepsUnmatchableTemplatesForExactLookup) {
    testing::LogCapture log;
    const Catalog catalog = parse_catalog("@msg\t{a}{b} failed\tX\n@msg\tbroken {name\tY\n");
    EXPECT_THAT(catalog.templates, IsEmpty());
    EXPECT_EQ(catalog.messages.at("{a}{b} failed"), "X");
    EXPECT_EQ(catalog.messages.at("broken {name"), "Y");
    EXPECT_THAT(log.messages(), ElementsAre("i18n catalog: line 1: @msg template can't be matched: {a}{b} failed",
                                         "i18n catalog: line 2: @msg template can't be matched: broken {name"));
}

// Four forms drop the whole entry instead of cutting it to three. An empty form in the middle
// keeps its place, and the bar inside the key is not a separator.
TEST(CatalogParser, PluralFormsAreOneToThree) {
    testing::LogCapture log;
    const Catalog catalog = parse_catalog("@plural\ta|b\t1|2|3|4\n@plural\tc|d\tx||z\n");
    EXPECT_FALSE(catalog.plurals.contains("a|b"));
    EXPECT_THAT(catalog.plurals.at("c|d"), ElementsAre("x", "", "z"));
    EXPECT_THAT(log.messages(), ElementsAre("i18n catalog: line 1: @plural expects 1 to 3 forms separated by '|', got 4"));
}

// The maps keep the later value, while the template list keeps both entries in file order. The
// warning names the line of the repeat, and for a plain entry the empty context leaves two spaces
// before the key.
TEST(CatalogParser, LaterDuplicatesWin) {
    testing::LogCapture log;
    const Catalog catalog = parse_catalog(
        "\tSave\tSichern\n\tSave\tSpeichern\n"
        "@msg\t{name} was removed\tA {name}\n@msg\t{name} was removed\tB {name}\n"
        "month\tMar\tMrz\nmonth\tMar\tMärz\n");
    EXPECT_EQ(catalog.plain.at("Save"), "Speichern");
    EXPECT_EQ(catalog.messages.at("{name} was removed"), "B {name}");
    ASSERT_EQ(catalog.templates.size(), 2u);
    EXPECT_EQ(catalog.templates[0].translation, "A {name}");
    EXPECT_EQ(catalog.templates[1].translation, "B {name}");
    EXPECT_EQ(catalog.contexts.at("month").at("Mar"), "März");
    EXPECT_THAT(log.messages(), ElementsAre("i18n catalog: line 2: duplicate key  Save",
                                         "i18n catalog: line 4: duplicate key @msg {name} was removed",
                                         "i18n catalog: line 6: duplicate key month Mar"));
}

// The length counts bytes outside the placeholders: " twelve char" is 12. The longest comes first,
// and the two of 12 must keep their file order.
TEST(CatalogParser, OrdersTemplatesByLiteralLengthStably) {
    // Literal lengths: 12, 30, 12.
    const Catalog catalog = parse_catalog(
        "@msg\t{a} twelve char\tfirst\n"
        "@msg\t{a} is exactly thirty bytes long.\tlong\n"
        "@msg\t{b} twelve char\tsecond\n");
    ASSERT_EQ(catalog.templates.size(), 3u);
    EXPECT_EQ(catalog.templates[0].translation, "long");
    EXPECT_EQ(catalog.templates[1].translation, "first");
    EXPECT_EQ(catalog.templates[2].translation, "second");
}

// No text means no entry and no warning either: the empty input must not be reported as a line
// with too few fields.
TEST(CatalogParser, EmptyTextGivesEmptyCatalog) {
    testing::LogCapture log;
    const Catalog catalog = parse_catalog("");
    EXPECT_TRUE(catalog.plain.empty() && catalog.contexts.empty() && catalog.ids.empty() &&
                catalog.plurals.empty() && catalog.messages.empty() && catalog.templates.empty());
    EXPECT_THAT(log.messages(), IsEmpty());
}

}  // namespace
}  // namespace marovela::i18n
