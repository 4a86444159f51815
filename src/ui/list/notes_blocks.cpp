// Reading release notes into blocks.
#include "ui/list/notes_blocks.hpp"

#include "native/model/link_checks.hpp"
#include "platform/text/ascii.hpp"

namespace marovela::ui {
namespace {

// Lines are trimmed before they are compared, so the trailing space means that a prefix with
// nothing after it doesn't match and stays a paragraph.
constexpr std::string_view kChangelogPrefix = "**Full Changelog**: ";  // 20 bytes
constexpr std::string_view kLinkSeparator = " in https://";

NotesBlock item_block(std::string_view rest) {
    NotesBlock block{NotesBlock::Kind::Item, rest, {}};
    const std::size_t at = rest.rfind(kLinkSeparator);
    if (at == std::string_view::npos) return block;
    const std::string_view path = rest.substr(at + kLinkSeparator.size());
    // A space after the address means the sentence goes on, so the item keeps its whole text and
    // gets no link.
    if (path.find(' ') != std::string_view::npos) return block;
    block.text = rest.substr(0, at);
    block.link = "https://" + std::string(path);
    return block;
}

// Turns one line into one block, or into a changelog link and no block. Trimming first makes
// indented bullets and headings count like unindented ones.
void add_line(ParsedNotes& parsed, std::string_view line) {
    line = text::trim(line);
    if (line.empty()) {
        parsed.blocks.push_back({NotesBlock::Kind::Gap, {}, {}});
        return;
    }
    if (line.front() == '#') {
        // Any number of hashes counts, with or without a space after them; a line of hashes alone
        // gives a heading with empty text.
        const std::size_t hashes = line.find_first_not_of('#');
        const std::string_view rest = hashes == std::string_view::npos ? std::string_view{} : line.substr(hashes);
        parsed.blocks.push_back({NotesBlock::Kind::Heading, text::trim(rest), {}});
        return;
    }
    if (line.size() == 1) {
        parsed.blocks.push_back({NotesBlock::Kind::Paragraph, line, {}});
        return;
    }
    if (line.starts_with("- ") || line.starts_with("* ")) {
        parsed.blocks.push_back(item_block(line.substr(2)));
        return;
    }
    if (line.starts_with(kChangelogPrefix)) {
        const std::string_view address = text::trim(line.substr(kChangelogPrefix.size()));
        // An address that fails the check falls through, so its line still shows as a plain
        // paragraph.
        if (is_safe_https_link(address)) {
            parsed.changelog_links.push_back(address);
            return;
        }
    }
    parsed.blocks.push_back({NotesBlock::Kind::Paragraph, line, {}});
}

}  // namespace

ParsedNotes parse_notes(std::string_view notes) {
    ParsedNotes parsed;
    // Trimming the whole text first keeps gaps from opening or closing the block list.
    notes = text::trim(notes);
    while (!notes.empty()) {
        const std::size_t end = notes.find('\n');
        std::string_view line = notes.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        add_line(parsed, line);
        // Must come before the prefix is removed: npos + 1 wraps to 0, so nothing would be removed
        // and the loop would never end.
        if (end == std::string_view::npos) break;
        notes.remove_prefix(end + 1);
    }

    parsed.shown = parsed.blocks.size();
    std::size_t items = 0;
    for (const NotesBlock& block : parsed.blocks)
        items += block.kind == NotesBlock::Kind::Item ? 1 : 0;
    if (items < kCollapseAtItems) return parsed;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < parsed.blocks.size(); ++i) {
        if (parsed.blocks[i].kind != NotesBlock::Kind::Item) continue;
        // Cuts at the seventh item's block. With 9 items, six stay shown and hidden_items is 3;
        // headings and paragraphs after the cut are hidden too but not counted.
        if (++seen == kItemsShownWhenCollapsed + 1) {
            parsed.shown = i;
            break;
        }
    }
    parsed.hidden_items = items - kItemsShownWhenCollapsed;
    return parsed;
}

// Everything from the last " by @" on is dropped, so "Fix drift by @ann" becomes "Fix drift"; text
// without a credit comes back unchanged.
std::string_view item_display_text(std::string_view text) {
    const std::size_t at = text.rfind(" by @");
    return at == std::string_view::npos ? text : text.substr(0, at);
}

std::string item_link_label(std::string_view link) {
    const std::size_t slash = link.rfind('/');
    return "#" + std::string(slash == std::string_view::npos ? link : link.substr(slash + 1));
}

}  // namespace marovela::ui
