// The page keys and the keyboard's view: after PageUp, PageDown, Home or End the
// ring is on a control the user sees whole, never on a strip at a view's edge;
// held page keys reach the first and the last control; Space or Enter on a
// strip scrolls it into view instead of acting; an arrow pressed in the frame a
// page key's landing is made moves from where the ring landed; and a window
// taking the keyboard asks for the frame that hands it over.
#include "keyboard_fixture.hpp"

#include "ui/kit/keyboard/requests.hpp"
#include "ui/kit/repaint.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace marovela::testing {
namespace {

enum class Place { Grid, Table, Settings, Details, Range };

// The keys the cases name; the fixture maps them to its key codes.
enum class Key { Space, Enter, Home, End, PageDown, Up, Down };

class KeyedTest : public KeyboardTest {
protected:
    using KeyboardTest::KeyboardTest;

    static int code(Key key) {
        switch (key) {
        case Key::Space: return kSpace;
        case Key::Enter: return kEnter;
        case Key::Home: return kHome;
        case Key::End: return kEnd;
        case Key::PageDown: return kPageDown;
        case Key::Up: return kUp;
        case Key::Down: return kDown;
        }
        return 0;
    }
};

struct PageCase {
    const char* name;
    Place place;
    ImVec2 display;
    const char* last = nullptr;  // End's control, where the case names it
};

// The default size and 900 x 560 at 150 %: the window's points are its pixels
// divided by the zoom.
const ImVec2 kSmall(900, 560);
const ImVec2 kSmallZoomed(900 / 1.5f, 560 / 1.5f);
const ImVec2 kDefaultZoomed(1120 / 1.5f, 760 / 1.5f);

class PageKeysTest : public KeyboardTest, public ::testing::WithParamInterface<PageCase> {
protected:
    PageKeysTest() : KeyboardTest(GetParam().display) {}

    void open() {
        switch (GetParam().place) {
        case Place::Grid:
        case Place::Table:
            every_app_installable();
            app->settings.view = GetParam().place == Place::Grid ? ViewMode::Grid : ViewMode::Table;
            break;
        case Place::Settings: app->dialog = ui::dialogs::Settings{}; break;
        case Place::Range:
            // The demo feed: the piano's card, then range cells that hold no
            // control, so that the list ends with a stretch without controls.
            installable_piano();
            app->settings.view = ViewMode::Grid;
            break;
        case Place::Details:
            installable_piano();
            add_apps({"trackloom"});
            settle();
            app->selected_app = "marovela-piano";
            for (int i = 0; i < 30; ++i) frame();
            // The sheet took the keyboard as it opened, with no ring; Up shows it.
            press(kUp);
            break;
        }
        for (int i = 0; i < 30; ++i) frame();
    }

    static bool shows_whole(const ui::AccessRecord& record) {
        return record.visible_max.x - record.visible_min.x >= record.max.x - record.min.x - 0.5f &&
               record.visible_max.y - record.visible_min.y >= record.max.y - record.min.y - 0.5f;
    }

