// The keyboard always has a place: whenever a window part has the keyboard and
// no control of it is marked (after a language switch, after a dialog closed by
// a click), the first arrow puts the ring on the part's first control in view,
// rather than scrolling or doing nothing.
#include "keyboard_fixture.hpp"

#include "ui/i18n/lookup.hpp"
#include "ui/test_catalogues.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace marovela::testing {
namespace {

class KeyboardStartTest : public KeyboardTest {
protected:
    KeyboardStartTest() : KeyboardTest(ImVec2(900, 560)) {
        // The switch to German parses its catalogue: the program's tests share
        // the small fixture catalogues, which only take before that.
        use_test_catalogues();
        add_apps({"trackloom"});
        installable_piano();
        // Where the system draws the caption, a click in the window's corner is
        // no click on the backdrop.
        host.kind = ui::DesktopKind::Other;
    }

    // Ctrl goes down, Tab goes down and up, Ctrl comes up: one key event a frame.
    void ctrl_tab() {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = true;
        frame();
        io.KeysDown[kTab] = true;
        frame();
        io.KeysDown[kTab] = false;
        frame();
        io.KeyCtrl = false;
        frame();
        frame();
    }

    static std::string part() {
        const ImGuiWindow* window = GImGui->NavWindow;
        return window != nullptr ? window->RootWindow->Name : "";
    }

    // Whether a control has the ring and shows whole inside the window part.
    static ::testing::AssertionResult ring_in_view(const std::string& part_name) {
        const ui::AccessRecord* record = focused_record();
        if (record == nullptr) return ::testing::AssertionFailure() << "no ring";
        const ImGuiWindow* window = ImGui::FindWindowByName(part_name.c_str());
        if (window == nullptr) return ::testing::AssertionFailure() << "no window " << part_name;
        if (!window->Rect().Contains(ImRect(record->min, record->max)))
            return ::testing::AssertionFailure() << "the ring is on " << record->label << ", outside " << part_name;
        // Inside every scrolled region around it, too.
        for (const ImGuiWindow* region : GImGui->Windows) {
            if (!region->WasActive || (region->Flags & ImGuiWindowFlags_ChildWindow) == 0 ||
                region->RootWindow != window || !region->Rect().Contains(ImVec2(record->min.x, record->min.y)))
                continue;
            if (record->max.y > region->InnerClipRect.Max.y + 0.5f || record->min.y < region->InnerClipRect.Min.y - 0.5f)
                return ::testing::AssertionFailure() << record->label << " lies partly out of view";
        }
        return ::testing::AssertionSuccess();
    }

    // Chooses the language whose entry names it, in the settings, by keyboard.
    void choose_language(std::string_view name) {
        ASSERT_TRUE(reach(i18n::t("Language")));
        press(kSpace);
        std::string choice;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.role == ui::AccessRole::Selectable && record.label.find(name) != std::string::npos)
                choice = record.label;
        ASSERT_FALSE(choice.empty()) << name;
        // The list wraps round at its ends: up, then down.
        for (int i = 0; i < 20 && focused() != choice; ++i) press(kUp);
        for (int i = 0; i < 20 && focused() != choice; ++i) press(kDown);
        ASSERT_EQ(focused(), choice);
        press(kEnter);
        for (int i = 0; i < 10; ++i) frame();
    }
};

// German and then English again, both by keyboard, the settings closed by Escape
// and the main area taken by Ctrl+Tab: the first Down puts the ring on a
// control in view, the first of the main area.
TEST_F(KeyboardStartTest, AfterALanguageSwitchTheFirstDownPutsTheRingOnAControlInView) {
    settle();
    app->dialog = ui::dialogs::Settings{};
    for (int i = 0; i < 30; ++i) frame();
    choose_language("Deutsch");
    ASSERT_EQ(app->settings.language, "de");
    choose_language("English");
    ASSERT_EQ(app->settings.language, "en");
    press(kEscape);
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_FALSE(app->dialog.has_value());
    for (int i = 0; i < 4 && part() != "##central"; ++i) ctrl_tab();
    ASSERT_EQ(part(), "##central");
    press(kDown);
    EXPECT_TRUE(ring_in_view("##central"));
}

// The settings closed by a click on the dimmed backdrop leave no control
// marked: the first arrow, either way, puts the ring on the main area's first
// control in view.
TEST_F(KeyboardStartTest, AfterADialogClosedByAClickTheFirstArrowPutsTheRingInView) {
    for (const int key : {kDown, kUp}) {
        SCOPED_TRACE(key == kDown ? "Down" : "Up");
        settle();
        app->dialog = ui::dialogs::Settings{};
        for (int i = 0; i < 30; ++i) frame();
        ASSERT_NE(GImGui->NavWindow, nullptr);
        click_at(ImVec2(5, 5));
        for (int i = 0; i < 30; ++i) frame();
        ASSERT_FALSE(app->dialog.has_value()) << "the click on the backdrop left the settings open";
        press(key);
        ASSERT_TRUE(ring_in_view("##central"));
        const std::string first = focused();
        settle();
        EXPECT_EQ(focused(), first) << "the ring stays";
    }
}

// A banner above the list leaves it a view in which the piano card's buttons lie
// wholly below what shows: from the search field, every Down still moves the
// ring to the card's next control, shown with its ring, where the toolkit found
// nothing to move to and the list only scrolled with the ring left on the field.
TEST_F(KeyboardStartTest, WithABannerDownFromTheSearchFieldMovesTheRingIntoTheList) {
    show_welcome_banner();
    settle();
    for (int i = 0; i < 12 && focused() != "Search apps"; ++i) press(kTab);
    ASSERT_EQ(focused(), "Search apps");
    std::string path = "Search apps";
    for (int i = 0; i < 3; ++i) {
        const ImGuiID before = focused_record() != nullptr ? focused_record()->id : 0;
        press(kDown);
        for (int f = 0; f < 3; ++f) frame();
        const ui::AccessRecord* now = focused_record();
        ASSERT_NE(now, nullptr) << "no ring after" << path;
        path += " > " + now->label;
        EXPECT_NE(now->id, before) << "Down left the ring where it was:" << path;
        const ImGuiWindow* list = nullptr;
        for (const ImGuiWindow* window : GImGui->Windows)
            if (std::string_view(window->Name).find("##app-list") != std::string_view::npos) list = window;
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->InnerClipRect.Contains(ImRect(now->min, now->max)))
            << now->label << " at " << now->min.y << ".." << now->max.y << " out of the list's view " << list->InnerClipRect.Min.y
            << ".." << list->InnerClipRect.Max.y << ":" << path;
    }
}

}  // namespace
}  // namespace marovela::testing
