// The app list view's decisions: layout choice, grid and range geometry, the
// installed split, range cells with their placeholders, and header clicks.
#include "ui/list/list_layout.hpp"

#include "../app/ui_app_fixture.hpp"

#include <cmath>
#include <limits>

namespace marovela::testing {
namespace {

using ui::ListLayout;
using ui::RangeMember;
using Ids = std::vector<std::string_view>;

// Both column counts give one column per whole 320 points of width and at least one: 959 fits two,
// 319.9 still gets one and 2000 fits six. The range view stops at three, so 2000 gives 3 there.
// Negative, NaN and infinite widths are listed because converting such a float straight to int is
// undefined in C++ when the result does not fit.
TEST(CardGridGeometry, ColumnsFollowTheWidth) {
    struct Case {
        float width;
        int grid;
        int range;
    };
    const Case cases[] = {
        {959, 2, 2}, {1280, 4, 3}, {200, 1, 1},   {319.9f, 1, 1},
        {320, 1, 1}, {640, 2, 2},  {2000, 6, 3}, {-50, 1, 1},
        {std::numeric_limits<float>::quiet_NaN(), 1, 1},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max(), 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::card_grid_columns(c.width), c.grid) << c.width;
        EXPECT_EQ(ui::range_columns(c.width), c.range) << c.width;
    }
}

// Neighbouring cards share one point. For 700 points and two columns the column width is (700 + 1)
// / 2 = 350.5, so card 1 starts at 10 + 349.5 = 359.5. Rows step by 313: five cards need three
// rows, 3 * 314 - 2 = 940 points high, and card 4 sits alone at 20 + 2 * 313 = 646.
TEST(CardGridGeometry, CardsOverlapByOnePointAndTheLastRowMayBePartial) {
    const ui::CardGridLayout layout = ui::card_grid_layout(700, 5);
    EXPECT_EQ(layout.columns, 2);
    EXPECT_FLOAT_EQ(layout.column_width, 350.5f);
    EXPECT_EQ(layout.rows, 3);
    EXPECT_FLOAT_EQ(layout.reserved_height, 940);
    EXPECT_EQ(layout.card(0, 10, 20), (ui::CardRect{10, 20, 350.5f, 314}));
    EXPECT_EQ(layout.card(1, 10, 20), (ui::CardRect{359.5f, 20, 350.5f, 314}));
    EXPECT_EQ(layout.card(3, 10, 20), (ui::CardRect{359.5f, 333, 350.5f, 314}));
    EXPECT_EQ(layout.card(4, 10, 20), (ui::CardRect{10, 646, 350.5f, 314}));

    const ui::CardGridLayout one_row = ui::card_grid_layout(1280, 4);
    EXPECT_EQ(one_row.rows, 1);
    // Three overlaps across four columns: (1280 + 3) / 4 = 320.75.
    EXPECT_FLOAT_EQ(one_row.column_width, 320.75f);
    EXPECT_FLOAT_EQ(one_row.reserved_height, 314);
    // The right edge of the last card meets the area's right edge.
    const ui::CardRect last = one_row.card(3, 0, 0);
    EXPECT_FLOAT_EQ(last.x + last.width, 1280);

    // No cards must reserve nothing. The sum used for the other cases, rows * 314 minus (rows -
    // 1), would give 1 point for zero rows.
    EXPECT_FLOAT_EQ(ui::card_grid_layout(700, 0).reserved_height, 0);
    EXPECT_EQ(ui::card_grid_layout(700, 0).rows, 0);
}

// The match is exact and case-sensitive. A longer id, another first letter's case, another prefix
// and the empty id all end as Other, so a new app whose id merely resembles a range app does not
// join the range.
TEST(RangeMembers, AreFoundByTheWholeId) {
    const std::pair<std::string_view, RangeMember> cases[] = {
        {"marovela-piano", RangeMember::Piano},   {"marovela-drums", RangeMember::Drums},
        {"marovela-saxo", RangeMember::Saxo},     {"marovela-guitar", RangeMember::Guitar},
        {"marovela-violin", RangeMember::Violin}, {"marovela-pianos", RangeMember::Other},
        {"Marovela-piano", RangeMember::Other},   {"qiv-piano", RangeMember::Other},
        {"", RangeMember::Other},
    };
    for (const auto& [id, member] : cases)
        EXPECT_EQ(ui::range_member(id), member) << id;
}

class ListLayoutTest : public UiAppTest {
protected:
    void SetUp() override { make(); }