    // Whether the control with the ring shows whole, or, taller than the view of
    // its window, by a line at least; no ring only where no control of the
    // keyboard's window shows whole (a page of the details' text). The failure
    // says where it lies.
    static ::testing::AssertionResult ring_in_view(std::string_view after) {
        const ui::AccessRecord* now = focused_record();
        if (now == nullptr) {
            const ImGuiWindow* window = GImGui->NavWindow;
            if (window == nullptr) return ::testing::AssertionFailure() << "no ring after " << after;
            for (const ui::AccessRecord& record : ui::access_records())
                if (record.focusable && record.enabled && !record.covered &&
                    record.area_window == window->RootWindow->ID && shows_whole(record))
                    return ::testing::AssertionFailure() << "no ring after " << after << ", with " << record.label
                                                         << " in view";
            return ::testing::AssertionSuccess();
        }
        const float width = now->max.x - now->min.x, height = now->max.y - now->min.y;
        const float shown_width = now->visible_max.x - now->visible_min.x;
        const float shown_height = now->visible_max.y - now->visible_min.y;
        const ImGuiWindow* window = GImGui->NavWindow;
        const bool taller = window != nullptr && height > window->InnerRect.GetHeight();
        if (shown_width >= width - 0.5f && (shown_height >= height - 0.5f || (taller && shown_height >= 16)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << now->label << " after " << after << " shows " << shown_width << " x "
                                             << shown_height << " of " << width << " x " << height;
    }

    // The list ends in cells without a control: the page keys show its end,
    // the keyboard resting on its last control out of view, as after the wheel;
    // elsewhere in it they leave the ring on a control in view.
    static bool ends_without_controls() { return GetParam().place == Place::Range; }

    // The label of the control with the keyboard, shown or not; "" for none.
    std::string keyboard_label() const {
        const std::string shown = focused();
        if (!shown.empty() || !ends_without_controls()) return shown;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.id == GImGui->NavId && record.focusable) return record.label;
        return "";
    }

    static ImGuiWindow* list_area() {
        for (ImGuiWindow* window : GImGui->Windows)
            if ((window->Flags & ImGuiWindowFlags_ChildWindow) && window->WasActive &&
                std::string_view(window->Name).find("##app-list") != std::string_view::npos)
                return window;
        return nullptr;
    }

    // Whether the ring is in view, or, in a list ending without controls, the
    // keyboard rests on a control with no control of the list in view.
    ::testing::AssertionResult ring_placed(std::string_view after) const {
        const ::testing::AssertionResult in_view = ring_in_view(after);
        if (in_view || !ends_without_controls()) return in_view;
        if (keyboard_label().empty()) return ::testing::AssertionFailure() << "the keyboard on nothing after " << after;
        const ImGuiWindow* list = list_area();
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.focusable && list != nullptr && shows_whole(record) &&
                ImRect(list->InnerClipRect).Contains(ImRect(record.visible_min, record.visible_max)))
                return ::testing::AssertionFailure() << in_view.message() << ", with " << record.label << " in view";
        return ::testing::AssertionSuccess();
    }

