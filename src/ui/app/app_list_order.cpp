// Sorting the visible app list.
#include "ui/app/app_list_order.hpp"

#include "ui/app/app_entry.hpp"

#include <algorithm>
#include <compare>

namespace marovela::ui {
namespace {

// A smaller rank sorts first in ascending order, so apps with an update lead and ComingSoon comes
// last.
int status_rank(AppStatus status) {
    switch (status) {
    case AppStatus::UpdateAvailable: return 0;
    case AppStatus::Installed: return 1;
    case AppStatus::UpToDate: return 2;
    case AppStatus::Available: return 3;
    case AppStatus::Checking: return 4;
    case AppStatus::NotAvailableHere: return 5;
    case AppStatus::ComingSoon: return 6;
    }
    return 7;
}

bool is_installed(AppStatus status) {
    return status == AppStatus::UpToDate || status == AppStatus::UpdateAvailable || status == AppStatus::Installed;
}

// The ordering of a against b for a key whose value may be missing: present values
// go before missing ones whatever the direction, and only two present values are
// reversed by it.
template <class T, class Compare>
std::strong_ordering optional_ordering(const std::optional<T>& a, const std::optional<T>& b, bool descending,
                                       Compare compare) {
    if (a && b) {
        const std::strong_ordering order = compare(*a, *b);
        // Comparing 0 with the ordering swaps less and greater and leaves equal alone.
        return descending ? 0 <=> order : order;
    }
    if (a)
        return std::strong_ordering::less;
    if (b)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

// Empty both when the app is not installed and when its version did not read, so the two cases
// share the end of the Installed order.
std::optional<Version> installed_version(const AppEntry& entry) {
    return entry.installed ? entry.installed->version : std::nullopt;
}

std::optional<Version> latest_version(const AppEntry& entry) {
    const Release* release = entry.release.as_release();
    return release ? std::optional(release->version) : std::nullopt;
}

// Missing for an entry without a release as well as for a release that carries no date.
std::optional<std::int64_t> release_date(const AppEntry& entry) {
    const Release* release = entry.release.as_release();
    return release ? release->published_at : std::nullopt;
}

std::uint32_t launches(const UiApp& app, const AppEntry& entry) {
    // find does not add an entry, so an app without a recorded count is ranked as 0 and the
    // settings stay untouched.
    const auto found = app.settings.launches.find(std::string(entry.id()));
    return found == app.settings.launches.end() ? 0 : found->second;
}

std::strong_ordering directed(std::strong_ordering order, bool descending) { return descending ? 0 <=> order : order; }

}  // namespace

SortChoice effective_sort(const Settings& settings) {
    if (settings.view == ViewMode::Table)
        return {settings.sort, settings.sort_descending};
    switch (settings.sort) {
    case SortKey::Released:
    case SortKey::Frequent:
        return {settings.sort, true};
    case SortKey::Name:
        return {SortKey::Name, settings.sort_descending};
    // The stored key itself is not changed; only the sort used for this view falls back to Name,
    // so going back to the table brings the stored key into use again.
    case SortKey::Suite:
    case SortKey::Status:
    case SortKey::Installed:
    case SortKey::Latest:
        return {SortKey::Name, false};
    }
    return {SortKey::Name, false};
}

bool app_order_less(const UiApp& app, SortChoice sort, const SortItem& a, const SortItem& b) {
    const AppEntry& x = *a.entry;
    const AppEntry& y = *b.entry;
    const auto by_precedence = [](const Version& l, const Version& r) { return compare_precedence(l, r); };
    std::strong_ordering order = std::strong_ordering::equal;
    switch (sort.key) {
    case SortKey::Suite:
        // Positions from filtered_entries are distinct, so this key settles each comparison of two
        // different items and the tie-break below is not needed.
        order = directed(a.position <=> b.position, sort.descending);
        break;
    case SortKey::Name:
        // Byte by byte: std::string_view compares as unsigned bytes through char_traits.
        order = directed(x.catalogue->name.compare(y.catalogue->name) <=> 0, sort.descending);
        break;
    case SortKey::Status:
        // The status is derived anew for each comparison, so the entries must not change while a
        // sort runs, or its answers would contradict one another.
        order = directed(status_rank(entry_status(app, x)) <=> status_rank(entry_status(app, y)), sort.descending);
        break;
    case SortKey::Installed:
        order = optional_ordering(installed_version(x), installed_version(y), sort.descending, by_precedence);
        break;
    case SortKey::Latest:
        order = optional_ordering(latest_version(x), latest_version(y), sort.descending, by_precedence);
        break;
    case SortKey::Released:
        order = optional_ordering(release_date(x), release_date(y), sort.descending,
                                  [](std::int64_t l, std::int64_t r) { return l <=> r; });
        break;
    case SortKey::Frequent:
        order = directed(launches(app, x) <=> launches(app, y), sort.descending);
        break;
    }
    if (order != std::strong_ordering::equal)
        return order == std::strong_ordering::less;
    // The tie-break ignores the direction: two apps with no launches at positions 2 and 5 keep 2
    // before 5 even under the descending Frequent sort.
    return a.position < b.position;
}

bool installed_first_less(const UiApp& app, const AppEntry& a, const AppEntry& b) {
    // Two installed apps, or two that are not, count as equal, which leaves their order to the
    // stable sort in order_apps.
    return is_installed(entry_status(app, a)) && !is_installed(entry_status(app, b));
}

void order_apps(const UiApp& app, std::vector<SortItem>& items) {
    if (items.size() < 2)
        return;
    const SortChoice sort = effective_sort(app.settings);
    std::ranges::stable_sort(items, [&](const SortItem& a, const SortItem& b) { return app_order_less(app, sort, a, b); });
    // This sort has to run second and be stable: it only splits the list into two groups, each
    // keeping the order of the first sort. With A, B and C sorted by name and only A not
    // installed, the grid shows B, C, A.
    if (app.settings.view == ViewMode::Grid)
        std::ranges::stable_sort(
            items, [&](const SortItem& a, const SortItem& b) { return installed_first_less(app, *a.entry, *b.entry); });
}

}  // namespace marovela::ui