    // Reduces the cells to their ids in display order, so one comparison checks both which cells
    // exist and how they are ordered.
    std::vector<std::string> range_ids(const Ids& visible) {
        std::vector<std::string> ids;
        for (const ui::RangeEntry& e : ui::range_entries(*app, visible))
            ids.push_back(e.app_id);
        return ids;
    }
    // The installed and the released version are both 2.0.0, so the app counts as installed with
    // no update waiting.
    void install(std::string_view id) {
        ui::AppEntry& e = entry(id);
        e.local_known = true;
        e.installed = installed_at("2.0.0");
        e.release = ui::UiReleaseState::from(release_state(release_of("2.0.0")));
    }
    // Differs from an app still being checked: local_known is true, so the missing install is a
    // known answer. It does not clear an earlier install, so call it only on an entry that never
    // had one.
    void leave_uninstalled(std::string_view id) {
        ui::AppEntry& e = entry(id);
        e.local_known = true;
        e.release = ui::UiReleaseState::from(release_state(release_of("2.0.0")));
    }
};

// The choice depends on the whole list as well as on the visible ids. One app outside the range
// turns the grid into SplitGrid even while only the piano is visible.
TEST_F(ListLayoutTest, TheRangeViewNeedsOnlyRangeAppsAndTheGrid) {
    const Ids piano = {"marovela-piano"};
    EXPECT_EQ(ui::choose_list_layout(*app, piano), ListLayout::Range);
    EXPECT_EQ(ui::choose_list_layout(*app, {}), ListLayout::Range);  // even when the filter hides every app
    app->settings.view = ViewMode::Table;
    EXPECT_EQ(ui::choose_list_layout(*app, piano), ListLayout::Table);
    // In the table an empty visible list is Empty, while the range view above stays.
    EXPECT_EQ(ui::choose_list_layout(*app, {}), ListLayout::Empty);

    add_apps({"qiv-piano"});
    app->settings.view = ViewMode::Grid;
    EXPECT_EQ(ui::choose_list_layout(*app, piano), ListLayout::SplitGrid);
    EXPECT_EQ(ui::choose_list_layout(*app, {}), ListLayout::Empty);

    // A list without apps does not count as a range, although the view is still Grid.
    app->apps.clear();
    EXPECT_EQ(ui::choose_list_layout(*app, {}), ListLayout::Empty);
}

TEST_F(ListLayoutTest, RangeCellsAddThePlaceholdersTheListLacks) {
    // The second id belongs to no app and must yield no cell. The five cells are the piano from
    // the list and four placeholders, which follow it in a fixed order.
    const std::vector<ui::RangeEntry> entries = ui::range_entries(*app, Ids{"marovela-piano", "not-in-list"});
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], (ui::RangeEntry{"marovela-piano", "Marovela Piano", RangeMember::Piano}));
    EXPECT_EQ(entries[1], (ui::RangeEntry{"marovela-drums", "Marovela Drums", RangeMember::Drums}));
    EXPECT_EQ(entries[2], (ui::RangeEntry{"marovela-saxo", "Marovela Saxo", RangeMember::Saxo}));
    EXPECT_EQ(entries[3], (ui::RangeEntry{"marovela-guitar", "Marovela Guitar", RangeMember::Guitar}));
    EXPECT_EQ(entries[4], (ui::RangeEntry{"marovela-violin", "Marovela Violin", RangeMember::Violin}));

    // An app of the list replaces its placeholder, also while filtered out.
    add_apps({"marovela-drums"});
    EXPECT_EQ(range_ids({"marovela-piano"}),
              (std::vector<std::string>{"marovela-piano", "marovela-saxo", "marovela-guitar", "marovela-violin"}));
}

