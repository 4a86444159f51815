// Release notes, read apart from drawing: the notes text of a release (a small
// subset of Markdown) becomes one block per line, author credits and pull-request
// addresses are taken apart, full-changelog lines are set aside, and long change
// lists are split into the blocks shown and those behind "Show {n} more changes".
// Pure and allocation-light: texts are views into the notes text, which must
// outlive the result. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::ui {

struct NotesBlock {
    enum class Kind : std::uint8_t { Heading, Item, Paragraph, Gap };
    Kind kind = Kind::Gap;
    std::string_view text;
    std::string link;  // Item: "https://…" when the line ended in " in https://…"; else empty
    friend bool operator==(const NotesBlock&, const NotesBlock&) = default;
};

// Lists of this many items or more are collapsed after the sixth item.
inline constexpr std::size_t kCollapseAtItems = 8;
inline constexpr std::size_t kItemsShownWhenCollapsed = 6;

struct ParsedNotes {
    std::vector<NotesBlock> blocks;
    std::vector<std::string_view> changelog_links;  // the checked addresses, in notes order
    std::size_t shown = 0;         // blocks[0, shown) are drawn; the rest sit in the collapsed section
    std::size_t hidden_items = 0;  // the {n} of "Show {n} more changes"; 0 when nothing is hidden
};

// Parses the notes text (trimmed first; an empty result gives no blocks).
ParsedNotes parse_notes(std::string_view notes);

// The item's text without a trailing author credit (cut at the last " by @").
std::string_view item_display_text(std::string_view text);

// "#" and the link's last "/"-separated segment ("#42"; "#" for a link ending in "/").
std::string item_link_label(std::string_view link);

}  // namespace marovela::ui
