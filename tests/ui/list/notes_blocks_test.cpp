// Reading release notes into blocks: line kinds, item links and credits, the
// full-changelog lines and the collapsing of long change lists.
#include "ui/list/notes_blocks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marovela::testing {
namespace {

using ui::NotesBlock;
using Kind = NotesBlock::Kind;

// Builds an expected block for comparison. The block keeps a view of the text, so pass a literal
// or a string that outlives it.
NotesBlock block(Kind kind, std::string_view text = {}, std::string link = {}) { return {kind, text, std::move(link)}; }

// A heading needs no blank after its # signs, but an item needs one after - or *, and + starts no
// item. Inline markup stays in the text. An item's closing " in " plus address moves into the
// link: with two of them only the last is cut, and an address followed by more words stays in the
// text. The changelog line with http instead of https remains a paragraph.
TEST(NotesParser, LineKinds) {
    struct Case {
        const char* line;
        NotesBlock expected;
    };
    const Case cases[] = {
        {"## Fixes", block(Kind::Heading, "Fixes")},
        {"#Fixes", block(Kind::Heading, "Fixes")},
        {"###", block(Kind::Heading, "")},
        {"  ## Spaced  ", block(Kind::Heading, "Spaced")},
        {"- Faster start", block(Kind::Item, "Faster start")},
        {"* Faster start", block(Kind::Item, "Faster start")},
        {"-Faster", block(Kind::Paragraph, "-Faster")},
        {"*Faster", block(Kind::Paragraph, "*Faster")},
        {"+ Faster", block(Kind::Paragraph, "+ Faster")},
        {"-", block(Kind::Paragraph, "-")},
        {"x", block(Kind::Paragraph, "x")},
        {"Plain **bold** `code` [a](b)", block(Kind::Paragraph, "Plain **bold** `code` [a](b)")},
        {"- Fix crash by @dana in https://example.org/pull/42",
         block(Kind::Item, "Fix crash by @dana", "https://example.org/pull/42")},
        {"- Fix in https://a.example/x in https://b.example/pull/7",
         block(Kind::Item, "Fix in https://a.example/x", "https://b.example/pull/7")},
        {"- Fix in https://example.org/pull 42", block(Kind::Item, "Fix in https://example.org/pull 42")},
        {"**Full Changelog**: http://example.org/compare", block(Kind::Paragraph, "**Full Changelog**: http://example.org/compare")},
    };
    for (const Case& c : cases) {
        // The intro line makes the tested line the second block, so its indent and marker are read
        // at a line start inside the notes and not only at the start of the text.
        const std::string notes = std::string("Intro\n") + c.line;  // the blocks view into it
        const ui::ParsedNotes parsed = ui::parse_notes(notes);
        ASSERT_EQ(parsed.blocks.size(), 2u) << c.line;
        EXPECT_EQ(parsed.blocks[1], c.expected) << c.line;
    }
}

// Blank lines become a Gap only between two blocks. Those at the start and the end leave nothing,
// so notes made only of white space give no blocks at all. Carriage returns and indents are
// trimmed from each line.
TEST(NotesParser, LinesGapsAndLineEnds) {
    const ui::ParsedNotes parsed = ui::parse_notes("\r\n  A\r\n\r\n\tB\n\n");
    const std::vector<NotesBlock> expected = {block(Kind::Paragraph, "A"), block(Kind::Gap),
                                              block(Kind::Paragraph, "B")};
    EXPECT_EQ(parsed.blocks, expected);
    EXPECT_TRUE(ui::parse_notes(" \n\t\r\n ").blocks.empty());
    EXPECT_TRUE(ui::parse_notes("").blocks.empty());
}

// Such a line leaves the blocks, so the two items around it are all that remains there. Its
// address is collected without the extra blanks on either side.
TEST(NotesParser, FullChangelogLinesAreSetAside) {
    const ui::ParsedNotes parsed =
        ui::parse_notes("- One\n**Full Changelog**:  https://example.org/compare/v1...v2 \n- Two");
    EXPECT_EQ(parsed.blocks.size(), 2u);
    EXPECT_EQ(parsed.changelog_links, (std::vector<std::string_view>{"https://example.org/compare/v1...v2"}));
    // The prefix must be followed by its blank; anything else is a paragraph.
    EXPECT_EQ(ui::parse_notes("**Full Changelog**:https://example.org/x").blocks.size(), 1u);
    EXPECT_TRUE(ui::parse_notes("**Full Changelog**: ").changelog_links.empty());
}

// Only the last credit that starts with @ is cut, so "by hand" stays. This happens when an item is
// displayed; the parser leaves the credit in the block's text. The link label is # plus what
// follows the last slash, which may be nothing.
TEST(NotesParser, CreditsAndLinkLabels) {
    EXPECT_EQ(ui::item_display_text("Fix crash by @dana"), "Fix crash");
    EXPECT_EQ(ui::item_display_text("Made by @a by @b"), "Made by @a");
    EXPECT_EQ(ui::item_display_text("Made by hand"), "Made by hand");
    EXPECT_EQ(ui::item_link_label("https://example.org/pull/42"), "#42");
    EXPECT_EQ(ui::item_link_label("https://example.org/pull/"), "#");
}

// Writes items numbered from 1. The extra text goes in after item 6, the last one shown when a
// list collapses, so it has no effect with fewer than six items.
std::string items(int count, std::string_view between = {}) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += "- item " + std::to_string(i) + "\n";
        if (i == 6) text += between;
    }
    return text;
}

// Collapsing begins at eight items, so a collapsed list hides at least two.
TEST(NotesCollapsing, SevenItemsAreAllShown) {
    const std::string notes = items(7);
    const ui::ParsedNotes parsed = ui::parse_notes(notes);
    EXPECT_EQ(parsed.shown, 7u);
    EXPECT_EQ(parsed.hidden_items, 0u);
}

// The number hidden is the item count minus six: 20 items hide 14. The shown value counts blocks
// of every kind, so it is also the index of the first hidden block: 1 heading + 6 items + 1
// heading = 8, and blocks[8] is item 7.
TEST(NotesCollapsing, FromEightItemsTheSeventhOnIsHidden) {
    struct Case {
        int items;
        std::size_t hidden;
    };
    for (const Case c : {Case{8, 2}, Case{9, 3}, Case{20, 14}}) {
        const std::string notes = "# Changes\n" + items(c.items, "## Later\n");
        const ui::ParsedNotes parsed = ui::parse_notes(notes);
        // The heading, six items and the heading between the sixth and seventh item.
        EXPECT_EQ(parsed.shown, 8u) << c.items;
        EXPECT_EQ(parsed.blocks[7], block(Kind::Heading, "Later")) << c.items;
        EXPECT_EQ(parsed.blocks[8], block(Kind::Item, "item 7")) << c.items;
        EXPECT_EQ(parsed.hidden_items, c.hidden) << c.items;
    }
    // What follows a collapsed list lies beyond the cut too. The heading and the text stay in the
    // blocks, 8 + 2 = 10, but only the first six count as shown.
    const std::string notes = items(8) + "## After\nText";
    const ui::ParsedNotes after = ui::parse_notes(notes);
    EXPECT_EQ(after.shown, 6u);
    EXPECT_EQ(after.blocks.size(), 10u);
}

}  // namespace
}  // namespace marovela::testing
