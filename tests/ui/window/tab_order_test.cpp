// Tab and Shift+Tab through the whole window: every control the keyboard can
// take, area by area and round, each shown in view with its ring; a text field
// reached by Tab takes what is typed next; a dialog or sheet keeps Tab inside it;
// and a dialog or sheet opened by keyboard shows the ring where it starts.
#include "keyboard_fixture.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

namespace marovela::testing {
namespace {

class TabOrderTest : public KeyboardTest {
protected:
    explicit TabOrderTest(ImVec2 display = kDefaultWindow) : KeyboardTest(display) {}

    // A control as the tests follow it: its identity and, for messages, its label.
    struct Control {
        ImGuiID id = 0;
        std::string label;
        friend bool operator==(const Control& a, const Control& b) { return a.id == b.id; }
    };
    friend std::ostream& operator<<(std::ostream& out, const Control& c) { return out << c.label; }

    // The controls the last frame reported as reachable by keyboard in these
    // areas, area by area in the order given, each in the order drawn.
    static std::vector<Control> reachable(std::initializer_list<ui::AccessArea> areas) {
        std::vector<Control> controls;
        for (const ui::AccessArea area : areas)
            for (const ui::AccessRecord& record : ui::access_records())
                if (record.area == area && record.focusable && record.enabled) controls.push_back({record.id, record.label});
        return controls;
    }

    // Tab (Shift+Tab when `back`) pressed `count` times: the control with the
    // ring after each press, none where no ring shows.
    std::vector<Control> tabs(int count, bool back = false) {
        std::vector<Control> visited;
        ImGuiIO& io = ImGui::GetIO();
        for (int i = 0; i < count; ++i) {
            io.KeyShift = back;
            press(kTab);
            io.KeyShift = false;
            const ui::AccessRecord* ring = focused_record();
            visited.push_back(ring != nullptr ? Control{ring->id, ring->label} : Control{0, "(no ring)"});
            if (ring != nullptr) {
                EXPECT_TRUE(in_view(*ring)) << ring->label << " has the ring out of view";
            }
        }
        return visited;
    }

    // Whether the control lies whole inside what its area shows.
    static ::testing::AssertionResult in_view(const ui::AccessRecord& record) {
        const ImGuiWindow* window = GImGui->NavWindow;
        if (window == nullptr) return ::testing::AssertionFailure() << "no window has the keyboard";
        const ImRect control(record.min, record.max);
        if (window->InnerClipRect.Contains(control)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "view " << window->InnerClipRect.Min.y << ".."
                                             << window->InnerClipRect.Max.y << ", control " << control.Min.y
                                             << ".." << control.Max.y;
    }

    void several_apps() {
        installable_piano();
        add_apps({"trackloom", "chordsmith"});
    }

    // From a fresh start at 900 x 560, where no control has the ring: Tab
    // (Shift+Tab when `back`) visits every control of the top bar, then of the
    // main area, then of the status bar, each in view (the list is long enough
    // to scroll), and goes round from the last to the first.
    void expect_round(bool back) {
        resize(ImVec2(900, 560));
        several_apps();
        settle();
        ASSERT_EQ(focused_record(), nullptr);
        std::vector<Control> expected =
            reachable({ui::AccessArea::TopBar, ui::AccessArea::Main, ui::AccessArea::StatusBar});
        ASSERT_GT(expected.size(), 10u);
        if (back) std::reverse(expected.begin(), expected.end());
        expected.push_back(expected.front());
        EXPECT_EQ(tabs(static_cast<int>(expected.size()), back), expected);
    }
};

TEST_F(TabOrderTest, TabGoesRoundEveryControlOfTheWindowInItsAreasOrder) { expect_round(/*back=*/false); }

TEST_F(TabOrderTest, ShiftTabGoesRoundTheOtherWayFromTheLastControl) { expect_round(/*back=*/true); }

// In the settings, Tab into the e-mail field starts editing it: the caret is
// there and what is typed next goes into the field; Tab on leaves it with its
// text, and no other control of the window is reached while the settings show.
TEST_F(TabOrderTest, ATextFieldReachedByTabTakesTypedTextAtOnce) {
    app->dialog = ui::dialogs::Settings{};
    settle();
    const std::vector<Control> sheet = reachable({ui::AccessArea::Dialog});
    const auto field = std::find_if(sheet.begin(), sheet.end(), [](const Control& c) { return c.label == "E-mail"; });
    ASSERT_NE(field, sheet.end());
    const auto presses = static_cast<int>(field - sheet.begin()) + 1;
    const std::vector<Control> visited = tabs(presses);
    EXPECT_EQ(visited, std::vector<Control>(sheet.begin(), field + 1));
    EXPECT_EQ(GImGui->ActiveId, field->id) << "no caret in the field";
    for (const char c : std::string_view("me@ex")) {
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
        frame();
    }
    EXPECT_EQ(app->email_text, "me@ex");
    // Tab on, to the control after the field (the button that sends the code,
    // now that the field holds an address).
    const std::vector<Control> now = reachable({ui::AccessArea::Dialog});
    const auto after = std::find(now.begin(), now.end(), *field) + 1;
    ASSERT_LT(after, now.end());
    EXPECT_EQ(tabs(1), std::vector<Control>(after, after + 1));
    EXPECT_EQ(GImGui->ActiveId, 0u);
    EXPECT_EQ(app->email_text, "me@ex");
}

struct HiddenFieldCase {
    const char* name;
    ImVec2 display;
    const char* field;
    bool back;  // reached by Shift+Tab
};

class HiddenFieldTabTest : public TabOrderTest, public ::testing::WithParamInterface<HiddenFieldCase> {
protected:
    HiddenFieldTabTest() : TabOrderTest(GetParam().display) {}

