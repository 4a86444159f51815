// The order of the app list for every sort key in both directions.
#include "ui/app/app_list_order.hpp"
#include "ui/app/ui_app_fixture.hpp"

namespace marovela::testing {
namespace {

// Four apps in catalogue order (positions 0 to 3) with facts that tell every key
// apart: names, statuses, installed and latest versions, dates and launch counts.
class ListOrder : public UiAppTest {
protected:
    // Sets up one list for all the order tests, which differ only in view, key and direction. The
    // gaps matter as much as the values: two apps aren't installed, one has no release and two
    // have no date, so the place of missing values shows for each key.
    void SetUp() override {
        make();
        add_apps({"trackloom", "qiv-piano", "qiv-organ"});
        app->settings.view = ViewMode::Table;
        set("marovela-piano", "1.2.0", "2.0.0", 200);      // update available
        set("trackloom", "1.2.0-beta", "1.2.0-beta", 100);   // up to date
        set("qiv-piano", std::nullopt, "0.9.0", std::nullopt);  // not installed, not installable (plug-in)
        entry("qiv-organ").local_known = true;                // no release yet: pending
        // The two apps left out count as zero launches and so tie with each other.
        app->settings.launches = {{"qiv-organ", 9}, {"trackloom", 3}};
    }

    // The asset's name is built from the id and version, as a portable ZIP. That suits the two
    // installed apps, but the plug-in can't take it, which is what makes its status unavailable
    // here.
    void set(std::string_view id, std::optional<std::string_view> installed, std::string_view latest,
             std::optional<std::int64_t> date) {
        ui::AppEntry& e = entry(id);
        e.local_known = true;
        e.installed = installed ? std::optional(installed_at(*installed)) : std::nullopt;
        e.release = ui::UiReleaseState::from(
            release_state(release_of(latest, {std::string(id) + "-" + std::string(latest) + "-windows-x64-portable.zip"},
                                     date)));
    }

