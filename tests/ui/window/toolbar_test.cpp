// The toolbar in its two forms, its second row at the boundary width, the view
// switch, the sort menu, the update-all button, the update check and the hidden
// apps, as the central panel draws them.
#include "main_window_fixture.hpp"
#include "support/zoom_case.hpp"
#include "ui/kit/theme.hpp"
#include "ui/views/toolbar.hpp"
#include "ui/views/toolbar_controls.hpp"
#include "ui/window/central_panel.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace marovela::testing {
namespace {

class ToolbarTest : public MainWindowTest {
protected:
    // The app installed at `installed` with a release at `latest`.
    void known(std::string_view id, std::string_view installed, std::string_view latest) {
        ui::AppEntry& e = entry(id);
        e.local_known = true;
        e.installed = installed_at(installed);
        e.release = ui::UiReleaseState::from(release_state(
            release_of(latest, {std::string(id) + "-" + std::string(latest) + "-windows-x64-portable.zip"})));
    }
    // The window width that leaves `remaining` points to the full form's controls
    // right of the update-check square.
    static float window_width_for(float remaining) {
        return 20 + 34 + ImGui::GetStyle().ItemSpacing.x + remaining + 20;
    }
    std::vector<std::string> sent() {
        std::vector<std::string> texts;
        for (const BackendCommand& command : state->submitted) texts.push_back(describe(command));
        state->submitted.clear();
        return texts;
    }
};

TEST_F(ToolbarTest, TheRangeAloneAsCardsGetsTheCompactForm) {
    known("marovela-piano", "1.0.0", "2.0.0");
    settle();
    EXPECT_NE(find("Check for updates"), nullptr);
    int checks = 0;
    for (const ui::AccessRecord& record : ui::access_records()) checks += record.label == "Check for updates";
    EXPECT_EQ(checks, 2);  // the square and its caption
    EXPECT_EQ(find("Show apps as cards"), nullptr);
    EXPECT_EQ(find("Name (A–Z)"), nullptr);
    EXPECT_EQ(find("Update 1 app"), nullptr);
    // The same list as a table shows the full form.
    app->settings.view = ViewMode::Table;
    settle();
    EXPECT_NE(find("Show apps as cards"), nullptr);
    EXPECT_NE(find("Update 1 app"), nullptr);
    EXPECT_EQ(find("Name (A–Z)"), nullptr);  // the table's headers sort
}

TEST_F(ToolbarTest, TheSortMenuAndUpdateAllMoveToASecondRowUnder640Points) {
    add_apps({"trackloom"});
    known("marovela-piano", "1.0.0", "2.0.0");
    for (const auto& [remaining, narrow] : {std::pair{639.0f, true}, std::pair{640.0f, false}}) {
        resize(ImVec2(window_width_for(remaining), 700));
        settle();
        const ui::AccessRecord* square = find("Check for updates");
        const ui::AccessRecord* sort = find("Name (A–Z)");
        const ui::AccessRecord* update_all = find("Update 1 app");
        ASSERT_NE(square, nullptr);
        ASSERT_NE(sort, nullptr) << remaining;
        ASSERT_NE(update_all, nullptr) << remaining;
        const float first_row = (square->min.y + square->max.y) / 2;
        EXPECT_EQ((sort->min.y + sort->max.y) / 2 > first_row + 20, narrow) << remaining;
        EXPECT_EQ((update_all->min.y + update_all->max.y) / 2 > first_row + 20, narrow) << remaining;
        if (narrow) {
            // 6 points below the first row, plus the item spacing.
            EXPECT_FLOAT_EQ(sort->min.y, square->max.y + ImGui::GetStyle().ItemSpacing.y + 6);
            EXPECT_FLOAT_EQ(update_all->max.x, window_width_for(remaining) - 20);
        }
    }
}

TEST_F(ToolbarTest, TheViewSwitchSetsTheViewAndKeepsCardsLeftOfTheTable) {
    add_apps({"trackloom"});
    settle();
    const ui::AccessRecord* cards = find("Show apps as cards");
    const ui::AccessRecord* table = find("Show apps as a table");
    ASSERT_NE(cards, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_FLOAT_EQ(cards->max.x, table->min.x);  // touching
    EXPECT_FLOAT_EQ(table->max.x, kDefaultWindow.x - 20);
    click("Show apps as a table");
    EXPECT_EQ(app->settings.view, ViewMode::Table);
    click("Show apps as a table");
    EXPECT_EQ(app->settings.view, ViewMode::Table);
    click("Show apps as cards");
    EXPECT_EQ(app->settings.view, ViewMode::Grid);
}

TEST_F(ToolbarTest, TheSortMenuShowsTheCardSortAndSetsTheChoice) {
    struct Case {
        SortKey key;
        bool descending;
        std::pair<SortKey, bool> card;
    };
    const Case cases[] = {
        {SortKey::Released, false, {SortKey::Released, true}}, {SortKey::Frequent, false, {SortKey::Frequent, true}},
        {SortKey::Name, true, {SortKey::Name, true}},           {SortKey::Name, false, {SortKey::Name, false}},
        {SortKey::Status, true, {SortKey::Name, false}},        {SortKey::Suite, false, {SortKey::Name, false}},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.sort = c.key;
        settings.sort_descending = c.descending;
        EXPECT_EQ(ui::card_sort(settings), c.card) << static_cast<int>(c.key);
    }
    add_apps({"trackloom"});
    app->settings.sort = SortKey::Status;
    settle();
    const ui::AccessRecord* button = find("Name (A–Z)");
    ASSERT_NE(button, nullptr);
    EXPECT_GE(button->max.x - button->min.x, 190);
    const float button_bottom = button->max.y;
    click("Name (A–Z)");
    settle();
    // The popup's four choices below the button, in order: the popup is drawn with
    // the toolbar, so they come before anything of the app list under it.
    std::vector<std::string> choices;
    for (const ui::AccessRecord& record : ui::access_records())
        if (record.min.y > button_bottom && record.max.y < kDefaultWindow.y - ui::kStatusBarHeight &&
            choices.size() < 4)
            choices.push_back(record.label);
    EXPECT_EQ(choices, (std::vector<std::string>{"Name (A–Z)", "Name (Z–A)", "Recently updated", "Frequently used"}));
    const ui::AccessRecord* recent = find("Recently updated");
    ASSERT_NE(recent, nullptr);
    click_at(centre(*recent));
    EXPECT_EQ(app->settings.sort, SortKey::Released);
    EXPECT_TRUE(app->settings.sort_descending);
    settle();
    EXPECT_NE(find("Recently updated"), nullptr);
    EXPECT_EQ(find("Name (A–Z)"), nullptr);
}

TEST_F(ToolbarTest, UpdateAllUpdatesEveryVisibleAppWithAnUpdateAndNoJob) {
    EXPECT_EQ(ui::update_all_label(1), "Update 1 app");
    EXPECT_EQ(ui::update_all_label(12), "Update all (12)");
    add_apps({"trackloom", "qiv-brass", "qiv-piano"});
    known("marovela-piano", "1.0.0", "2.0.0");
    known("trackloom", "1.0.0", "2.0.0");
    known("qiv-brass", "1.0.0", "2.0.0");
    known("qiv-piano", "1.0.0", "2.0.0");
    app->settings.hidden.insert("qiv-brass");
    entry("qiv-piano").job = JobProgress::downloading(1, 10);
    EXPECT_EQ(ui::update_count(*app), 3u);
    settle();
    click("Update all (3)");
    EXPECT_EQ(sent(), (std::vector<std::string>{"Install marovela-piano", "Install trackloom"}));
    // A build that does not install apps offers no such button.
    app->capabilities.installs_apps = false;
    settle();
    EXPECT_EQ(find("Update all (3)"), nullptr);
}

TEST_F(ToolbarTest, TheCheckSquareChecksOnlyWhileNoCheckRuns) {
    settle();
    click("Check for updates");
    EXPECT_EQ(sent(), (std::vector<std::string>{"CheckFeed(user)", "Refresh"}));
    app->check_running = true;
    settle();
    click("Check for updates");
    EXPECT_TRUE(sent().empty());
    EXPECT_NE(find("Checking for updates…"), nullptr);
}

TEST_F(ToolbarTest, TheCheckSquareShowsNoTooltipBesideItsOwnCaption) {
    const auto tooltip_shown = [] {
        return std::ranges::any_of(GImGui->Windows, [](const ImGuiWindow* window) {
            return window->Active && (window->Flags & ImGuiWindowFlags_Tooltip) != 0;
        });
    };
    // The range alone: the caption "Check for updates" stands beside the square.
    // Another app: the full form, where the square stands alone.
    for (const bool captioned : {true, false}) {
        if (!captioned) add_apps({"trackloom"});
        settle();
        const ui::AccessRecord* square = find("Check for updates");
        ASSERT_NE(square, nullptr);
        const ImVec2 at = centre(*square);
        frame(at);
        frame(at);
        EXPECT_EQ(tooltip_shown(), !captioned) << (captioned ? "compact form" : "full form");
    }
}

TEST_F(ToolbarTest, TheCheckSquaresOutlineIsOneWholePixelInsideItsEdge) {
    settle();
    const ui::AccessRecord* square = find("Check for updates");
    ASSERT_NE(square, nullptr);
    const ImU32 hairline = ui::to_packed(ui::effective_palette().hairline);
    // Anything of the outline's colour on or just around the square's edge.
    std::vector<ImVec2> corners;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i)
        for (const ImDrawVert& vertex : data->CmdLists[i]->VtxBuffer)
            if (vertex.col == hairline && vertex.pos.x > square->min.x - 2 && vertex.pos.x < square->max.x + 2 &&
                vertex.pos.y > square->min.y - 2 && vertex.pos.y < square->max.y + 2)
                corners.push_back(vertex.pos);
    ASSERT_FALSE(corners.empty());
    ImVec2 lo = corners.front();
    ImVec2 hi = corners.front();
    for (const ImVec2 corner : corners) {
        // A stroke centred on a pixel edge would put its corners half a pixel off.
        EXPECT_EQ(corner.x, std::round(corner.x));
        EXPECT_EQ(corner.y, std::round(corner.y));
        lo = ImVec2(std::min(lo.x, corner.x), std::min(lo.y, corner.y));
        hi = ImVec2(std::max(hi.x, corner.x), std::max(hi.y, corner.y));
    }
    EXPECT_EQ(lo.x, square->min.x);
    EXPECT_EQ(lo.y, square->min.y);
    EXPECT_EQ(hi.x, square->max.x);
    EXPECT_EQ(hi.y, square->max.y);
}

TEST_F(ToolbarTest, TheHiddenAppsToggleAlternatesTheFilterAndGoesWithTheLastHiddenApp) {
    add_apps({"trackloom", "qiv-brass"});
    settle();
    EXPECT_EQ(find("Hidden Apps 0"), nullptr);
    app->settings.hidden = {"trackloom", "qiv-brass"};
    settle();
    click("Hidden Apps 2");
    EXPECT_EQ(app->settings.filter, Filter::Hidden);
    click("Hidden Apps 2");
    EXPECT_EQ(app->settings.filter, Filter::All);
    click("Hidden Apps 2");
    EXPECT_EQ(app->settings.filter, Filter::Hidden);
    // The last hidden app shown again: the filter returns to All before drawing.
    app->settings.hidden.clear();
    settle();
    EXPECT_EQ(app->settings.filter, Filter::All);
    EXPECT_EQ(find("Hidden Apps 2"), nullptr);
}

TEST_F(ToolbarTest, TheSearchFieldIsTwoHundredPointsAtTheRightOfTheCompactRow) {
    settle();
    const ui::AccessRecord* square = find("Check for updates");
    ASSERT_NE(square, nullptr);
    const ImVec2 field(kDefaultWindow.x - 20 - 100, (square->min.y + square->max.y) / 2);
    click_at(field);
    ImGuiIO& io = ImGui::GetIO();
    io.AddInputCharactersUTF8("PIANO");
    frame(field);
    frame(field);
    EXPECT_EQ(app->search_text, "PIANO");
}

// A window of that size on the screen at that zoom, laid out in points.
class ZoomedToolbarTest : public ToolbarTest, public ::testing::WithParamInterface<ZoomCase> {
protected:
    struct Form {
        const char* name;
        bool other_app;
        ViewMode view;
        bool hidden_app;  // adds the hidden-apps toggle to the first row
    };
    static constexpr Form kForms[] = {{"compact", false, ViewMode::Grid, false},
                                      {"compact, hidden apps", false, ViewMode::Grid, true},
                                      {"full, table", true, ViewMode::Table, false},
                                      {"full, cards", true, ViewMode::Grid, false},
                                      {"full, cards, hidden apps", true, ViewMode::Grid, true}};

