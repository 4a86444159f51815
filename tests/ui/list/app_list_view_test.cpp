// The app list view drawn: which layout the list takes, what each shows, and clicks
// on a range cell, through the accessibility records.
#include "ui/list/app_list_view.hpp"

#include "../app/ui_app_fixture.hpp"
#include "../kit/fake_textures.hpp"
#include "../kit/imgui_harness.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/list_catalogue.hpp"

#include <algorithm>

namespace marovela::testing {
namespace {

class AppListViewTest : public UiAppTest {
protected:
    void SetUp() override { make(); }

    void draw() {
        std::vector<std::size_t> indices;
        for (std::string_view id : visible)
            for (std::size_t i = 0; i < app->apps.size(); ++i)
                if (app->apps[i].id() == id)
                    indices.push_back(i);
        ui::app_list_view(*app, indices, ui::to_packed(ui::kDarkPalette.text_muted));
    }
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const ui::AccessRecord& record : ui::access_records())
            out.push_back(record.label);
        return out;
    }
    bool shows(std::string_view label) { return std::ranges::count(labels(), std::string(label)) > 0; }
    std::optional<ImVec2> centre_of(std::string_view label) {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.label == label)
                return ImVec2((record.min.x + record.max.x) / 2, (record.min.y + record.max.y) / 2);
        return std::nullopt;
    }

    FakeTextures textures;
    ImGuiHarness harness{ThemeChoice::Dark, ImVec2(1100, 1400)};
    std::vector<std::string_view> visible;
};

TEST_F(AppListViewTest, TheRealCatalogueShowsTheRangeWithItsPlaceholders) {
    visible = {"marovela-piano"};
    harness.frame([&] { draw(); });
    EXPECT_TRUE(shows("Marovela range"));
    for (std::string_view name : {"Marovela Piano", "Marovela Drums", "Marovela Saxo", "Marovela Guitar",
                                  "Marovela Violin"})
        EXPECT_TRUE(shows(name)) << name;
    EXPECT_EQ(std::ranges::count(labels(), std::string("Coming soon")), 4);
    EXPECT_TRUE(shows("Learn more"));
    EXPECT_FALSE(shows("Marovela Piano details")) << "a range cell is no card";
}

TEST_F(AppListViewTest, LearnMoreOpensTheDetailsOfItsApp) {
    visible = {"marovela-piano"};
    harness.frame([&] { draw(); });
    const std::optional<ImVec2> at = centre_of("Learn more");
    ASSERT_TRUE(at);
    harness.click([&] { draw(); return false; }, *at);
    EXPECT_EQ(app->selected_app, "marovela-piano");
}

TEST_F(AppListViewTest, RangeCellsOfARowLineUpAtTheirMinimumHeight) {
    visible = {"marovela-piano"};
    harness.frame([&] { draw(); });
    // The second row starts below the first row's panels of at least 472 points.
    const std::optional<ImVec2> piano = centre_of("Marovela Piano");
    const std::optional<ImVec2> guitar = centre_of("Marovela Guitar");
    ASSERT_TRUE(piano && guitar);
    EXPECT_GE(guitar->y - piano->y, 472 + 16);
}

// A window narrower than the piano's action row (a small window zoomed far
// in): its cell keeps room for the row within its margins, so that the "…"
// beside Install lies inside the cell's panel, and the list reaches past the
// window, which scrolls sideways to it.
TEST_F(AppListViewTest, ARangeCellKeepsRoomForItsActionRowInANarrowWindow) {
    visible = {"marovela-piano"};
    for (const float window : {120.0f, 200.0f, 240.0f}) {
        harness.frame([&] { draw(); }, ImVec2(-1000, -1000), false, window);
        // The app's name is laid out across the whole of the cell's content.
        const ui::AccessRecord* name = nullptr;
        const ui::AccessRecord* menu = nullptr;
        for (const ui::AccessRecord& record : ui::access_records()) {
            if (record.label == "Marovela Piano") name = &record;
            if (record.label == "\u2026") menu = &record;
        }
        ASSERT_TRUE(name != nullptr && menu != nullptr) << window;
        EXPECT_LE(menu->max.x, name->max.x + 0.5f)
            << "the \"…\" lies past its cell's content in a window " << window << " wide";
    }
}

