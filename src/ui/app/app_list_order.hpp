// The order of the apps in the card grid and the apps table: a comparison by the
// user's sort key and direction, and one that moves installed apps first. The
// visible list is sorted with them every pass; the order is never stored.
#pragma once

#include "ui/app/ui_app.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace marovela::ui {

// One app of the list with its position in UiApp::apps (its catalogue position).
struct SortItem {
    std::size_t position = 0;
    const AppEntry* entry = nullptr;
};

struct SortChoice {
    SortKey key = SortKey::Suite;
    bool descending = false;
    friend bool operator==(const SortChoice&, const SortChoice&) = default;
};

// The key and direction a view sorts by: the stored ones in the table; in the grid,
// Released and Frequent always descending, Name in the stored direction, and every
// other key as Name ascending.
SortChoice effective_sort(const Settings& settings);

// A strict total order: the key's ordering (apps lacking a version or a date after
// those that have one, in both directions), then the catalogue position.
bool app_order_less(const UiApp& app, SortChoice sort, const SortItem& a, const SortItem& b);

// True exactly when a is installed and b is not.
bool installed_first_less(const UiApp& app, const AppEntry& a, const AppEntry& b);

// Sorts the items stably by the choice; in the grid, installed apps then come first.
void order_apps(const UiApp& app, std::vector<SortItem>& items);

}  // namespace marovela::ui
