// A control that the accessibility records mark as covered (below the details
// sheet's scrim, behind a dialog, under a menu) is no keyboard stop: with the
// keyboard left in the window's main area behind the open sheet, Tab and the
// arrows take it into the sheet, never onto the list below the scrim. What
// closes or fades covers nothing: a key pressed as a sheet, dialog or menu
// closes acts from the control it was opened from. Ctrl+Tab stays inside an
// open sheet or dialog, a toast makes way for the control with the ring, and
// the wheel over a scrolled area at its end scrolls the area around it.
#include "keyboard_fixture.hpp"

#include "ui/app/toasts.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace marovela::testing {
namespace {

TEST_F(KeyboardTest, TabAndTheArrowsSkipTheControlsBelowTheSheetsScrim) {
    installable_piano();
    add_apps({"trackloom"});
    app->selected_app = "marovela-piano";
    for (int i = 0; i < 30; ++i) frame();  // opened, and past its opening motion
    const struct {
        const char* name;
        int key;
        bool shift;
    } cases[] = {{"Tab", kTab, false}, {"Shift+Tab", kTab, true}, {"Down", kDown, false}, {"Up", kUp, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The keyboard left on the list behind the sheet (a part switch, a window
        // that took it): its controls lie covered.
        const ui::AccessRecord* below = nullptr;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.area == ui::AccessArea::Main && record.focusable && record.covered) below = &record;
        ASSERT_NE(below, nullptr) << "no control of the list lies below the scrim";
        ImGui::FocusWindow(ImGui::FindWindowByID(below->area_window));
        frame();
        ImGui::GetIO().KeyShift = c.shift;
        press(c.key);
        ImGui::GetIO().KeyShift = false;
        frame();
        const ui::AccessRecord* held = focused_record();
        ASSERT_NE(held, nullptr) << "no ring";
        EXPECT_FALSE(held->covered) << held->label << " lies below the scrim";
        EXPECT_EQ(held->area, ui::AccessArea::Sheet) << held->label;
    }
}

}  // namespace
}  // namespace marovela::testing

namespace marovela::testing {
namespace {

// Whether the frame's open window is gone: no sheet, dialog or menu.
bool nothing_open(const ui::UiApp& app) { return !app.selected_app && !app.dialog && GImGui->OpenPopupStack.Size == 0; }

// What a key did: where the ring went and what it opened.
struct KeyOutcome {
    std::string focused;
    bool sheet = false;
    bool dialog = false;
    bool menu = false;
    bool operator==(const KeyOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const KeyOutcome& o) {
    return out << "ring on \"" << o.focused << "\"" << (o.sheet ? ", sheet open" : "") << (o.dialog ? ", dialog open" : "")
               << (o.menu ? ", menu open" : "");
}

// A key pressed while what Enter opened from a control fades or closes acts as
// it does on that control with nothing open: the keyboard is back there as the
// close begins. Keys pressed with Escape, in the frame after it and a few frames
// into the sheet's fade. Shift+Tab is pressed with Escape held with Shift, which
// closes the sheet and a menu but not a dialog.
enum class CoverKey { Up, Down, Enter, Tab, ShiftTab };

struct ClosingCase {
    const char* name;
    const char* from;  // the control Enter opens it from
    CoverKey key;
    int frames_after_escape;  // -1: in Escape's own frame
};

void PrintTo(const ClosingCase& c, std::ostream* out) { *out << c.name; }

class ClosingKeyTest : public KeyboardTest, public ::testing::WithParamInterface<ClosingCase> {
protected:
    ClosingKeyTest() {
        installable_piano();
        add_apps({"trackloom"});
        settle();
    }

    static int code(CoverKey key) {
        switch (key) {
        case CoverKey::Up: return kUp;
        case CoverKey::Down: return kDown;
        case CoverKey::Enter: return kEnter;
        case CoverKey::Tab:
        case CoverKey::ShiftTab: return kTab;
        }
        return kUp;
    }

    KeyOutcome outcome() {
        for (int i = 0; i < 30; ++i) frame();
        return {focused(), app->selected_app.has_value(), app->dialog.has_value(), menu_open()};
    }