    // The window of the case, with the piano app's update, in the form.
    void show(const Form& form) {
        const ZoomCase& c = GetParam();
        resize(ImVec2(c.screen.x / c.zoom, c.screen.y / c.zoom));
        if (form.other_app) add_apps({"trackloom"});
        known("marovela-piano", "1.0.0", "2.0.0");
        app->settings.view = form.view;
        app->settings.hidden.clear();
        if (form.hidden_app) app->settings.hidden.insert("qiv-gone");
        settle();
    }
    // The main area's margin at each side, which narrows in a small window
    // zoomed far in.
    float side() const { return ui::main_area_side_margin(GetParam().screen.x / GetParam().zoom); }
    float right_end() const { return GetParam().screen.x / GetParam().zoom - side(); }
    // The width of the main area's lines, inside its margins and scroll bar.
    static float panel_line() {
        const ImGuiWindow* panel = ImGui::FindWindowByName("##central");
        return panel != nullptr ? panel->ContentRegionRect.GetWidth() : 0.0f;
    }
    static bool overlap(const ui::AccessRecord& a, const ui::AccessRecord& b, float grow) {
        return a.min.x - grow < b.max.x && b.min.x < a.max.x + grow && a.min.y - grow < b.max.y &&
               b.min.y < a.max.y + grow;
    }
};

// In a small window zoomed far in, the row gives way: the search field covers
// neither the update-check square with its focus ring, nor the caption beside
// it, nor the view switch; it keeps to the row's right end and narrows only
// once the caption has made room, and where it would be narrower than a few
// characters it takes a line of its own, as wide as the line. In every form of
// the toolbar.
TEST_P(ZoomedToolbarTest, TheSearchFieldCoversNothingBesideIt) {
    constexpr float kRing = ui::kFocusRingGap + ui::kFocusRingWidth;
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        show(form);
        const ui::AccessRecord* field = find("Search apps");
        const ui::AccessRecord* square = find("Check for updates");
        ASSERT_NE(field, nullptr);
        ASSERT_NE(square, nullptr);
        EXPECT_GE(field->max.x - field->min.x, ui::kLeastSearchWidth) << "no room left to type in";
        // The row ends at the panel's right margin (or its scroll bar): with
        // the field in the compact form, with the table button in the full one,
        // 4 points right of the field while they share a line.
        const ui::AccessRecord* table = find("Show apps as a table");
        ASSERT_EQ(table != nullptr, form.other_app);
        const bool beside_switch = table != nullptr && table->min.y == field->min.y;
        const float row_end = beside_switch ? table->max.x : field->max.x;
        if (beside_switch) {
            EXPECT_FLOAT_EQ(field->max.x + 4 + 2 * 34, row_end);
        }
        EXPECT_LE(row_end, right_end());
        EXPECT_GT(row_end, right_end() - 20);
        if (field->min.y > square->max.y && !beside_switch) {
            // A line of its own: from the panel's left margin to its right end.
            EXPECT_FLOAT_EQ(field->min.x, side());
            if (table != nullptr) {
                EXPECT_GE(field->min.y, table->max.y) << "the field is not under the switch";
            }
        }
        for (const ui::AccessRecord& record : ui::access_records()) {
            if (record.area != ui::AccessArea::Main || record.id == field->id) continue;
            const bool is_square = record.label == "Check for updates" && record.role == ui::AccessRole::Button;
            EXPECT_FALSE(overlap(*field, record, is_square ? kRing : 0))
                << record.label << " " << record.min.x << ".." << record.max.x << " under the field "
                << field->min.x << ".." << field->max.x;
        }
        if (!form.other_app && field->min.y == square->min.y && field->max.x - field->min.x < ui::kSearchFieldWidth) {
            int captions = 0;
            for (const ui::AccessRecord& record : ui::access_records())
                captions += record.label == "Check for updates" && record.role == ui::AccessRole::Label;
            EXPECT_EQ(captions, 0) << "the field narrowed while the caption kept its room";
        }
    }
}

