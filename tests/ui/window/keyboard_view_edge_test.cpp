// The keyboard where the view no longer lines up with its controls: the wheel
// moved the list away from the ring, the list ends in cells without a control,
// a view is shorter than a control, the window is small and zoomed. Each case
// is a fault a keyboard user met; the sizes are the window's pixels divided by
// its zoom, as the shell gives the toolkit its points.
#include "keyboard_fixture.hpp"

#include "ui/app/toasts.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace marovela::testing {
namespace view_edge {

ImVec2 points(float width, float height, float zoom) { return ImVec2(width / zoom, height / zoom); }

bool seen(const ui::AccessRecord& record) {
    return record.visible_max.x > record.visible_min.x && record.visible_max.y > record.visible_min.y;
}

std::string placed(const ui::AccessRecord* record) {
    if (record == nullptr) return "no ring";
    return record->label + " at " + std::to_string(record->min.y) + ".." + std::to_string(record->max.y) +
           (seen(*record) ? "" : " (hidden)");
}

struct EdgeSize {
    const char* name;
    ImVec2 display;
};

class EdgeTest : public KeyboardTest {
protected:
    explicit EdgeTest(ImVec2 display) : KeyboardTest(display) {}

    // The demo feed: its announcement above the list, the piano's card, then
    // the maker's other apps as cells that hold no control.
    void demo_feed(bool installed) {
        if (installed)
            installed_piano();
        else
            installable_piano();
        show_welcome_banner();
        app->settings.view = ViewMode::Grid;
        settle();
        for (int i = 0; i < 30; ++i) frame();
    }

    static ImGuiWindow* list() { return child_area("##app-list"); }

    // The wheel turned over the list until it is at its end, and a few frames more.
    void wheel_list_to_end() {
        ImGuiWindow* area = list();
        ASSERT_NE(area, nullptr);
        for (int i = 0; i < 200 && area->Scroll.y < area->ScrollMax.y; ++i)
            frame(area->InnerClipRect.GetCenter(), false, -1);
        for (int i = 0; i < 3; ++i) frame();
        ASSERT_GE(area->Scroll.y, area->ScrollMax.y) << "the list never reached its end";
    }

