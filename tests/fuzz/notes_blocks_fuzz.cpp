// libFuzzer target for the release-notes reader: any text must give blocks whose
// texts lie inside the input, items whose links are "https://" addresses without
// blanks, checked changelog addresses, and a collapse split that matches the
// item count, never a crash.
#include "fuzz_check.hpp"

#include <cstdint>
#include <string_view>

#include "native/model/link_checks.hpp"
#include "ui/list/notes_blocks.hpp"

namespace {

// Compares addresses, not characters: a view of an equal text stored elsewhere fails. An empty
// part passes first, because a default-made view has a null pointer that lies in no range.
bool inside(std::string_view part, std::string_view whole) {
    if (part.empty()) return true;
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marovela::ui;
    const std::string_view notes(reinterpret_cast<const char*>(data), size);
    const ParsedNotes parsed = parse_notes(notes);

    std::size_t items = 0;
    std::size_t items_shown = 0;
    for (std::size_t i = 0; i < parsed.blocks.size(); ++i) {
        const NotesBlock& block = parsed.blocks[i];
        FUZZ_CHECK(inside(block.text, notes));
        FUZZ_CHECK(block.text.find('\n') == std::string_view::npos);
        if (block.kind == NotesBlock::Kind::Item) {
            ++items;
            // shown counts blocks of every kind, so the visible items have to be counted apart
            // from it.
            if (i < parsed.shown) ++items_shown;
            if (!block.link.empty()) {
                FUZZ_CHECK(block.link.starts_with("https://"));
                FUZZ_CHECK(block.link.find(' ') == std::string::npos);
            }
            // Called for items without a link too, so the label must start with "#" even for an
            // empty address.
            const std::string label = item_link_label(block.link);
            FUZZ_CHECK(label.starts_with("#"));
            FUZZ_CHECK(inside(item_display_text(block.text), notes));
        } else {
            // Only items carry a link.
            FUZZ_CHECK(block.link.empty());
        }
    }
    for (const std::string_view link : parsed.changelog_links) {
        FUZZ_CHECK(inside(link, notes));
        FUZZ_CHECK(marovela::is_safe_https_link(link));
    }
    FUZZ_CHECK(parsed.shown <= parsed.blocks.size());
    // Below the threshold nothing is hidden. From it on, a fixed number of items stays visible and
    // hidden_items counts the rest.
    if (items < kCollapseAtItems) {
        FUZZ_CHECK(parsed.shown == parsed.blocks.size());
        FUZZ_CHECK(parsed.hidden_items == 0);
    } else {
        FUZZ_CHECK(items_shown == kItemsShownWhenCollapsed);
        FUZZ_CHECK(parsed.hidden_items == items - kItemsShownWhenCollapsed);
        // The cut falls right before an item, so any other block between the last visible item and
        // the first hidden one stays visible.
        FUZZ_CHECK(parsed.blocks[parsed.shown].kind == NotesBlock::Kind::Item);
    }
    return 0;
}