    // Writes key and direction into the settings, since order_apps() reads them from there. The
    // view isn't touched, so a test can switch to the grid first and still use this.
    std::vector<std::string_view> order(SortKey key, bool descending) {
        app->settings.sort = key;
        app->settings.sort_descending = descending;
        std::vector<ui::SortItem> items;
        // Each item pairs the entry with its catalogue position, which decides between apps that
        // are equal under the key.
        for (std::size_t i = 0; i < app->apps.size(); ++i)
            items.push_back({i, &app->apps[i]});
        ui::order_apps(*app, items);
        std::vector<std::string_view> ids;
        for (const ui::SortItem& item : items)
            ids.push_back(item.entry->id());
        return ids;
    }
};

TEST_F(ListOrder, EachKeyInBothDirections) {
    struct Case {
        SortKey key;
        bool descending;
        std::vector<std::string_view> expected;
    };
    // Reversing a key isn't the same as reversing the list, because ties keep catalogue order and
    // missing values stay last. By launches, the two zeros come first when ascending and last when
    // descending, yet marovela-piano precedes qiv-piano both times. By latest version, 0.9.0,
    // 1.2.0-beta and 2.0.0 swap ends while qiv-organ, without a release, stays at the end.
    const Case cases[] = {
        {SortKey::Suite, false, {"marovela-piano", "trackloom", "qiv-piano", "qiv-organ"}},
        {SortKey::Suite, true, {"qiv-organ", "qiv-piano", "trackloom", "marovela-piano"}},
        // Byte order: "Marovela Piano" < "QIV Organ" < "QIV Piano" < "Trackloom".
        {SortKey::Name, false, {"marovela-piano", "qiv-organ", "qiv-piano", "trackloom"}},
        {SortKey::Name, true, {"trackloom", "qiv-piano", "qiv-organ", "marovela-piano"}},
        // UpdateAvailable, UpToDate, Checking (pending), NotAvailableHere.
        {SortKey::Status, false, {"marovela-piano", "trackloom", "qiv-organ", "qiv-piano"}},
        {SortKey::Status, true, {"qiv-piano", "qiv-organ", "trackloom", "marovela-piano"}},
        // A pre-release ranks below its release; apps without a version come last both ways.
        {SortKey::Installed, false, {"trackloom", "marovela-piano", "qiv-piano", "qiv-organ"}},
        {SortKey::Installed, true, {"marovela-piano", "trackloom", "qiv-piano", "qiv-organ"}},
        {SortKey::Latest, false, {"qiv-piano", "trackloom", "marovela-piano", "qiv-organ"}},
        {SortKey::Latest, true, {"marovela-piano", "trackloom", "qiv-piano", "qiv-organ"}},
        {SortKey::Released, false, {"trackloom", "marovela-piano", "qiv-piano", "qiv-organ"}},
        {SortKey::Released, true, {"marovela-piano", "trackloom", "qiv-piano", "qiv-organ"}},
        {SortKey::Frequent, false, {"marovela-piano", "qiv-piano", "trackloom", "qiv-organ"}},
        {SortKey::Frequent, true, {"qiv-organ", "trackloom", "marovela-piano", "qiv-piano"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order(c.key, c.descending), c.expected) << static_cast<int>(c.key) << " " << c.descending;
}

// With no counts all four apps tie, so the direction has nothing to reverse and the catalogue
// order must stand in both.
TEST_F(ListOrder, WithoutLaunchCountsFrequentKeepsCatalogueOrderBothWays) {
    app->settings.launches.clear();
    const std::vector<std::string_view> catalogue_order{"marovela-piano", "trackloom", "qiv-piano", "qiv-organ"};
    EXPECT_EQ(order(SortKey::Frequent, false), catalogue_order);
    EXPECT_EQ(order(SortKey::Frequent, true), catalogue_order);
}

// Now marovela-piano and qiv-organ are both Checking and tie, so catalogue positions 0 and 3 order
// them. Trackloom moves to the front, as no update is left to rank above its up-to-date state.
TEST_F(ListOrder, AnAppWhoseLocalStateIsUnknownSortsAsChecking) {
    entry("marovela-piano").local_known = false;  // its record says update available
    EXPECT_EQ(order(SortKey::Status, false),
              (std::vector<std::string_view>{"trackloom", "marovela-piano", "qiv-organ", "qiv-piano"}));
}

TEST_F(ListOrder, TheGridReducesTheKeyAndPutsInstalledAppsFirst) {
    app->settings.view = ViewMode::Grid;
    // Keys the grid doesn't offer turn into the name, ascending, whatever direction was set. The
    // name keeps its direction, while date and launch count are always taken descending, so the
    // newest or most used come first.
    const std::tuple<SortKey, bool, ui::SortChoice> reductions[] = {
        {SortKey::Suite, true, {SortKey::Name, false}},     {SortKey::Status, true, {SortKey::Name, false}},
        {SortKey::Installed, true, {SortKey::Name, false}}, {SortKey::Latest, false, {SortKey::Name, false}},
        {SortKey::Name, true, {SortKey::Name, true}},       {SortKey::Released, false, {SortKey::Released, true}},
        {SortKey::Frequent, false, {SortKey::Frequent, true}},
    };
    for (const auto& [key, descending, expected] : reductions) {
        app->settings.sort = key;
        app->settings.sort_descending = descending;
        // Reads the settings alone and leaves them unchanged, so the user's table order survives a
        // visit to the grid.
        EXPECT_EQ(ui::effective_sort(app->settings), expected) << static_cast<int>(key);
    }
    // Installed (piano, trackloom) first, each group by name descending.
    EXPECT_EQ(order(SortKey::Name, true),
              (std::vector<std::string_view>{"trackloom", "marovela-piano", "qiv-piano", "qiv-organ"}));
}

}  // namespace
}  // namespace marovela::testing
