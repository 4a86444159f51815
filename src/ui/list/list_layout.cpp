// The app list view's layout decisions.
#include "ui/list/list_layout.hpp"

#include "platform/text/unicode.hpp"
#include "ui/app/app_entry.hpp"
#include "ui/text/display_texts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace marovela::ui {
namespace {

constexpr std::string_view kOwnRangePrefix = "marovela-";

struct Placeholder {
    std::string_view id;
    std::string_view name;
    RangeMember member;
};

// The order here is the order in which range_entries appends the missing members. Piano has no
// row, so range_member tests for it separately and no placeholder ever stands in for it.
constexpr std::array<Placeholder, 4> kPlaceholders = {{
    {"marovela-drums", "Marovela Drums", RangeMember::Drums},
    {"marovela-saxo", "Marovela Saxo", RangeMember::Saxo},
    {"marovela-guitar", "Marovela Guitar", RangeMember::Guitar},
    {"marovela-violin", "Marovela Violin", RangeMember::Violin},
}};

// floor(value), saturating at the ends of int; NaN gives 0.
int saturating_floor(float value) {
    // Written this way round so that NaN fails the test and gives 0 along with zero and negative
    // values.
    if (!(value > 0))
        return 0;
    // A double holds the largest int exactly, while a float would round it up. The bound is
    // checked before the cast because converting a value that doesn't fit, infinity included, is
    // undefined.
    const double floored = std::floor(static_cast<double>(value));
    if (floored >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(floored);
}

}  // namespace

// The order of the tests matters: Range comes before Empty, because range_entries can still supply
// placeholders when no app is visible. The range test looks at the whole app list, not the visible
// ids, and needs the explicit check for an empty list, for which all_of would be true.
ListLayout choose_list_layout(const UiApp& app, std::span<const std::string_view> visible) {
    const bool all_in_range = !app.apps.empty() && std::ranges::all_of(app.apps, [](const AppEntry& entry) {
        return entry.id().starts_with(kOwnRangePrefix);
    });
    if (all_in_range && app.settings.view == ViewMode::Grid)
        return ListLayout::Range;
    if (visible.empty())
        return ListLayout::Empty;
    if (app.settings.view == ViewMode::Table)
        return ListLayout::Table;
    return ListLayout::SplitGrid;
}

int card_grid_columns(float width) { return std::max(1, saturating_floor(width / kCardMinWidth)); }

int range_columns(float width) { return std::min(3, card_grid_columns(width)); }

// Cards fill row by row from the left. Columns advance by one point less than their width, so
// neighbouring borders overlap.
CardRect CardGridLayout::card(std::size_t index, float x0, float y0) const {
    const std::size_t cols = static_cast<std::size_t>(columns);
    const float column = static_cast<float>(index % cols);
    const float row = static_cast<float>(index / cols);
    return {x0 + column * (column_width - 1), y0 + row * kCardPitch, column_width, kCardHeight};
}

CardGridLayout card_grid_layout(float width, std::size_t count) {
    CardGridLayout layout;
    layout.columns = card_grid_columns(width);
    const float cols = static_cast<float>(layout.columns);
    // The columns share cols - 1 points of overlap, so that much is added before dividing. A width
    // of 1000 gives 3 columns of (1000 + 2) / 3 = 334, starting at 0, 333 and 666, and the last
    // ends at 1000.
    layout.column_width = (width + cols - 1) / cols;
    const std::size_t per_row = static_cast<std::size_t>(layout.columns);
    // Rounds up to whole rows; card_grid_columns returns at least 1, so the divisor is never 0.
    layout.rows = static_cast<int>((count + per_row - 1) / per_row);
    // The last row isn't overlapped from below and needs its full 314 points, hence the extra 1:
    // two rows take 627.
    layout.reserved_height = count == 0 ? 0 : static_cast<float>(layout.rows) * kCardPitch + 1;
    return layout;
}

// Stops at the first id that is unknown or not installed. An installed app after that point isn't
// counted, so the result depends on the order of `visible`.
std::size_t leading_installed_count(const UiApp& app, std::span<const std::string_view> visible) {
    std::size_t count = 0;
    for (std::string_view id : visible) {
        const AppEntry* entry = app.find_app(id);
        if (entry == nullptr || !is_installed_status(entry_status(app, *entry)))
            break;
        ++count;
    }
    return count;
}

RangeMember range_member(std::string_view app_id) {
    if (app_id == "marovela-piano")
        return RangeMember::Piano;
    for (const Placeholder& placeholder : kPlaceholders)
        if (app_id == placeholder.id)
            return placeholder.member;
    return RangeMember::Other;
}

std::vector<RangeEntry> range_entries(const UiApp& app, std::span<const std::string_view> visible) {
    std::vector<RangeEntry> entries;
    for (std::string_view id : visible) {
        const AppEntry* entry = app.find_app(id);
        if (entry == nullptr)
            continue;
        entries.push_back({std::string(id), std::string(entry->catalogue->name), range_member(id)});
    }
    // Placeholders aren't hidden apps, so the Hidden filter ends with the visible ones.
    if (app.settings.filter == Filter::Hidden)
        return entries;
    // Both sides are lowercased, so " SAX " finds only Marovela Saxo. A blank search leaves an
    // empty key, which every name contains.
    const std::string key = text::to_lower(text::trim_white_space(app.search_text));
    for (const Placeholder& placeholder : kPlaceholders) {
        // Asks the whole list rather than `visible`, so an app that is listed but not visible
        // doesn't come back as a placeholder.
        if (app.find_app(placeholder.id) != nullptr)
            continue;
        if (text::to_lower(placeholder.name).find(key) == std::string::npos)
            continue;
        entries.push_back({std::string(placeholder.id), std::string(placeholder.name), placeholder.member});
    }
    return entries;
}

// A changed key resets the direction instead of carrying the old one over. From Name ascending,
// clicking Name gives descending, then Latest gives descending, and Name again gives ascending.
void apply_header_click(Settings& settings, SortKey key) {
    if (key == settings.sort) {
        settings.sort_descending = !settings.sort_descending;
        return;
    }
    settings.sort = key;
    // There is no default case: a new SortKey without a case here would keep the previous key's
    // direction.
    switch (key) {
    case SortKey::Installed:
    case SortKey::Latest:
    case SortKey::Released:
    case SortKey::Frequent:
        settings.sort_descending = true;
        return;
    case SortKey::Suite:
    case SortKey::Name:
    case SortKey::Status:
        settings.sort_descending = false;
        return;
    }
}

}  // namespace marovela::ui
