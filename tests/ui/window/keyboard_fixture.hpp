// The main window driven by the keyboard alone, with the toolkit's keyboard
// navigation on as the shell turns it on: keys pressed frame by frame, the label
// and place of the control with the visible focus, and the arrows walked until a
// control takes the keyboard.
#pragma once

#include "main_window_fixture.hpp"

#include "native/model/catalogue.hpp"

#include <imgui_internal.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace marovela::testing {

class KeyboardWindowTest : public MainWindowTest {
protected:
    // Key codes of these tests' key map; any distinct indices do.
    static constexpr int kLeft = 1;
    static constexpr int kRight = 2;
    static constexpr int kUp = 3;
    static constexpr int kDown = 4;
    static constexpr int kSpace = 5;
    static constexpr int kEnter = 6;
    static constexpr int kEscape = 7;
    static constexpr int kPageUp = 8;
    static constexpr int kPageDown = 9;
    static constexpr int kHome = 10;
    static constexpr int kEnd = 11;
    static constexpr int kTab = 12;

    explicit KeyboardWindowTest(ImVec2 display = kDefaultWindow) : MainWindowTest(display) {
        ImGuiIO& io = ImGui::GetIO();
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        io.KeyMap[ImGuiKey_LeftArrow] = kLeft;
        io.KeyMap[ImGuiKey_RightArrow] = kRight;
        io.KeyMap[ImGuiKey_UpArrow] = kUp;
        io.KeyMap[ImGuiKey_DownArrow] = kDown;
        io.KeyMap[ImGuiKey_Space] = kSpace;
        io.KeyMap[ImGuiKey_Enter] = kEnter;
        io.KeyMap[ImGuiKey_Escape] = kEscape;
        io.KeyMap[ImGuiKey_PageUp] = kPageUp;
        io.KeyMap[ImGuiKey_PageDown] = kPageDown;
        io.KeyMap[ImGuiKey_Home] = kHome;
        io.KeyMap[ImGuiKey_End] = kEnd;
        io.KeyMap[ImGuiKey_Tab] = kTab;
    }

    // A key pressed for one frame and released in the next, the pointer away.
    void press(int key) {
        ImGui::GetIO().KeysDown[key] = true;
        frame();
        ImGui::GetIO().KeysDown[key] = false;
        frame();
    }

    // One frame with exactly these keys down, the pointer away.
    void hold(std::initializer_list<int> keys) {
        for (bool& down : ImGui::GetIO().KeysDown) down = false;
        for (const int key : keys) ImGui::GetIO().KeysDown[key] = true;
        frame();
    }

    // The record of the control with visible keyboard focus, or null for none.
    static const ui::AccessRecord* focused_record() {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.focused) return &record;
        return nullptr;
    }

    // Every app of the catalogue in the list, each with a release to install:
    // a list longer than the window.
    void every_app_installable() {
        for (const CatalogueEntry& row : catalogue()) {
            if (app->find_app(row.id) != nullptr) continue;
            ui::AppEntry entry;
            entry.catalogue = &row;
            app->apps.push_back(entry);
        }
        for (ui::AppEntry& entry : app->apps) {
            entry.local_known = true;
            const std::string asset = std::string(entry.id()) + "-1.0.0-windows-x64-portable.zip";
            entry.release = ui::UiReleaseState::from(release_state(release_of("1.0.0", {asset})));
        }
    }

    // The label of the control with visible keyboard focus, or "" for none.
    std::string focused() const {
        const ui::AccessRecord* record = focused_record();
        return record != nullptr ? record->label : "";
    }

    // How far the window's scrolled areas are scrolled, all together: an arrow
    // that finds no control in view scrolls its area instead.
    static float total_scroll() {
        float total = 0;
        for (const ImGuiWindow* window : GImGui->Windows)
            if (window->WasActive) total += window->Scroll.x + window->Scroll.y;
        return total;
    }

    // The child area drawn in the last frame whose name holds `part`.
    static ImGuiWindow* child_area(std::string_view part) {
        ImGuiWindow* found = nullptr;
        for (ImGuiWindow* window : GImGui->Windows)
            if ((window->Flags & ImGuiWindowFlags_ChildWindow) && window->WasActive &&
                std::string_view(window->Name).find(part) != std::string_view::npos)
                found = window;
        return found;
    }

    // The demo mirror's banner of two lines above the list: in a small or
    // zoomed window it leaves the list a view shorter than a card.
    void show_welcome_banner() {
        Notice welcome;
        welcome.id = "welcome";
        welcome.title = "Welcome to the demo mirror";
        welcome.body = "This feed comes from your own computer. Install the piano app, open it, then check for "
                       "updates: version 1.1.0 appears once 1.0.0 is installed.";
        app->notices = {welcome};
    }

    // Two of the feed's announcements as banners above the toolbar.
    void show_two_banners() {
        show_welcome_banner();
        Notice& welcome = app->notices.front();
        welcome.body += " The list below is then shorter than a card.";
        Notice more = welcome;
        more.id = "also";
        more.title = "Also";
        app->notices.push_back(more);
        settle();
    }

    // The wheel turned over the top of the main area (the banners) until the
    // main area, which they make scroll, is at its end, and a few frames more.
    void wheel_main_area_to_end(ImGuiWindow& central) {
        const ImVec2 over_banners(central.InnerClipRect.GetCenter().x, central.InnerClipRect.Min.y + 20);
        for (int i = 0; i < 40 && central.Scroll.y < central.ScrollMax.y; ++i) frame(over_banners, false, -1);
        for (int i = 0; i < 3; ++i) frame();
    }

    // Arrows, each pressed while it moves the focus or scrolls, down, right, up
    // and left in turn, until the control with that label has the focus; the
    // labels passed on the way are kept for the failure message.
    ::testing::AssertionResult reach(std::string_view label) {
        std::string path;
        for (int round = 0; round < 3; ++round) {
            for (const int key : {kDown, kRight, kUp, kLeft}) {
                for (int i = 0; i < 40 && focused() != label; ++i) {
                    const std::string before = focused();
                    const float scroll = total_scroll();
                    press(key);
                    path += " > " + focused();
                    if (focused() == before && total_scroll() == scroll) break;
                }
                if (focused() == label) return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << label << " not reached:" << path;
    }
};

// The keyboard tests' window with the piano app in the states they start from.
class KeyboardTest : public KeyboardWindowTest {
protected:
    using KeyboardWindowTest::KeyboardWindowTest;

    // The piano app with a release to install and not installed.
    void installable_piano() {
        entry("marovela-piano").local_known = true;
        entry("marovela-piano").release = ui::UiReleaseState::from(
            release_state(release_of("1.0.0", {"marovela-piano-1.0.0-windows-x64-portable.zip"})));
    }

    // A piano app that is installed, so that its card and sheet offer
    // "Uninstall" in their menus.
    void installed_piano() {
        ui::AppEntry& e = entry("marovela-piano");
        e.local_known = true;
        e.installed = installed_at("1.0.0");
        e.release = ui::UiReleaseState::from(release_state(release_of("1.0.0")));
    }

    static bool menu_open() {
        const ImGuiContext& g = *GImGui;
        for (const ImGuiPopupData& popup : g.OpenPopupStack)
            if (popup.Window != nullptr && !(popup.Window->Flags & ImGuiWindowFlags_Modal)) return true;
        return false;
    }
};

}  // namespace marovela::testing
