// The pure decisions of the app list view: which layout it draws, the card grid's
// columns and card rectangles, the range view's columns and cells (the apps of the
// Marovela range with placeholders for members the list doesn't hold), the split of
// the grid into installed and other apps, and the table's header clicks. UI thread;
// everything is recomputed each pass.
#pragma once

#include "ui/app/ui_app.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::ui {

inline constexpr float kCardMinWidth = 320.0f;  // a grid or range column is at least this wide
inline constexpr float kCardPitch = 313.0f;     // one card row; cards overlap by a point
inline constexpr float kCardHeight = 314.0f;

enum class ListLayout : std::uint8_t { Range, Empty, Table, SplitGrid };

ListLayout choose_list_layout(const UiApp& app, std::span<const std::string_view> visible);

// max(1, floor(width / 320)), with a negative or NaN width counting as 0.
int card_grid_columns(float width);
// The range view's columns: as the grid's, at most 3.
int range_columns(float width);

struct CardRect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const CardRect&, const CardRect&) = default;
};

struct CardGridLayout {
    int columns = 1;
    float column_width = 0;
    int rows = 0;
    float reserved_height = 0;  // 0 for an empty run: it takes no space

    // Card i's rectangle, counting from the reserved rectangle's top-left corner.
    CardRect card(std::size_t index, float x0, float y0) const;
};

CardGridLayout card_grid_layout(float width, std::size_t count);

// How many of the visible ids, from the start, are apps of the list that are
// installed; the grid shows these first and the rest under "Not installed".
std::size_t leading_installed_count(const UiApp& app, std::span<const std::string_view> visible);

enum class RangeMember : std::uint8_t { Piano, Drums, Saxo, Guitar, Violin, Other };

// The member by its id, compared whole and exactly.
RangeMember range_member(std::string_view app_id);

struct RangeEntry {
    std::string app_id;
    std::string name;  // the catalogue name, or a placeholder's fixed name
    RangeMember member = RangeMember::Other;
    friend bool operator==(const RangeEntry&, const RangeEntry&) = default;
};

// The cells of the range view: one per visible app in order, then, unless the
// Hidden filter is in force, each placeholder whose id no app of the list has and
// whose name holds the search text.
std::vector<RangeEntry> range_entries(const UiApp& app, std::span<const std::string_view> visible);

// A click on a table header: the current key flips the direction, another key
// becomes the key in its natural direction.
void apply_header_click(Settings& settings, SortKey key);

}  // namespace marovela::ui