    // What the field holds.
    std::string field_text() const {
        if (std::string_view(GetParam().field) == "E-mail") return app->email_text;
        return app->settings.install_locations.root.value_or("");
    }
};

// In the settings of a small or zoomed window, a text field lying wholly out of
// the sheet's view when Tab (Shift+Tab) reaches it scrolls into view with its
// caret, and the letters typed next go into it.
TEST_P(HiddenFieldTabTest, AFieldOutOfViewReachedByTabTakesTheLettersTypedNext) {
    const HiddenFieldCase& c = GetParam();
    app->dialog = ui::dialogs::Settings{};
    for (int i = 0; i < 30; ++i) frame();
    const std::vector<Control> sheet = reachable({ui::AccessArea::Dialog});
    const auto field = std::find_if(sheet.begin(), sheet.end(), [&](const Control& s) { return s.label == c.field; });
    ASSERT_NE(field, sheet.end());
    ASSERT_NE(c.back ? field + 1 : field, c.back ? sheet.end() : sheet.begin());
    // The control Tab (Shift+Tab) reaches the field from.
    const Control from = c.back ? *(field + 1) : *(field - 1);
    press(c.back ? kEnd : kHome);
    for (int i = 0; i < 60 && focused() != from.label; ++i) tabs(1, c.back);
    ASSERT_EQ(focused(), from.label);

    // The sheet's body scrolled to the end that hides the field.
    ImGuiWindow* body = nullptr;
    for (ImGuiWindow* window : GImGui->Windows)
        if (window->WasActive && std::string_view(window->Name).find("settings-body") != std::string_view::npos)
            body = window;
    ASSERT_NE(body, nullptr);
    const auto hidden = [&] {
        const ui::AccessRecord* record = find(c.field);
        const ImRect view = body->InnerClipRect;
        return record != nullptr && (record->max.y <= view.Min.y || record->min.y >= view.Max.y);
    };
    for (const float to : {0.0f, body->ScrollMax.y}) {
        if (hidden()) break;
        ImGui::SetScrollY(body, to);
        for (int i = 0; i < 3; ++i) frame();
    }
    ASSERT_TRUE(hidden()) << c.field << " shows at this size";

    ImGui::GetIO().KeyShift = c.back;
    press(kTab);
    ImGui::GetIO().KeyShift = false;
    ASSERT_EQ(focused(), c.field);
    EXPECT_TRUE(in_view(*focused_record()));
    EXPECT_EQ(GImGui->ActiveId, field->id) << "no caret in the field";
    for (const char letter : std::string_view("abc")) {
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(letter));
        frame();
    }
    EXPECT_EQ(field_text(), "abc");
}

INSTANTIATE_TEST_SUITE_P(
    SmallWindows, HiddenFieldTabTest,
    ::testing::Values(HiddenFieldCase{"Email900x560", ImVec2(900, 560), "E-mail", false},
                      HiddenFieldCase{"Email900x560Back", ImVec2(900, 560), "E-mail", true},
                      HiddenFieldCase{"FolderZoom150", ImVec2(1120 / 1.5f, 760 / 1.5f), "Install folder", false},
                      HiddenFieldCase{"FolderZoom150Back", ImVec2(1120 / 1.5f, 760 / 1.5f), "Install folder", true},
                      HiddenFieldCase{"EmailZoom150Back", ImVec2(1120 / 1.5f, 760 / 1.5f), "E-mail", true},
                      HiddenFieldCase{"Folder900x560", ImVec2(900, 560), "Install folder", false}),
    [](const ::testing::TestParamInfo<HiddenFieldCase>& info) { return std::string(info.param.name); });

// Up and Down in a one-line field that Tab put the caret in end the editing,
// keeping what was typed, and move the ring on as from any control (Down into
// the list; Up finds nothing above the search field and leaves the ring there):
// the field would otherwise hold the arrows while its caret shows.
TEST_F(TabOrderTest, UpOrDownInAFieldReachedByTabLeavesItWithItsText) {
    for (const int key : {kDown, kUp}) {
        SCOPED_TRACE(key == kDown ? "Down" : "Up");
        several_apps();
        app->search_text.clear();
        settle();
        ImGui::ClearActiveID();
        for (int i = 0; i < 12 && focused() != "Search apps"; ++i) tabs(1);
        ASSERT_EQ(focused(), "Search apps");
        const ImGuiID field = focused_record()->id;
        ASSERT_EQ(GImGui->ActiveId, field) << "no caret in the field";
        ImGui::GetIO().AddInputCharacter('o');
        frame();
        ASSERT_EQ(app->search_text, "o");
        press(key);
        frame();
        EXPECT_EQ(GImGui->ActiveId, 0u) << "the field kept the arrow";
        ASSERT_NE(focused_record(), nullptr) << "no ring after the arrow";
        if (key == kDown) {
            EXPECT_NE(focused_record()->id, field) << "the ring stayed on the field";
        }
        EXPECT_EQ(app->search_text, "o");
    }
}

// Tab stays inside an open dialog or sheet: from no control with the ring it
// goes through the dialog's (sheet's) controls and round, never to the window
// behind.
TEST_F(TabOrderTest, TabGoesRoundOnlyTheOpenDialogOrSheet) {
    installed_piano();
    struct Case {
        const char* name;
        std::function<void(ui::UiApp&)> open;
        ui::AccessArea area;
    };
    const Case cases[] = {
        {"uninstall dialog", [](ui::UiApp& a) { a.dialog = ui::dialogs::Uninstall{"marovela-piano"}; },
         ui::AccessArea::Dialog},
        {"details sheet", [](ui::UiApp& a) { a.selected_app = "marovela-piano"; }, ui::AccessArea::Sheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open(*app);
        for (int i = 0; i < 30; ++i) frame();  // past the opening motion
        std::vector<Control> expected = reachable({c.area});
        ASSERT_GE(expected.size(), 2u);
        // Where the sheet shows the ring already, Tab goes on from it.
        if (const ui::AccessRecord* ring = focused_record()) {
            const auto at = std::find(expected.begin(), expected.end(), Control{ring->id, ring->label});
            ASSERT_NE(at, expected.end()) << ring->label;
            std::rotate(expected.begin(), at + 1, expected.end());
        }
        expected.push_back(expected.front());
        EXPECT_EQ(tabs(static_cast<int>(expected.size())), expected);
        app->dialog.reset();
        app->selected_app.reset();
        for (int i = 0; i < 30; ++i) frame();
    }
}

// A dialog or sheet opened from the keyboard shows the ring at once on the
// control it starts on, so that the first arrow or Tab goes on from there: the
// settings on Done, the install dialog on Install, the details sheet on its
// Close, which its header reads last, after the arrows to the other apps.
TEST_F(TabOrderTest, ADialogOrSheetOpenedByKeyboardShowsTheRingWhereItStarts) {
    several_apps();
    struct Case {
        const char* opener;
        const char* starts_on;  // none: the first control of the sheet
        ui::AccessArea area;
    };
    const Case cases[] = {
        {"Settings", "Done", ui::AccessArea::Dialog},
        {"Install", "Install", ui::AccessArea::Dialog},
        {"Marovela Piano details", "Close (Esc)", ui::AccessArea::Sheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        settle();
        std::string path;
        for (int i = 0; i < 60 && focused() != c.opener; ++i) path += " > " + tabs(1).front().label;
        ASSERT_EQ(focused(), c.opener) << path;
        press(kEnter);
        for (int i = 0; i < 30; ++i) frame();
        const std::vector<Control> opened = reachable({c.area});
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(focused(), c.starts_on != nullptr ? c.starts_on : opened.front().label);
        app->dialog.reset();
        app->selected_app.reset();
        for (int i = 0; i < 30; ++i) frame();
    }
}

}  // namespace
}  // namespace marovela::testing