    // The control with the ring, when the ring shows on it.
    static const ui::AccessRecord* ring_shown() {
        const ui::AccessRecord* now = focused_record();
        return now != nullptr && seen(*now) ? now : nullptr;
    }
};

// Down after the wheel or End took the list to its end, away from the ring,
// never moves the ring above the list's view, where it starts from: not onto
// the announcement's Dismiss, nor does Enter then dismiss it; the Up that
// follows never moves the ring below where it starts.
struct ListEndWay {
    const char* name;
    ImVec2 display;
    bool by_end;  // End from the list's last control, else the wheel from Install
};

class DownAfterWheelTest : public EdgeTest, public ::testing::WithParamInterface<ListEndWay> {
protected:
    DownAfterWheelTest() : EdgeTest(GetParam().display) {}
};

TEST_P(DownAfterWheelTest, DownAfterTheListIsWheeledToItsEndNeverGoesUp) {
    demo_feed(/*installed=*/false);
    if (GetParam().by_end) {
        ASSERT_TRUE(reach("Learn more"));
        press(kEnd);
        for (int i = 0; i < 3; ++i) frame();
        ASSERT_GE(list()->Scroll.y, list()->ScrollMax.y - 0.5f);
    } else {
        ASSERT_TRUE(reach("Install"));
        wheel_list_to_end();
    }
    ASSERT_EQ(ring_shown(), nullptr) << "Install still shows at the list's end";
    const float top = list()->InnerClipRect.Min.y;
    const std::size_t notices = app->notices.size();

    press(kDown);
    for (int i = 0; i < 3; ++i) frame();
    const ui::AccessRecord* now = ring_shown();
    if (now != nullptr) {
        EXPECT_GE(now->min.y, top - 0.5f) << "Down went above the list's view, to " << placed(now);
    }
    press(kEnter);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(app->notices.size(), notices) << "Enter after Down dismissed the announcement";
    EXPECT_FALSE(app->dialog.has_value()) << "Enter after Down acted on a control out of view";

    now = ring_shown();
    const float start = now != nullptr ? now->max.y : list()->InnerClipRect.Max.y;
    const std::string from = placed(now);
    press(kUp);
    for (int i = 0; i < 3; ++i) frame();
    now = ring_shown();
    if (now != nullptr) {
        EXPECT_LE(now->max.y, start + 0.5f) << "Up from " << from << " went down, to " << placed(now);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DownAfterWheelTest,
                         ::testing::Values(ListEndWay{"Default", points(1120, 760, 1), false},
                                           ListEndWay{"Small", points(900, 560, 1), false},
                                           ListEndWay{"DefaultZoom146", points(1120, 760, 1.46f), false},
                                           ListEndWay{"SmallZoom146", points(900, 560, 1.46f), false},
                                           ListEndWay{"EndSmallZoom146", points(900, 560, 1.46f), true},
                                           ListEndWay{"EndAt260", points(720, 630, 2.6f), true}),
                         [](const ::testing::TestParamInfo<ListEndWay>& info) { return std::string(info.param.name); });

// Right from Open, which the wheel left as a strip at the list's lower edge or
// hid below it, goes to the control beside it in its row, never to another
// row while its own has one that way.
struct RightCase {
    const char* name;
    float shown;  // how much of Open the list shows; below 0, how far below the view it lies
};

class RightFromStripTest : public EdgeTest, public ::testing::WithParamInterface<RightCase> {
protected:
    RightFromStripTest() : EdgeTest(points(900, 560, 1.46f)) {}
};

TEST_P(RightFromStripTest, RightGoesToTheControlBesideItInItsRow) {
    demo_feed(/*installed=*/true);
    ASSERT_TRUE(reach("Open"));
    ImGuiWindow* area = list();
    ASSERT_NE(area, nullptr);
    const ui::AccessRecord* open = focused_record();
    ASSERT_NE(open, nullptr);
    ImGui::SetScrollY(area, area->Scroll.y + (open->min.y + GetParam().shown - area->InnerClipRect.Max.y));
    for (int i = 0; i < 3; ++i) frame();
    open = find("Open");
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(GImGui->NavId, open->id) << "the keyboard left Open";

    press(kRight);
    for (int i = 0; i < 3; ++i) frame();
    const ui::AccessRecord* now = focused_record();
    ASSERT_NE(now, nullptr) << "no ring";
    EXPECT_EQ(now->label, "\u2026");
    open = find("Open");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(now->min.y < open->max.y && now->max.y > open->min.y && now->min.x >= open->max.x)
        << "Right from Open went to " << placed(now) << ", out of Open's row at " << open->min.y << ".."
        << open->max.y;
}

INSTANTIATE_TEST_SUITE_P(Views, RightFromStripTest,
                         ::testing::Values(RightCase{"OpenAsAStrip", 6}, RightCase{"OpenHidden", -10}),
                         [](const ::testing::TestParamInfo<RightCase>& info) { return std::string(info.param.name); });

// The keyboard alone shows the end of a list that ends in cells without a
// control, End as held PageDown: the list scrolls to its end, the ring stays
// on the list's last control, and the next Up starts from what shows.
struct EndCase {
    const char* name;
    ImVec2 display;
    bool held_page_down;
};

class ListEndTest : public EdgeTest, public ::testing::WithParamInterface<EndCase> {
protected:
    ListEndTest() : EdgeTest(GetParam().display) {}
};

TEST_P(ListEndTest, TheKeysScrollAListEndingWithoutControlsToItsEnd) {
    demo_feed(/*installed=*/false);
    ASSERT_TRUE(reach("Install"));
    if (GetParam().held_page_down) {
        for (int i = 0; i < 30; ++i) press(kPageDown);
    } else {
        press(kEnd);
    }
    for (int i = 0; i < 3; ++i) frame();
    ImGuiWindow* area = list();
    ASSERT_NE(area, nullptr);
    ASSERT_GT(area->ScrollMax.y, 0);
    EXPECT_GE(area->Scroll.y, area->ScrollMax.y - 0.5f) << "the list stays at " << area->Scroll.y << " of "
                                                         << area->ScrollMax.y;
    const ui::AccessRecord* last = find("Learn more");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(GImGui->NavId, last->id) << "the keyboard left the list's last control";
    EXPECT_EQ(ring_shown(), nullptr) << placed(focused_record()) << " shows at the list's end";

    press(kUp);
    for (int i = 0; i < 3; ++i) frame();
    const ui::AccessRecord* now = ring_shown();
    ASSERT_NE(now, nullptr) << "Up from the list's end left no ring in view";
    EXPECT_LE(now->max.y, area->InnerClipRect.Max.y + 0.5f) << placed(now);
}

INSTANTIATE_TEST_SUITE_P(Keys, ListEndTest,
                         ::testing::Values(EndCase{"EndSmall", points(900, 560, 1), false},
                                           EndCase{"EndSmallZoom146", points(900, 560, 1.46f), false},
                                           EndCase{"HeldPageDownSmall", points(900, 560, 1), true},
                                           EndCase{"HeldPageDownDefaultZoom146", points(1120, 760, 1.46f), true}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The page keys and Home and End reach both ends of every scrolled region:
// from the list's last control, the list wheeled to its end and the main area
// around it with it, PageUp moves the ring up without ever scrolling the main
// area down, and a single Home then shows the main area's top, the
// announcement whole; End takes both to their ends.
class MainAreaPageUpTest : public EdgeTest {
protected:
    MainAreaPageUpTest() : EdgeTest(points(900, 560, 1.46f)) {}
};

TEST_F(MainAreaPageUpTest, PageUpNeverScrollsTheMainAreaDownAndHomeShowsItsTop) {
    demo_feed(/*installed=*/false);
    ASSERT_TRUE(reach("Learn more"));
    wheel_list_to_end();
    ImGuiWindow* central = ImGui::FindWindowByName("##central");
    ASSERT_NE(central, nullptr);
    ASSERT_GT(central->Scroll.y, 0) << "the main area doesn't scroll at this size";
    for (int i = 0; i < 2; ++i) {
        const float was = central->Scroll.y;
        press(kPageUp);
        for (int j = 0; j < 3; ++j) frame();
        EXPECT_LE(central->Scroll.y, was) << "PageUp #" << i + 1 << " scrolled the main area down, the ring on "
                                          << placed(focused_record());
    }
    press(kHome);
    for (int j = 0; j < 3; ++j) frame();
    EXPECT_EQ(central->Scroll.y, 0) << "Home left the main area scrolled";
    EXPECT_EQ(list()->Scroll.y, 0) << "Home left the list scrolled";
    const ui::AccessRecord* title = find("Welcome to the demo mirror");
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->visible_max.y - title->visible_min.y, title->max.y - title->min.y)
        << "the announcement's title is cut";

    press(kEnd);
    for (int j = 0; j < 3; ++j) frame();
    EXPECT_GE(central->Scroll.y, central->ScrollMax.y - 0.5f) << "End left the main area short of its end";
    EXPECT_GE(list()->Scroll.y, list()->ScrollMax.y - 0.5f) << "End left the list short of its end";
}

// A settings sheet whose body shows less than a control's height: Space on a
// control with the ring acts within two presses, and every Tab leaves a ring
// on a control that shows.
struct ShortViewCase {
    const char* name;
    ImVec2 display;
    const char* control;
};

class ShortSettingsTest : public EdgeTest, public ::testing::WithParamInterface<ShortViewCase> {
protected:
    ShortSettingsTest() : EdgeTest(GetParam().display) {}
};

TEST_P(ShortSettingsTest, SpaceActsOnAControlTallerThanWhatItsViewShows) {
    app->dialog = ui::dialogs::Settings{};
    settle();
    for (int i = 0; i < 30; ++i) frame();
    std::string path;
    for (int i = 0; i < 40 && focused() != GetParam().control; ++i) {
        press(kTab);
        path += " > " + focused();
    }
    ASSERT_EQ(focused(), GetParam().control) << path;
    const Settings before = app->settings;
    for (int i = 0; i < 2 && app->settings == before && !menu_open(); ++i) {
        press(kSpace);
        for (int j = 0; j < 3; ++j) frame();
    }
    EXPECT_TRUE(app->settings != before || menu_open()) << "two presses of Space on " << placed(focused_record())
                                                         << " did nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Zoomed, ShortSettingsTest,
    ::testing::Values(ShortViewCase{"LightAt225", points(720, 630, 2.25f), "Light"},
                      ShortViewCase{"PreReleasesAt225", points(720, 630, 2.25f),
                                    "Include pre-releases (betas and release candidates)"},
                      ShortViewCase{"LanguageAt225", points(720, 630, 2.25f), "Language"},
                      ShortViewCase{"LightAt250", points(900, 625, 2.5f), "Light"}),
    [](const ::testing::TestParamInfo<ShortViewCase>& info) { return std::string(info.param.name); });

class ShortSettingsTabTest : public EdgeTest, public ::testing::WithParamInterface<EdgeSize> {
protected:
    ShortSettingsTabTest() : EdgeTest(GetParam().display) {}
};

TEST_P(ShortSettingsTabTest, EveryTabLeavesARingOnAControlThatShows) {
    app->dialog = ui::dialogs::Settings{};
    settle();
    for (int i = 0; i < 30; ++i) frame();
    for (int i = 0; i < 24; ++i) {
        press(kTab);
        for (int j = 0; j < 2; ++j) frame();
        EXPECT_NE(ring_shown(), nullptr) << "Tab #" << i + 1 << " left the ring on " << placed(focused_record());
    }
}

INSTANTIATE_TEST_SUITE_P(Zoomed, ShortSettingsTabTest,
                         ::testing::Values(EdgeSize{"At225", points(720, 630, 2.25f)},
                                           EdgeSize{"At250", points(900, 625, 2.5f)}),
                         [](const ::testing::TestParamInfo<EdgeSize>& info) { return std::string(info.param.name); });

// A toast never lies outside the window, nor covers the control with the ring,
// wherever that is, at any zoom: the window zoomed far in is narrower than a
// toast is wide elsewhere.
class ToastInsideTest : public EdgeTest, public ::testing::WithParamInterface<EdgeSize> {
protected:
    ToastInsideTest() : EdgeTest(GetParam().display) {}

    // Whether every toast lies inside the window, and inside the layer's
    // clipping, which would otherwise cut its border.
    static ::testing::AssertionResult drawn_inside(const ImGuiWindow& layer) {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        const ImRect clip = layer.InnerClipRect;
        for (const ui::AccessRecord& toast : ui::access_records()) {
            if (toast.area_window != layer.ID) continue;
            if (toast.min.x < 0 || toast.min.y < 0 || toast.max.x > display.x || toast.max.y > display.y)
                return ::testing::AssertionFailure() << "a toast at " << toast.min.x << "," << toast.min.y << ".."
                                                     << toast.max.x << "," << toast.max.y << " outside the window of "
                                                     << display.x << " x " << display.y;
            if (!clip.Contains(ImRect(toast.min, toast.max)))
                return ::testing::AssertionFailure() << "a toast at " << toast.min.x << "," << toast.min.y << ".."
                                                     << toast.max.x << "," << toast.max.y << " cut by its layer's "
                                                     << clip.Min.x << "," << clip.Min.y << ".." << clip.Max.x << ","
                                                     << clip.Max.y;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_P(ToastInsideTest, EveryToastLiesInsideTheWindow) {
    const ImVec2 zoomed = GetParam().display;
    resize(points(1120, 760, 1));
    demo_feed(/*installed=*/true);
    int shown = 0;
    for (int i = 0; i < 60; ++i) {
        if (app->toasts.empty())
            ui::push_toast(*app, ImGui::GetTime(), "Couldn't open Marovela Piano: the system can't start it", true);
        if (i % 2 == 0) resize(i % 4 == 0 ? zoomed : points(1120, 760, 1));
        press(kTab);
        // The frame the toasts ask for at once, once what moved is drawn.
        frame();
        const ImGuiWindow* layer = ImGui::FindWindowByName("##toasts");
        ASSERT_NE(layer, nullptr);
        if (!layer->WasActive) continue;
        ++shown;
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        EXPECT_TRUE(layer->Pos.x >= 0 && layer->Pos.y >= 0 && layer->Pos.x + layer->Size.x <= display.x &&
                    layer->Pos.y + layer->Size.y <= display.y)
            << "the toasts at " << layer->Pos.x << "," << layer->Pos.y << " size " << layer->Size.x << " x "
            << layer->Size.y << " in " << display.x << " x " << display.y << ", the ring on "
            << placed(focused_record());
        EXPECT_TRUE(drawn_inside(*layer)) << "with the ring on " << placed(focused_record());
        const ui::AccessRecord* held = focused_record();
        if (held != nullptr && seen(*held) && held->area_window != layer->ID) {
            const ImRect stack(layer->Pos, ImVec2(layer->Pos.x + layer->Size.x, layer->Pos.y + layer->Size.y));
            EXPECT_FALSE(stack.Overlaps(ImRect(held->visible_min, held->visible_max)))
                << held->label << " lies under the toasts";
        }
    }
    EXPECT_GT(shown, 30) << "the toasts hardly showed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ToastInsideTest,
                         ::testing::Values(EdgeSize{"DefaultZoom146", points(1120, 760, 1.463f)},
                                           EdgeSize{"SmallZoom146", points(900, 560, 1.46f)},
                                           EdgeSize{"SmallZoom250", points(900, 560, 2.5f)},
                                           EdgeSize{"DefaultZoom500", points(1120, 760, 5)}),
                         [](const ::testing::TestParamInfo<EdgeSize>& info) { return std::string(info.param.name); });

// The banners above the list take all the main area shows of a small window
// zoomed in, so that none of the list shows and its controls are not drawn:
// Tab from the search field and Shift+Tab from the status bar still go into
// the list, which scrolls into view, instead of passing it by.
class TabIntoHiddenListTest : public EdgeTest, public ::testing::WithParamInterface<EdgeSize> {
protected:
    TabIntoHiddenListTest() : EdgeTest(GetParam().display) {}

    // Whether none of the list shows in the main area's view.
    static bool list_hidden() {
        const ImGuiWindow* area = list();
        const ImGuiWindow* central = main_area();
        if (area == nullptr) return true;
        const ImRect view = central != nullptr ? central->InnerClipRect : area->InnerClipRect;
        return !area->Rect().Overlaps(view);
    }

    // The ring shows on a control of the list.
    static ::testing::AssertionResult ring_in_list() {
        const ui::AccessRecord* now = ring_shown();
        const ImGuiWindow* area = list();
        if (now == nullptr || area == nullptr) return ::testing::AssertionFailure() << "no ring shows";
        const ImRect view = area->InnerClipRect;
        if (now->visible_min.y < view.Min.y - 1 || now->visible_max.y > view.Max.y + 1)
            return ::testing::AssertionFailure() << placed(now) << " outside the list's view " << view.Min.y << ".."
                                                 << view.Max.y;
        return ::testing::AssertionSuccess();
    }

    static ImGuiWindow* main_area() { return ImGui::FindWindowByName("##central"); }

    void hide_the_list() {
        ImGuiWindow* central = main_area();
        ASSERT_NE(central, nullptr);
        const ImVec2 over_banners(central->InnerClipRect.GetCenter().x, central->InnerClipRect.Min.y + 20);
        for (int i = 0; i < 60 && central->Scroll.y > 0; ++i) frame(over_banners, false, 1);
        for (int i = 0; i < 3; ++i) frame();
        ASSERT_TRUE(list_hidden()) << "the list shows at this size";
    }

    void shift_tab() {
        ImGui::GetIO().KeyShift = true;
        press(kTab);
        ImGui::GetIO().KeyShift = false;
    }
};

TEST_P(TabIntoHiddenListTest, TabAndShiftTabGoIntoTheListNoneOfWhichShows) {
    demo_feed(false);
    show_two_banners();
    for (int i = 0; i < 30; ++i) frame();
    for (int i = 0; i < 20 && focused() != "Search apps"; ++i) press(kTab);
    ASSERT_EQ(focused(), "Search apps");
    hide_the_list();
    press(kTab);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(ring_in_list()) << "after Tab from the search field";

    // On to the status bar, then back with the list hidden again.
    for (int i = 0; i < 30 && focused() != "Website"; ++i) press(kTab);
    ASSERT_EQ(focused(), "Website");
    hide_the_list();
    shift_tab();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(ring_in_list()) << "after Shift+Tab from the status bar";
}

INSTANTIATE_TEST_SUITE_P(Zoomed, TabIntoHiddenListTest,
                         ::testing::Values(EdgeSize{"SmallAt195", points(720, 500, 1.95f)},
                                           EdgeSize{"At259", points(900, 560, 2.59f)},
                                           EdgeSize{"At314", points(900, 560, 3.14f)}),
                         [](const ::testing::TestParamInfo<EdgeSize>& info) { return std::string(info.param.name); });

}  // namespace view_edge
}  // namespace marovela::testing