// No app is visible in these cases, so each cell returned is a placeholder. The search ignores
// case and surrounding blanks and looks for the text within the name: "marovela s" finds "Marovela
// Saxo", whose id has a hyphen in place of the blank. The Hidden filter drops all placeholders,
// the Installed filter keeps them. The piano never appears, because the list holds the app itself.
TEST_F(ListLayoutTest, PlaceholdersFollowTheSearchAndTheHiddenFilter) {
    struct Case {
        const char* search;
        Filter filter;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"  DRUMS \t", Filter::All, {"marovela-drums"}},
        {"Marovela Drumz", Filter::All, {}},
        {"marovela s", Filter::All, {"marovela-saxo"}},
        {"", Filter::Hidden, {}},
        {"", Filter::Installed,
         {"marovela-drums", "marovela-saxo", "marovela-guitar", "marovela-violin"}},
    };
    for (const Case& c : cases) {
        app->search_text = c.search;
        app->settings.filter = c.filter;
        EXPECT_EQ(range_ids({}), c.ids) << c.search;
    }
}

// The count is the length of the installed run at the front of the visible ids, not the number of
// installed apps. With the uninstalled drums first it is 0, although the piano behind them is
// installed. The split is therefore right only for ids sorted with installed apps first.
TEST_F(ListLayoutTest, TheGridSplitsAfterTheLeadingInstalledApps) {
    add_apps({"marovela-drums", "qiv-piano"});
    install("marovela-piano");
    install("qiv-piano");
    leave_uninstalled("marovela-drums");
    EXPECT_EQ(ui::leading_installed_count(*app, Ids{"marovela-piano", "qiv-piano", "marovela-drums"}), 2u);
    EXPECT_EQ(ui::leading_installed_count(*app, Ids{"marovela-piano", "qiv-piano"}), 2u);
    EXPECT_EQ(ui::leading_installed_count(*app, Ids{"marovela-drums", "marovela-piano"}), 0u);
    // An id that no app carries stops the walk.
    EXPECT_EQ(ui::leading_installed_count(*app, Ids{"marovela-piano", "gone", "qiv-piano"}), 1u);
    // Still checking counts as not installed.
    entry("qiv-piano").local_known = false;
    EXPECT_EQ(ui::leading_installed_count(*app, Ids{"marovela-piano", "qiv-piano"}), 1u);
}

// A click on the current key reverses its direction. A click on another key ignores the old
// direction and takes that key's own first one: descending for Released, Installed, Latest and
// Frequent, ascending for Name, Suite and Status. So Name descending followed by Suite gives
// ascending.
TEST(HeaderClick, FlipsTheCurrentKeyOrTakesTheNewOneInItsDirection) {
    struct Case {
        SortKey current;
        bool descending;
        SortKey clicked;
        bool descending_after;
    };
    const Case cases[] = {
        {SortKey::Name, false, SortKey::Name, true},          {SortKey::Released, true, SortKey::Released, false},
        {SortKey::Name, false, SortKey::Released, true},      {SortKey::Released, true, SortKey::Name, false},
        {SortKey::Suite, false, SortKey::Installed, true},   {SortKey::Suite, false, SortKey::Latest, true},
        {SortKey::Suite, false, SortKey::Frequent, true},    {SortKey::Name, true, SortKey::Suite, false},
        {SortKey::Name, true, SortKey::Status, false},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.sort = c.current;
        settings.sort_descending = c.descending;
        ui::apply_header_click(settings, c.clicked);
        EXPECT_EQ(settings.sort, c.clicked);
        EXPECT_EQ(settings.sort_descending, c.descending_after) << static_cast<int>(c.clicked);
    }
}

}  // namespace
}  // namespace marovela::testing