// Whatever the window leaves it, every control of the toolbar's rows lies whole
// inside the panel's margins, clear of every other, and the sort menu shows its
// label whole: the rows wrap rather than squeeze or overlap them.
TEST_P(ZoomedToolbarTest, EveryControlLiesWholeInsideThePanelAndClearOfTheOthers) {
    const std::set<std::string> toolbar_labels{"Check for updates",    "Hidden Apps 1", "Search apps",
                                               "Show apps as cards",   "Show apps as a table", "Sort",
                                               "Name (A–Z)",           "Update 1 app"};
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        show(form);
        std::vector<const ui::AccessRecord*> controls;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.area == ui::AccessArea::Main && toolbar_labels.contains(record.label) &&
                record.role != ui::AccessRole::Label)
                controls.push_back(&record);
        EXPECT_GE(controls.size(), form.other_app ? 5u : 2u);
        for (const ui::AccessRecord* control : controls) {
            EXPECT_GE(control->min.x, side()) << control->label;
            EXPECT_LE(control->max.x, right_end()) << control->label;
            for (const ui::AccessRecord* other : controls) {
                if (other == control) continue;
                EXPECT_FALSE(overlap(*control, *other, 0)) << control->label << " over " << other->label;
            }
        }
        // Its label whole wherever a line can hold it.
        if (const ui::AccessRecord* sort = find("Name (A–Z)")) {
            EXPECT_GE(sort->max.x - sort->min.x,
                      std::min(ui::sort_menu_least_width(app->settings), panel_line()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, ZoomedToolbarTest,
    ::testing::Values(ZoomCase{"Small195", ImVec2(720, 500), 1.95f},
                      ZoomCase{"Small259", ImVec2(720, 500), 2.59f},
                      ZoomCase{"Default259", ImVec2(1120, 760), 2.59f},
                      ZoomCase{"Small314", ImVec2(720, 500), 3.14f},
                      ZoomCase{"Default314", ImVec2(1120, 760), 3.14f},
                      ZoomCase{"Default300", ImVec2(1120, 760), 3.0f},
                      ZoomCase{"Short250", ImVec2(900, 560), 2.5f},
                      ZoomCase{"Short300", ImVec2(900, 560), 3.0f},
                      ZoomCase{"Short400", ImVec2(900, 560), 4.0f},
                      ZoomCase{"Short500", ImVec2(900, 560), 5.0f},
                      ZoomCase{"Narrow250", ImVec2(720, 630), 2.5f},
                      ZoomCase{"Narrow300", ImVec2(720, 630), 3.0f},
                      ZoomCase{"Narrow400", ImVec2(720, 630), 4.0f},
                      ZoomCase{"Narrow500", ImVec2(720, 630), 5.0f}),
    zoom_case_name);

}  // namespace
}  // namespace marovela::testing