    // The key pressed until the keyboard and the views stay as they are; each
    // press leaves the ring on a control in view. Returns the label it ends on.
    std::string hold_down(int key, std::string_view name) {
        for (int i = 0; i < 60; ++i) {
            const std::string before = keyboard_label();
            const float scroll = total_scroll();
            press(key);
            EXPECT_TRUE(ring_placed(std::string(name) + " #" + std::to_string(i + 1)));
            if (keyboard_label() == before && total_scroll() == scroll) break;
        }
        return keyboard_label();
    }
};

// PageDown again and again ends on End's control, PageUp on Home's, each press
// on a control in view; a list that ends without controls is shown to its end.
TEST_P(PageKeysTest, EachPageKeyLeavesTheRingInViewAndHeldTheyReachTheEnds) {
    open();
    press(kEnd);
    ASSERT_TRUE(ring_placed("End"));
    const std::string last = keyboard_label();
    if (GetParam().last != nullptr) {
        EXPECT_EQ(last, GetParam().last) << "End's control";
    }
    if (ends_without_controls()) {
        const ImGuiWindow* list = list_area();
        ASSERT_NE(list, nullptr);
        EXPECT_GE(list->Scroll.y, list->ScrollMax.y - 0.5f) << "End left the list short of its end";
    }
    press(kHome);
    ASSERT_TRUE(ring_in_view("Home"));
    const std::string first = focused();
    if (ends_without_controls()) {
        ASSERT_NE(first, "") << "no ring after Home";
    }
    EXPECT_EQ(hold_down(kPageDown, "PageDown"), last);
    EXPECT_EQ(hold_down(kPageUp, "PageUp"), first);
    // From the list's first control, held PageDown and then Home.
    if (GetParam().last != nullptr) {
        ASSERT_TRUE(reach("Install"));
        EXPECT_EQ(hold_down(kPageDown, "PageDown from the list"), last);
        press(kHome);
        EXPECT_TRUE(ring_in_view("Home from the list's end"));
        EXPECT_EQ(focused(), first) << "Home from the list's end";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, PageKeysTest,
                         ::testing::Values(PageCase{"Grid900x560", Place::Grid, kSmall},
                                           PageCase{"Table900x560", Place::Table, kSmall},
                                           PageCase{"GridDefault", Place::Grid, kDefaultWindow},
                                           PageCase{"Grid900x560Zoom150", Place::Grid, kSmallZoomed},
                                           PageCase{"Table900x560Zoom150", Place::Table, kSmallZoomed},
                                           PageCase{"Settings900x560", Place::Settings, kSmall},
                                           PageCase{"SettingsDefault", Place::Settings, kDefaultWindow},
                                           PageCase{"SettingsZoom150", Place::Settings, kDefaultZoomed},
                                           PageCase{"Range900x560", Place::Range, kSmall, "Learn more"},
                                           PageCase{"Range900x560Zoom150", Place::Range, kSmallZoomed, "Learn more"},
                                           PageCase{"Details900x560", Place::Details, kSmall},
                                           PageCase{"Details900x560Zoom150", Place::Details, kSmallZoomed}),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

struct StripCase {
    const char* name;
    Place place;
    ImVec2 display;
    const char* control;
    Key key;
};

class StripTest : public KeyedTest, public ::testing::WithParamInterface<StripCase> {
protected:
    StripTest() : KeyedTest(GetParam().display) {}
};

// The control with the ring left as a strip of 4 points at its view's top by
// the wheel: Space or Enter scrolls it into view and does nothing else; the
// next press acts.
TEST_P(StripTest, SpaceOrEnterOnAStripScrollsItIntoViewWithoutActing) {
    const StripCase& c = GetParam();
    if (c.place == Place::Settings) {
        app->dialog = ui::dialogs::Settings{};
    } else {
        every_app_installable();
    }
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_TRUE(reach(c.control));
    ImGuiWindow* window = GImGui->NavWindow;
    ASSERT_NE(window, nullptr);
    const ui::AccessRecord* control = focused_record();
    ASSERT_NE(control, nullptr);
    const float top = window->InnerClipRect.Min.y;
    ImGui::SetScrollY(window, window->Scroll.y + (control->max.y - 4 - top));
    frame();
    frame();
    control = focused_record();
    ASSERT_NE(control, nullptr) << "the ring went with the scroll";
    ASSERT_EQ(control->label, c.control);
    ASSERT_LT(control->visible_max.y - control->visible_min.y, 6) << "no strip: the view could not scroll so far";
    ASSERT_GT(control->visible_max.y - control->visible_min.y, 0);

    const Settings settings = app->settings;
    press(code(c.key));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FALSE(app->dialog.has_value() && c.place != Place::Settings) << "the press acted on a strip";
    EXPECT_EQ(app->settings, settings) << "the press acted on a strip";
    control = focused_record();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->label, c.control);
    EXPECT_FLOAT_EQ(control->visible_max.y - control->visible_min.y, control->max.y - control->min.y)
        << "not scrolled into view";

    press(code(c.key));
    for (int i = 0; i < 3; ++i) frame();
    if (c.place == Place::Settings)
        EXPECT_NE(app->settings, settings) << "the press on the control in view did nothing";
    else
        EXPECT_TRUE(app->dialog.has_value()) << "the press on the control in view did nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Places, StripTest,
    ::testing::Values(StripCase{"GridInstallBySpace", Place::Grid, kSmall, "Install", Key::Space},
                      StripCase{"GridInstallByEnterZoom150", Place::Grid, kSmallZoomed, "Install", Key::Enter},
                      StripCase{"SettingsCheckBoxBySpace", Place::Settings, kDefaultZoomed, "Include pre-releases (betas and release candidates)",
                                Key::Space}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

struct LandingCase {
    const char* name;
    Place place;
    Key page_key;
    Key arrow;
};

class ArrowAfterLandingTest : public KeyedTest, public ::testing::WithParamInterface<LandingCase> {
protected:
    ArrowAfterLandingTest() : KeyedTest(kSmall) {}

    // From a control a few Downs into the view: in the settings from the top,
    // in the list from the first card's Install.
    void start() {
        press(kHome);
        if (GetParam().place != Place::Settings) {
            ASSERT_TRUE(reach("Install"));
        }
        for (int i = 0; i < 3; ++i) press(kDown);
    }
};

// The arrow goes down in the frame right after the page key's, the one the ring
// lands in: it moves from the landing, as it does a frame later.
TEST_P(ArrowAfterLandingTest, AnArrowInTheLandingsFrameMovesFromTheLanding) {
    const LandingCase& c = GetParam();
    if (c.place == Place::Settings) {
        app->dialog = ui::dialogs::Settings{};
    } else {
        every_app_installable();
        app->settings.view = c.place == Place::Grid ? ViewMode::Grid : ViewMode::Table;
    }
    for (int i = 0; i < 30; ++i) frame();

    start();
    const ImGuiID from = GImGui->NavId;
    press(code(c.page_key));
    for (int i = 0; i < 5; ++i) frame();
    const ImGuiID landing = GImGui->NavId;
    const std::string landing_label = focused();
    ASSERT_NE(landing, from) << "the page key left the ring where it was";
    press(code(c.arrow));
    for (int i = 0; i < 5; ++i) frame();
    const ImGuiID expected = GImGui->NavId;
    const std::string expected_label = focused();
    ASSERT_NE(expected, landing) << "the arrow found nothing from the landing";

    start();
    ASSERT_EQ(GImGui->NavId, from);
    hold({code(c.page_key)});
    hold({code(c.arrow)});
    hold({});
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(GImGui->NavId, expected) << "on " << focused() << ", not " << expected_label << " after the landing on "
                                       << landing_label;
}

INSTANTIATE_TEST_SUITE_P(
    Places, ArrowAfterLandingTest,
    ::testing::Values(LandingCase{"SettingsHomeDown", Place::Settings, Key::Home, Key::Down},
                      LandingCase{"SettingsEndUp", Place::Settings, Key::End, Key::Up},
                      LandingCase{"GridHomeDown", Place::Grid, Key::Home, Key::Down},
                      LandingCase{"GridPageDownDown", Place::Grid, Key::PageDown, Key::Down},
                      LandingCase{"GridEndUp", Place::Grid, Key::End, Key::Up}),
    [](const ::testing::TestParamInfo<LandingCase>& info) { return std::string(info.param.name); });

// A window that asks for the keyboard in a still frame asks for the next frame,
// which hands it over, so that the ring shows without waiting for a key.
TEST_F(KeyboardTest, AWindowTakingTheKeyboardAsksForTheFrameThatHandsItOver) {
    for (const bool take : {true, false}) {
        SCOPED_TRACE(take ? "take_keyboard_here" : "give_keyboard_back_to");
        for (int i = 0; i < 60 && repaint_after.has_value(); ++i) frame();
        ASSERT_FALSE(repaint_after.has_value()) << "the window never stood still";
        ImGui::NewFrame();
        ui::PassContext context;
        context.ui_time = ImGui::GetTime();
        ui::update_ui(*app, context, host);
        ImGui::Begin("keyboard-probe");
        if (take)
            ui::take_keyboard_here();
        else
            ui::give_keyboard_back_to(ImGui::GetCurrentWindow()->ID);
        ImGui::End();
        const std::optional<double> answer = ui::take_frame_repaint();
        ImGui::Render();
        EXPECT_EQ(answer, std::optional<double>(0.0));
    }
}

}  // namespace
}  // namespace marovela::testing
