// A dialog opened in a small window zoomed far in shows the control the
// keyboard starts on with its ring: the dialog's body scrolls to it as the
// dialog opens, wherever it lies (the settings' Done at their foot, the install
// dialog's Install under its folder row), and it starts where it does in a
// window of the usual size.
#include "keyboard_fixture.hpp"

#include "support/zoom_case.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace marovela::testing {
namespace {

class DialogStartTest : public KeyboardTest, public ::testing::WithParamInterface<ZoomCase> {
protected:
    DialogStartTest()
        : KeyboardTest(ImVec2(GetParam().screen.x / GetParam().zoom, GetParam().screen.y / GetParam().zoom)) {}

    // The modal dialog drawn in the last frame, or null.
    static const ImGuiWindow* modal() {
        for (const ImGuiWindow* window : GImGui->Windows)
            if (window->WasActive && (window->Flags & ImGuiWindowFlags_Modal) != 0) return window;
        return nullptr;
    }
};

TEST_P(DialogStartTest, ADialogOpensWithTheControlItStartsOnInView) {
    installed_piano();
    add_apps({"trackloom"});
    entry("trackloom").local_known = true;
    entry("trackloom").release =
        ui::UiReleaseState::from(release_state(release_of("1.0.0", {"trackloom-1.0.0-windows-x64-portable.zip"})));
    Release launcher = release_of("9.1.0", {"marovela-launcher-9.1.0-windows-x64.msi"});
    launcher.html_url = "https://www.example.com/releases/9.1.0";
    app->capabilities.can_self_update = true;
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* starts_on;
    };
    // From the keyboard: Tab to the opener and Enter, held down a few frames
    // as a real key press lasts, the dialog opening while it is down (the
    // keyboard lands in it only then).
    const auto from_keyboard = [&](const char* opener) {
        for (int i = 0; i < 80 && focused() != opener; ++i) press(kTab);
        ASSERT_EQ(focused(), opener);
        // Where only a strip of the opener shows, the first press scrolls it
        // into view and the next one opens the dialog.
        for (int press = 0; press < 2 && !app->dialog; ++press) {
            for (int i = 0; i < 3; ++i) frame();
            for (int i = 0; i < 4; ++i) hold({kEnter});
            hold({});
        }
    };
    const Case cases[] = {
        {"install", [&] { app->dialog = ui::dialogs::Install{"marovela-piano", ""}; }, "Install"},
        {"uninstall", [&] { app->dialog = ui::dialogs::Uninstall{"marovela-piano"}; }, "Cancel"},
        {"replace", [&] { app->dialog = ui::dialogs::Replace{"marovela-piano", "C:\\Apps\\Piano"}; }, "Cancel"},
        {"settings", [&] { app->dialog = ui::dialogs::Settings{}; }, "Done"},
        {"launcher update", [&] { app->dialog = ui::dialogs::LauncherUpdate{launcher}; }, "Update and restart"},
        {"install from a card", [&] { from_keyboard("Install"); }, "Install"},
        {"settings from the top bar", [&] { from_keyboard("Settings"); }, "Done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        // The keyboard in use, as when the dialog is opened from it.
        ASSERT_TRUE(reach("Check for updates"));
        c.open();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 30; ++i) frame();
        const ImGuiWindow* dialog = modal();
        ASSERT_NE(dialog, nullptr);
        const ui::AccessRecord* ring = focused_record();
        EXPECT_NE(ring, nullptr) << "no ring shows; the keyboard is on a control out of view";
        if (ring != nullptr) {
            EXPECT_EQ(ring->label, c.starts_on);
            // Whole, inside the dialog's view (a record is what shows of a control).
            EXPECT_GE(ring->min.y, dialog->InnerClipRect.Min.y - 0.5f);
            EXPECT_LE(ring->max.y, dialog->InnerClipRect.Max.y + 0.5f);
            EXPECT_GE(ring->max.y - ring->min.y, ui::kRowHeight - 1) << "only a strip of it shows";
        }
        app->dialog.reset();
        for (int i = 0; i < 30; ++i) frame();
    }
}

// A dialog taller than the window scrolls as a whole with its bar showing, so
// that its buttons below the window's edge show that they are there; the bar
// has a lane of its own, beside the body, which keeps its width.
TEST_P(DialogStartTest, ADialogTallerThanTheWindowShowsItsBarBesideItsBody) {
    installed_piano();
    Release launcher = release_of("9.1.0", {"marovela-launcher-9.1.0-windows-x64.msi"});
    app->capabilities.can_self_update = true;
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"install", [&] { app->dialog = ui::dialogs::Install{"marovela-piano", ""}; }},
        {"uninstall", [&] { app->dialog = ui::dialogs::Uninstall{"marovela-piano"}; }},
        {"replace", [&] { app->dialog = ui::dialogs::Replace{"marovela-piano", "C:\\Apps\\Piano"}; }},
        {"launcher update", [&] { app->dialog = ui::dialogs::LauncherUpdate{launcher}; }},
    };
    for (const auto& [name, open] : cases) {
        SCOPED_TRACE(name);
        settle();
        open();
        for (int i = 0; i < 30; ++i) frame();
        const ImGuiWindow* dialog = modal();
        ASSERT_NE(dialog, nullptr);
        const bool taller = dialog->ContentSize.y + 2 * dialog->WindowPadding.y > dialog->Size.y + 1;
        EXPECT_EQ(dialog->ScrollbarY, taller);
        const float bar = dialog->ScrollbarY ? ImGui::GetWindowScrollbarRect(const_cast<ImGuiWindow*>(dialog), ImGuiAxis_Y).Min.x
                                             : dialog->Pos.x + dialog->Size.x;
        for (const ui::AccessRecord& record : ui::access_records()) {
            if (record.area_window != dialog->ID || record.max.x <= record.min.x) continue;
            EXPECT_LE(record.max.x, bar + 0.5f) << "\"" << record.label << "\" lies under the bar";
        }
        app->dialog.reset();
        for (int i = 0; i < 30; ++i) frame();
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, DialogStartTest,
                         ::testing::Values(ZoomCase{"Default", ImVec2(1120, 760), 1.0f},
                                           ZoomCase{"Small195", ImVec2(720, 500), 1.95f},
                                           ZoomCase{"Small250", ImVec2(720, 500), 2.5f},
                                           ZoomCase{"Small259", ImVec2(720, 500), 2.59f},
                                           ZoomCase{"Small314", ImVec2(720, 500), 3.14f},
                                           ZoomCase{"Default314", ImVec2(1120, 760), 3.14f}),
                         zoom_case_name);

}  // namespace
}  // namespace marovela::testing