// The page heading never runs past the list: in the width a window leaves the
// list at a zoom (its width in points less the main area's margins), it goes on
// over a second line, broken between its words, rather than lose its last
// letters. At 285 % in 720 x 500 it once read "Marovela ran".
TEST_F(AppListViewTest, ThePageHeadingWrapsToTheListsWidth) {
    struct Case {
        const char* look;
        float width;
        bool wraps;
    };
    const Case cases[] = {{"1120 x 760 at 100 %", 1120 - 40, false},
                          {"800 x 560 at 259 %", 800 / 2.59f - 40, false},
                          {"720 x 500 at 285 %", 720 / 2.85f - 40, true},
                          {"720 x 500 at 314 %", 720 / 3.14f - 40, true},
                          {"720 x 500 at 500 %", 720 / 5.0f - 40, true}};
    visible = {"marovela-piano"};
    for (const Case& c : cases) {
        harness.frame([&] { draw(); }, ImVec2(-1000, -1000), false, c.width);
        const ui::AccessRecord* heading = nullptr;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.label == "Marovela range") heading = &record;
        ASSERT_NE(heading, nullptr) << c.look;
        const float right = c.width - ImGui::GetStyle().WindowPadding.x;
        EXPECT_LE(heading->max.x, right) << c.look << ": the heading runs past the list";
        const float line = ui::text_galley(ui::FontFamily::Semibold, 32, "Marovela", 0).size.y;
        EXPECT_EQ(heading->max.y - heading->min.y > 1.5f * line, c.wraps) << c.look;
    }
}

TEST_F(AppListViewTest, TheRangeViewWithNothingToShowSaysSoUnderItsHeading) {
    visible = {};
    app->settings.filter = Filter::Hidden;
    harness.frame([&] { draw(); });
    EXPECT_TRUE(shows("Marovela range"));
    EXPECT_TRUE(shows("No apps match"));
    EXPECT_FALSE(shows("Coming soon"));
}

TEST_F(AppListViewTest, ACatalogueBeyondTheRangeShowsCardsSplitAfterTheInstalledOnes) {
    use_list_catalogue(*app);
    for (const ui::AppEntry& entry : app->apps)
        visible.push_back(entry.id());
    harness.frame([&] { draw(); });
    EXPECT_FALSE(shows("Marovela range"));
    for (const ui::AppEntry& entry : app->apps)
        EXPECT_TRUE(shows(std::string(entry.catalogue->name) + " details")) << entry.id();
    EXPECT_TRUE(shows("Not installed"));
    // Three columns at 1100 points: the fourth card starts the row after the label.
    const std::optional<ImVec2> piano = centre_of("Marovela Piano details");
    const std::optional<ImVec2> rack = centre_of("QIV Rack details");
    const std::optional<ImVec2> trackloom = centre_of("Trackloom details");
    ASSERT_TRUE(piano && rack && trackloom);
    EXPECT_FLOAT_EQ(rack->y, piano->y);
    EXPECT_FLOAT_EQ(trackloom->x, piano->x);
    EXPECT_GT(trackloom->y - piano->y, 313 + 28);
}

TEST_F(AppListViewTest, OnlyInstalledOrOnlyOtherAppsShowOneGridWithoutTheLabel) {
    use_list_catalogue(*app);
    for (const std::vector<std::string_view>& run :
         {std::vector<std::string_view>{"marovela-piano", "qiv-zelt"}, std::vector<std::string_view>{"trackloom"}}) {
        visible = run;
        harness.frame([&] { draw(); });
        EXPECT_FALSE(shows("Not installed"));
        EXPECT_TRUE(shows(std::string(catalogue_entry_for(run.front())->name) + " details"));
    }
}

TEST_F(AppListViewTest, AnEmptyListOutsideTheRangeSaysNoAppsMatch) {
    use_list_catalogue(*app);
    visible = {};
    const auto vertices = harness.frame([&] { draw(); });
    EXPECT_TRUE(shows("No apps match"));
    EXPECT_TRUE(has_colour(vertices, ui::to_packed(ui::kDarkPalette.text_muted)));
    const std::optional<ImVec2> label = centre_of("No apps match");
    ASSERT_TRUE(label);
    EXPECT_NEAR(label->x, 4 + (1100 - 8) / 2.0f, 2) << "centred";
}

TEST_F(AppListViewTest, TheTableViewShowsTheAppsTableInsteadOfCards) {
    use_list_catalogue(*app);
    app->settings.view = ViewMode::Table;
    for (const ui::AppEntry& entry : app->apps)
        visible.push_back(entry.id());
    harness.frame([&] { draw(); });
    EXPECT_TRUE(shows("QIV Zelt"));
    EXPECT_FALSE(shows("Not installed"));
    EXPECT_FALSE(shows("Marovela range"));
}

}  // namespace
}  // namespace marovela::testing