    void close_everything() {
        app->selected_app.reset();
        app->dialog.reset();
        if (GImGui->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, true);
        for (int i = 0; i < 30; ++i) frame();
    }
};

TEST_P(ClosingKeyTest, AKeyPressedAsItClosesActsFromTheControlItOpenedFrom) {
    const ClosingCase c = GetParam();
    const int key = code(c.key);
    const bool shift = c.key == CoverKey::ShiftTab;
    // The key on the control, with nothing open.
    ASSERT_TRUE(reach(c.from));
    ImGui::GetIO().KeyShift = shift;
    press(key);
    ImGui::GetIO().KeyShift = false;
    const KeyOutcome expected = outcome();
    close_everything();
    ASSERT_TRUE(reach(c.from));
    press(kEnter);
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_FALSE(nothing_open(*app)) << "Enter opened nothing";
    ImGui::GetIO().KeyShift = shift;
    if (c.frames_after_escape < 0) {
        hold({kEscape, key});
    } else {
        hold({kEscape});
        for (int i = 0; i < c.frames_after_escape; ++i) hold({});
        hold({key});
    }
    hold({});
    ImGui::GetIO().KeyShift = false;
    EXPECT_EQ(outcome(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ClosingKeyTest,
    ::testing::Values(ClosingCase{"SheetUpAtOnce", "Marovela Piano details", CoverKey::Up, 0},
                      ClosingCase{"SheetDownAtOnce", "Marovela Piano details", CoverKey::Down, 0},
                      ClosingCase{"SheetEnterAtOnce", "Marovela Piano details", CoverKey::Enter, 0},
                      ClosingCase{"SheetTabAtOnce", "Marovela Piano details", CoverKey::Tab, 0},
                      ClosingCase{"SheetShiftTabAtOnce", "Marovela Piano details", CoverKey::ShiftTab, 0},
                      ClosingCase{"SheetUpWithEscape", "Marovela Piano details", CoverKey::Up, -1},
                      ClosingCase{"SheetTabWithEscape", "Marovela Piano details", CoverKey::Tab, -1},
                      ClosingCase{"SheetShiftTabWithEscape", "Marovela Piano details", CoverKey::ShiftTab, -1},
                      ClosingCase{"SheetUpDuringTheFade", "Marovela Piano details", CoverKey::Up, 3},
                      ClosingCase{"SheetEnterDuringTheFade", "Marovela Piano details", CoverKey::Enter, 3},
                      ClosingCase{"DialogUpAtOnce", "Install", CoverKey::Up, 0},
                      ClosingCase{"DialogEnterAtOnce", "Install", CoverKey::Enter, 0},
                      ClosingCase{"DialogTabAtOnce", "Install", CoverKey::Tab, 0},
                      ClosingCase{"DialogTabWithEscape", "Install", CoverKey::Tab, -1},
                      ClosingCase{"MenuDownAtOnce", "\u2026", CoverKey::Down, 0},
                      ClosingCase{"MenuEnterAtOnce", "\u2026", CoverKey::Enter, 0},
                      ClosingCase{"MenuTabWithEscape", "\u2026", CoverKey::Tab, -1},
                      ClosingCase{"MenuShiftTabWithEscape", "\u2026", CoverKey::ShiftTab, -1}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

// The sheet opened by a click and closed by Escape: the next arrow starts from
// the card that was clicked, in the list, never from the banner above it.
TEST_F(KeyboardTest, AnArrowAsTheClickedSheetClosesStartsFromTheCard) {
    resize(ImVec2(900, 560));
    installable_piano();
    add_apps({"trackloom"});
    show_welcome_banner();
    settle();
    for (const int frames_after_escape : {-1, 0, 3}) {
        SCOPED_TRACE(frames_after_escape);
        const ui::AccessRecord* card = find("Marovela Piano details");
        ASSERT_NE(card, nullptr);
        click_at(ImVec2(card->min.x + 8, card->min.y + 8));
        for (int i = 0; i < 30; ++i) frame();
        ASSERT_EQ(app->selected_app, "marovela-piano");
        if (frames_after_escape < 0) {
            hold({kEscape, kDown});
        } else {
            hold({kEscape});
            for (int i = 0; i < frames_after_escape; ++i) hold({});
            hold({kDown});
        }
        hold({});
        for (int i = 0; i < 30; ++i) frame();
        const ui::AccessRecord* held = focused_record();
        ASSERT_NE(held, nullptr) << "no ring";
        const ImGuiWindow* list = nullptr;
        for (const ImGuiWindow* window : GImGui->Windows)
            if (window->WasActive && std::string_view(window->Name).find("##app-list") != std::string_view::npos)
                list = window;
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->InnerClipRect.Contains(ImRect(held->min, held->max))) << held->label << " lies outside the list";
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab with the details sheet or a dialog open keep the
// keyboard inside it: the window's parts lie below its backdrop.
TEST_F(KeyboardTest, CtrlTabStaysInsideTheOpenSheetOrDialog) {
    installable_piano();
    add_apps({"trackloom"});
    settle();
    const struct {
        const char* name;
        const char* opener;
        ui::AccessArea area;
        bool shift;
    } cases[] = {{"sheet, Ctrl+Tab", "Marovela Piano details", ui::AccessArea::Sheet, false},
                 {"sheet, Ctrl+Shift+Tab", "Marovela Piano details", ui::AccessArea::Sheet, true},
                 {"dialog, Ctrl+Tab", "Install", ui::AccessArea::Dialog, false},
                 {"dialog, Ctrl+Shift+Tab", "Install", ui::AccessArea::Dialog, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->selected_app.reset();
        app->dialog.reset();
        for (int i = 0; i < 30; ++i) frame();
        ASSERT_TRUE(reach(c.opener));
        press(kEnter);
        for (int i = 0; i < 30; ++i) frame();
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = true;
        io.KeyShift = c.shift;
        hold({kTab});
        hold({});
        io.KeyCtrl = io.KeyShift = false;
        for (int i = 0; i < 5; ++i) frame();
        const ui::AccessRecord* held = focused_record();
        ASSERT_NE(held, nullptr) << "no ring";
        EXPECT_EQ(held->area, c.area) << held->label;
        EXPECT_FALSE(held->covered) << held->label << " lies covered";
    }
}

// 900 x 560 at 150 %: a toast at the window's lower right lies where the
// card's buttons are.
class ZoomedSmallWindowTest : public KeyboardTest {
protected:
    ZoomedSmallWindowTest() : KeyboardTest(ImVec2(900 / 1.5f, 560 / 1.5f)) {
        installed_piano();
        add_apps({"trackloom"});
        settle();
    }

    // The toasts' rectangle as last drawn, empty when none shows.
    static ImRect toasts() {
        const ImGuiWindow* layer = ImGui::FindWindowByName("##toasts");
        if (layer == nullptr || !layer->WasActive) return ImRect();
        return ImRect(layer->Pos, ImVec2(layer->Pos.x + layer->Size.x, layer->Pos.y + layer->Size.y));
    }

    ::testing::AssertionResult clear_of_toasts() {
        const ui::AccessRecord* held = focused_record();
        if (held == nullptr) return ::testing::AssertionFailure() << "no ring";
        const ImRect stack = toasts();
        if (stack.GetWidth() <= 0) return ::testing::AssertionFailure() << "no toast shows";
        if (stack.Overlaps(ImRect(held->visible_min, held->visible_max)))
            return ::testing::AssertionFailure() << held->label << " lies under the toasts";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ZoomedSmallWindowTest, TheControlWithTheRingIsNeverUnderAToast) {
    ASSERT_TRUE(reach("\u2026"));
    ui::push_toast(*app, ImGui::GetTime(), "Couldn't open Marovela Piano: the system can't start it", true);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(clear_of_toasts());
    for (const int key : {kLeft, kRight, kRight}) {
        press(key);
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_TRUE(clear_of_toasts()) << "after " << (key == kLeft ? "Left" : "Right");
    }
}

// Two banners make the main area scroll: the wheel turned up over the list at
// its top scrolls the main area back to the banners.
TEST_F(ZoomedSmallWindowTest, TheWheelOverTheListAtItsTopScrollsTheMainArea) {
    show_two_banners();
    ImGuiWindow* central = ImGui::FindWindowByName("##central");
    ASSERT_NE(central, nullptr);
    ASSERT_GT(central->ScrollMax.y, 0) << "the main area doesn't scroll";
    wheel_main_area_to_end(*central);
    ASSERT_GT(central->Scroll.y, 0);
    const ImGuiWindow* list = nullptr;
    for (const ImGuiWindow* window : GImGui->Windows)
        if (window->WasActive && std::string_view(window->Name).find("##app-list") != std::string_view::npos)
            list = window;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Scroll.y, 0);
    const float scrolled = central->Scroll.y;
    const ImVec2 over_list = list->InnerClipRect.GetCenter();
    frame(over_list, false, 1);
    for (int i = 0; i < 3; ++i) frame(over_list);
    EXPECT_LT(central->Scroll.y, scrolled);
}

}  // namespace
}  // namespace marovela::testing
