/*
 * Draws the launcher's dialogs and the install folder row in a test window and works them as a
 * user would. A test puts a value in app->dialog or folder, calls settle() so that the view is
 * drawn, clicks by label, and then checks the dialog, the settings, the commands from sent() or
 * the positions of what was drawn. The picker's answer is set before the click that asks for it.
 * The narrow and zoomed fixtures differ from the plain one only in display size, so the same
 * dialogs are laid out with less room.
 */
#include "ui/views/app_dialogs.hpp"

#include "dialog_test_fixture.hpp"
#include "support/zoom_case.hpp"
#include "ui/app/toasts.hpp"
#include "ui/kit/drawn_images.hpp"
#include "ui/kit/fake_textures.hpp"
#include "ui/views/dialog_frame.hpp"
#include "ui/views/install_folder_row.hpp"
#include "ui/window/dialog_host.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

namespace marovela::testing {
namespace {

// The app's id: the key in per_app and the last word of the commands. The dialogs show its name,
// "Marovela Piano".
const std::string kDialogsPiano = "marovela-piano";

// Draws whatever app->dialog holds. The view lambda reads the app and the picker anew on each
// call, so a test can change either between frames. Derived fixtures pass another display size, in
// points.
class AppDialogsTest : public ViewTest {
protected:
    explicit AppDialogsTest(ImVec2 display = ImVec2(800, 600)) : ViewTest(display) {
        make();
        view = [this] { ui::dialog_host(*app, picker); };
    }

    // ImGui keeps its windows from back to front, so the last active modal found is the topmost.
    // The modal includes a margin on each side of the visible frame, which is taken off here.
    // Without a modal the result is 0, which fails a comparison with a real width.
    float width_of_frame() const {
        const ImGuiWindow* top = nullptr;
        for (ImGuiWindow* window : GImGui->Windows)
            if (window->Active && (window->Flags & ImGuiWindowFlags_Modal)) top = window;
        return top == nullptr ? 0 : top->Size.x - 2 * ui::kDialogMargin;
    }
};

TEST_F(AppDialogsTest, InstallWithAnEmptyFolderForgetsThePerAppFolder) {
    // The root gives the app another folder to fall back on, while the old folder of its own must
    // go.
    app->settings.install_locations.root = "D:\\Apps";
    app->settings.install_locations.per_app[kDialogsPiano] = "E:\\Old";
    app->dialog = ui::dialogs::Install{kDialogsPiano, ""};
    settle();
    click("Install");
    EXPECT_FALSE(app->dialog.has_value());
    // The entry is removed, not stored as an empty string.
    EXPECT_TRUE(app->settings.install_locations.per_app.empty());
    // Configure has to come first, so that the changed folders are known before the install is
    // asked for.
    EXPECT_EQ(sent(), (std::vector<std::string>{"Configure", "Install " + kDialogsPiano}));
}

TEST_F(AppDialogsTest, APickedFolderIsStoredForThisAppThenSentBeforeTheInstall) {
    // Another app's folder, there to show that storing one entry leaves the others as they were.
    app->settings.install_locations.per_app["trackloom"] = "F:\\Other";
    app->dialog = ui::dialogs::Install{kDialogsPiano, ""};
    picker.answer = "E:\\Music";
    settle();
    // A pick only fills in the dialog's text; the settings change when Install is clicked, as the
    // test with Cancel shows.
    click("Browse…");
    settle();
    click("Install");
    const std::map<std::string, std::string> expected = {{"trackloom", "F:\\Other"}, {kDialogsPiano, "E:\\Music"}};
    EXPECT_EQ(app->settings.install_locations.per_app, expected);
    EXPECT_EQ(sent(), (std::vector<std::string>{"Configure", "Install " + kDialogsPiano}));
}

TEST_F(AppDialogsTest, CancelAfterAPickLeavesTheSettingsAlone) {
    app->dialog = ui::dialogs::Install{kDialogsPiano, ""};
    picker.answer = "E:\\Music";
    // A copy from before the dialog is drawn, so a change made at any later step would show up.
    const Settings before = app->settings;
    settle();
    click("Browse…");
    settle();
    click("Cancel");
    EXPECT_FALSE(app->dialog.has_value());
    EXPECT_EQ(app->settings.install_locations, before.install_locations);
    EXPECT_TRUE(sent().empty());
}

TEST_F(AppDialogsTest, TheHeaderPictureIsTheAppIconOrTheBrandMarkAtItsSize) {
    // Has to exist before the first frame is drawn, since the loop looks up each drawn picture's
    // texture in it.
    FakeTextures textures;
    struct Case {
        ui::Dialog dialog;
        int pictures;
        float side;          // drawn, in points
        int texture_width;   // the texture drawn: the 128-pixel app icon or the mark's size
    };
    // Install is expected to show no picture here. Replace and Uninstall scale the 128-pixel app
    // icon down to 40 points, while the brand mark gets a texture of exactly the size it is drawn
    // at, 40 or 44.
    const Case cases[] = {
        {ui::dialogs::Install{kDialogsPiano, ""}, 0, 0, 0},
        {ui::dialogs::Replace{kDialogsPiano, "C:\\Apps\\Piano"}, 1, 40, 128},
        {ui::dialogs::Uninstall{kDialogsPiano}, 1, 40, 128},
        {ui::dialogs::LauncherUpdate{release_of("9.0.0")}, 1, 40, 40},
        {ui::dialogs::Settings{}, 1, 44, 44},
    };
    for (const Case& c : cases) {
        app->dialog = c.dialog;
        settle();
        const std::vector<DrawnImage> images = drawn_images();
        ASSERT_EQ(images.size(), static_cast<std::size_t>(c.pictures)) << c.dialog.index();
        // There is no images[0] to look at in this case.
        if (c.pictures == 0) continue;
        EXPECT_FLOAT_EQ(images[0].max.x - images[0].min.x, c.side) << c.dialog.index();
        EXPECT_FLOAT_EQ(images[0].max.y - images[0].min.y, c.side) << c.dialog.index();
        // A white tint leaves the texture's own colours unchanged.
        EXPECT_EQ(images[0].tint, IM_COL32_WHITE) << c.dialog.index();
        const FakeTextures::Texture* texture = textures.find(images[0].texture);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width, c.texture_width) << c.dialog.index();
    }
}

TEST_F(AppDialogsTest, ReplaceAndUninstallSendTheirCommand) {
    struct Case {
        ui::Dialog dialog;
        std::string action;
        std::string command;
    };
    const Case cases[] = {
        {ui::dialogs::Replace{kDialogsPiano, "C:\\Apps\\Piano"}, "Replace", "InstallReplacing " + kDialogsPiano},
        {ui::dialogs::Uninstall{kDialogsPiano}, "Uninstall", "Uninstall " + kDialogsPiano},
    };
    // Each dialog is shown twice, first cancelled and then confirmed, so the one command at the
    // end can only come from the action button.
    for (const Case& c : cases) {
        app->dialog = c.dialog;
        settle();
        click("Cancel");
        EXPECT_FALSE(app->dialog.has_value()) << c.action;
        // This relies on sent() handing over just the commands since its last call: in the second
        // round the list must be empty although the first round sent one.
        EXPECT_TRUE(sent().empty()) << c.action;
        app->dialog = c.dialog;
        settle();
        click(c.action);
        EXPECT_FALSE(app->dialog.has_value()) << c.action;
        EXPECT_EQ(sent(), std::vector<std::string>{c.command}) << c.action;
    }
}

TEST_F(AppDialogsTest, ButtonOrderAndTexts) {
    app->dialog = ui::dialogs::Install{kDialogsPiano, ""};
    settle();
    // Stops the test if the button is missing, because the next line reads through the pointer.
    ASSERT_NE(find("Install"), nullptr);
    // Install puts its action to the left of Cancel; Replace and Uninstall below put Cancel first
    // and the action to its right.
    EXPECT_LT(find("Install")->max.x, find("Cancel")->min.x);
    EXPECT_NE(find("Marovela Piano"), nullptr);

    app->dialog = ui::dialogs::Replace{kDialogsPiano, "C:\\Apps\\Piano"};
    settle();
    ASSERT_NE(find("Replace"), nullptr);
    EXPECT_LT(find("Cancel")->max.x, find("Replace")->min.x);
    EXPECT_NE(find("Replace what's there?"), nullptr);
    EXPECT_NE(find("C:\\Apps\\Piano already exists. Installing Marovela Piano will overwrite it."), nullptr);

    app->dialog = ui::dialogs::Uninstall{kDialogsPiano};
    settle();
    ASSERT_NE(find("Uninstall"), nullptr);
    EXPECT_LT(find("Cancel")->max.x, find("Uninstall")->min.x);
}

TEST_F(AppDialogsTest, TheUninstallSentenceFollowsHowTheAppWasInstalled) {
    struct Case {
        std::optional<InstallOrigin> origin;
        std::string sentence;
    };
    // Expected for origins without a sentence of their own, and for an app with no install on
    // record.
    const std::string generic = "The app will be removed. Your documents and settings stay.";
    const Case cases[] = {
        {InstallOrigin::ApplicationsFolder, "The app will be moved to the Trash. Your documents and settings stay."},
        {InstallOrigin::WindowsInstaller,
         "Windows will remove it like any installed program. Your documents and settings stay."},
        {InstallOrigin::RpmPackage, "Your system's package manager will remove it, and may ask for your password. "
                                    "Your documents and settings stay."},
        {InstallOrigin::Vst3Folder, generic},
        {InstallOrigin::Launcher, generic},
        {std::nullopt, generic},
    };
    // The entry lives on through the loop, so the row without an origin has to clear the install
    // that the row before it left behind.
    for (const Case& c : cases) {
        if (c.origin)
            entry(kDialogsPiano).installed = installed_at("1.0.0", *c.origin);
        else
            entry(kDialogsPiano).installed.reset();
        app->dialog = ui::dialogs::Uninstall{kDialogsPiano};
        settle();
        EXPECT_NE(find(c.sentence), nullptr) << c.sentence;
    }
}

TEST_F(AppDialogsTest, ACustomFolderNoteShowsOnLinuxOnly) {
    for (const Os os : {Os::Linux, Os::Windows}) {
        // The system is set in the app's own state, so both cases run on any machine.
        app->platform.os = os;
        app->dialog = ui::dialogs::Install{kDialogsPiano, ""};
        settle();
        const bool shown = find("Custom folders use AppImage on Linux.") != nullptr;
        EXPECT_EQ(shown, os == Os::Linux);
    }
}

// Lays the same dialogs out in a window 400 points wide. The frames are expected to be 320 wide,
// which leaves 80 points for both sides together.
class NarrowWindowTest : public AppDialogsTest {
protected:
    NarrowWindowTest() : AppDialogsTest(ImVec2(400, 600)) {}
};

// No dialog is wider than the window: in a window 400 points wide the
// uninstall dialog, 420 wide where there is room, narrows with the others.
TEST_F(NarrowWindowTest, EveryConfirmationNarrowsWithTheWindow) {
    const ui::Dialog dialogs[] = {ui::dialogs::Uninstall{kDialogsPiano}, ui::dialogs::Install{kDialogsPiano, ""},
                                  ui::dialogs::Replace{kDialogsPiano, "C:\\x"}};
    for (const ui::Dialog& dialog : dialogs) {
        // Replaces the dialog shown in the round before without closing it first.
        app->dialog = dialog;
        settle();
        // Wrapped text may overhang its wrap edge by a pixel with some font metrics.
        EXPECT_NEAR(width_of_frame(), 320, 1.0f) << dialog.index();
    }
}

// A window of that size on the screen at that zoom, laid out in points.
class ZoomedDialogTest : public AppDialogsTest, public ::testing::WithParamInterface<ZoomCase> {
protected:
    // Turns screen size into points: 1120 x 760 at zoom 2.59 leaves about 432 x 293. GetParam() is
    // static in GoogleTest, so it can be called here before the base classes are constructed.
    ZoomedDialogTest()
        : AppDialogsTest(ImVec2(GetParam().screen.x / GetParam().zoom, GetParam().screen.y / GetParam().zoom)) {}
};

// The install dialog of a small window zoomed far in shows each of its buttons
// whole across, as laid out: a row too narrow for both folder buttons puts
// "Use default" under "Browse…" rather than past the dialog's edge, and a
// title too long for the dialog goes on over a second line. Nothing reaches
// past the edge, so the dialog never scrolls sideways.
TEST_P(ZoomedDialogTest, TheInstallDialogsButtonsShowWholeAcross) {
    app->dialog = ui::dialogs::Install{kDialogsPiano, ""};
    settle();
    const ImGuiWindow* modal = nullptr;
    for (ImGuiWindow* window : GImGui->Windows)
        if (window->Active && (window->Flags & ImGuiWindowFlags_Modal)) modal = window;
    ASSERT_NE(modal, nullptr);
    // The area in which the dialog's content is visible; what lies outside is cut off. The local
    // name hides the fixture's view function for the rest of this test.
    const ImRect view = modal->InnerClipRect;
    std::vector<const ui::AccessRecord*> buttons;
    for (const std::string_view label : {"Browse…", "Use default", "Install", "Cancel"}) {
        const ui::AccessRecord* button = find(label);
        ASSERT_NE(button, nullptr) << label;
        EXPECT_GE(button->min.x, view.Min.x) << label;
        EXPECT_LE(button->max.x, view.Max.x) << label << " reaches past the dialog's edge at " << view.Max.x;
        // Two buttons overlap only if their ranges cross both across and down. The comparisons are
        // strict, so buttons that merely touch pass.
        for (const ui::AccessRecord* other : buttons)
            EXPECT_FALSE(button->min.x < other->max.x && other->min.x < button->max.x &&
                         button->min.y < other->max.y && other->min.y < button->max.y)
                << label << " lies over " << other->label;
        // Kept in the order of the labels, so buttons[0] is "Browse…" and buttons[1] is "Use
        // default" in the check below.
        buttons.push_back(button);
    }
    // "Use default" stays after "Browse…" as it reads: beside it, or under it.
    EXPECT_TRUE(buttons[1]->min.x > buttons[0]->max.x || buttons[1]->min.y >= buttons[0]->max.y);
    // Gathers the labels that reach too far, only to name them in the failure message; the check
    // itself is on ScrollMax.
    std::string past;
    for (const ui::AccessRecord& record : ui::access_records())
        if (record.max.x > view.Max.x) past += " " + record.label + " (" + std::to_string(record.max.x) + ")";
    EXPECT_EQ(modal->ScrollMax.x, 0) << "the dialog scrolls sideways; past its edge at " << view.Max.x << ":" << past;
}

// Every confirmation in a window zoomed far in lies whole inside the window:
// its frame, the header's picture, each line of its sentence and its buttons,
// which wrap under each other rather than reach past the frame's left edge. It
// never scrolls sideways; taller than the window, it scrolls down to its
// buttons. The uninstall dialog once kept 420 points whatever the window, and
// at 259 % in 800 x 560 lay past both sides of it.
TEST_P(ZoomedDialogTest, EveryConfirmationLiesWholeInsideTheWindow) {
    FakeTextures textures;  // the icons are drawn
    // Already divided by the zoom, so it compares directly with the modal's position and size.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    struct Case {
        ui::Dialog dialog;
        std::vector<std::string> words;  // texts and buttons that must show whole
    };
    // The last word of each list must be the last button in the dialog's order, because the check
    // of the scroll's reach uses words.back(). The first word names the case in failure messages.
    const Case cases[] = {
        {ui::dialogs::Uninstall{kDialogsPiano},
         {"Uninstall Marovela Piano?", "The app will be removed. Your documents and settings stay.", "Cancel",
          "Uninstall"}},
        {ui::dialogs::Replace{kDialogsPiano, "C:\\Apps\\Piano"}, {"Replace what's there?", "Cancel", "Replace"}},
        {ui::dialogs::Install{kDialogsPiano, ""}, {"Marovela Piano", "Install", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        app->dialog = c.dialog;
        settle();
        const ImGuiWindow* modal = shown_modal();
        ASSERT_NE(modal, nullptr);
        // Position and size together keep all four sides in the window. Content that is too tall
        // must scroll instead of making the modal taller.
        EXPECT_GE(modal->Pos.x, 0);
        EXPECT_LE(modal->Pos.x + modal->Size.x, display.x) << "the dialog is wider than the window";
        EXPECT_GE(modal->Pos.y, 0);
        EXPECT_LE(modal->Pos.y + modal->Size.y, display.y) << "the dialog is taller than the window";
        const ImRect inside = modal->InnerClipRect;
        std::string past;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.max.x > inside.Max.x) past += " " + record.label + " (" + std::to_string(record.max.x) + ")";
        // Wrapped text may overhang its wrap edge by a pixel with some font metrics.
        EXPECT_LE(modal->ScrollMax.x, 1) << "the dialog scrolls sideways; past its edge at " << inside.Max.x << ":"
                                         << past;
        // Checked across only: in a low window a word may lie below the visible part until the
        // dialog is scrolled.
        for (const std::string& word : c.words) {
            const ui::AccessRecord* record = find(word);
            ASSERT_NE(record, nullptr) << word;
            EXPECT_GE(record->min.x, inside.Min.x) << word;
            EXPECT_LE(record->max.x, inside.Max.x) << word << " reaches past the dialog's edge at " << inside.Max.x;
        }
        // Install draws no picture, so this loop has nothing to check for it.
        for (const DrawnImage& image : drawn_images()) {
            EXPECT_GE(image.min.x, inside.Min.x) << "the icon";
            EXPECT_LE(image.max.x, inside.Max.x) << "the icon";
        }
        // The buttons' bottom is within reach of the scroll.
        const ui::AccessRecord* last = find(c.words.back());
        // Records hold positions at the current scroll, and ScrollMax.y - Scroll.y is how far the
        // content can still move up. With the visible area ending at 250, a ScrollMax of 80 and no
        // scroll yet, a button may end at up to 331, one point of rounding included.
        ASSERT_NE(last, nullptr);
        EXPECT_LE(last->max.y, inside.Max.y + modal->ScrollMax.y - modal->Scroll.y + 1)
            << "the buttons lie out of reach";
    }
}

// The widths run from 1120 points with no zoom down to 144 at zoom 5, where the height is only
// 100, so both the roomy layout and the wrapped, scrolling one are covered.
INSTANTIATE_TEST_SUITE_P(
    Zooms, ZoomedDialogTest,
    ::testing::Values(ZoomCase{"Default", ImVec2(1120, 760), 1.0f},
                      ZoomCase{"Small195", ImVec2(720, 500), 1.95f},
                      ZoomCase{"Default259", ImVec2(1120, 760), 2.59f},
                      ZoomCase{"Default314", ImVec2(1120, 760), 3.14f},
                      ZoomCase{"Small314", ImVec2(720, 500), 3.14f},
                      ZoomCase{"Small340", ImVec2(720, 500), 3.4f},
                      ZoomCase{"Middle236", ImVec2(900, 630), 2.36f},
                      ZoomCase{"Middle259", ImVec2(800, 560), 2.59f},
                      ZoomCase{"Small500", ImVec2(720, 500), 5.0f}),
    zoom_case_name);

// Draws the folder row alone, without a dialog around it. The row gets the fixture's folder and
// default_folder on each draw, so a test sets them beforehand and reads what a click or typing
// left in folder.
class FolderRowTest : public ViewTest {
protected:
    FolderRowTest() {
        make();
        view = [this] { ui::install_folder_row(*app, folder, default_folder, picker); };
    }
    std::string folder;
    // Only a view of the text: whatever it refers to must outlive the frames drawn with it. The
    // tests use string literals.
    std::optional<std::string_view> default_folder;
};

TEST_F(FolderRowTest, ThePickerStartsAtTheTextElseTheDefaultElseNowhere) {
    struct Case {
        std::string text;
        std::optional<std::string_view> default_folder;
        // Empty when the picker is given no folder to start in.
        std::optional<std::string> start;
    };
    const Case cases[] = {
        {"", std::nullopt, std::nullopt},
        {"", "D:\\Apps", "D:\\Apps"},
        {"E:\\Typed", "D:\\Apps", "E:\\Typed"},
    };
    for (const Case& c : cases) {
        folder = c.text;
        default_folder = c.default_folder;
        // Starts add up over clicks, so without this the second row would find two.
        picker.starts.clear();
        // An answer without a value stands for a picker that the user cancelled.
        picker.answer = std::nullopt;
        settle();
        click("Browse…");
        ASSERT_EQ(picker.starts.size(), 1u);
        EXPECT_EQ(picker.starts[0], c.start);
        EXPECT_EQ(folder, c.text);  // cancelled: unchanged
    }
}

// A picker that can't be shown (on Linux: zenity missing) must not look like a
// click that does nothing: the user reads why in an error toast, and the text stays.
TEST_F(FolderRowTest, APickerThatCantBeShownSaysSoInAnErrorToastAndKeepsTheText) {
    struct Case {
        // Holds one of three outcomes: an error text, no value for a cancelled picker, or the
        // picked folder. Only the error may raise a toast, and only a pick may change the text.
        ui::FolderPick answer;
        std::string folder;  // after the click
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {std::unexpected(std::string("couldn't start zenity (No such file or directory (os error 2))")), "E:\\Typed",
         {"Couldn't open the folder picker: couldn't start zenity (No such file or directory (os error 2))"}},
        {std::nullopt, "E:\\Typed", {}},
        {std::optional<std::string>("F:\\Picked"), "F:\\Picked", {}},
    };
    for (const Case& c : cases) {
        // Set again each time, because a picked folder replaces the text.
        folder = "E:\\Typed";
        app->toasts.clear();
        picker.answer = c.answer;
        settle();
        click("Browse…");
        EXPECT_EQ(folder, c.folder);
        std::vector<std::string> shown;
        for (const ui::Toast& toast : app->toasts) {
            EXPECT_TRUE(toast.error) << toast.text;
            shown.push_back(ui::toast_text(toast));
        }
        // Comparing whole lists also catches a missing toast, which the loop above would pass
        // over.
        EXPECT_EQ(shown, c.toasts);
    }
}

TEST_F(FolderRowTest, UseDefaultEmptiesTheText) {
    folder = "E:\\Typed";
    settle();
    click("Use default");
    EXPECT_EQ(folder, "");
    // A second click, with the text already empty, must change nothing.
    click("Use default");
    EXPECT_EQ(folder, "");
}

TEST_F(FolderRowTest, TypedTextLandsInTheFolder) {
    settle();
    const ui::AccessRecord* field = nullptr;
    // The label alone isn't enough: the height picks out the input field from any lower record
    // that has the same label.
    for (const ui::AccessRecord& record : ui::access_records())
        if (record.label == "Install folder" && record.max.y - record.min.y > 16) field = &record;
    ASSERT_NE(field, nullptr);
    // Clicks just inside the left edge at mid-height to give the field the focus; without it the
    // characters would go nowhere.
    click_at(ImVec2(field->min.x + 10, (field->min.y + field->max.y) / 2));
    // The text is plain ASCII, so each char is its own code point. At 41 characters it is longer
    // than folder, which starts empty, and the string has to grow as the text comes in.
    for (const char c : std::string("G:\\Long folder name that grows the buffer"))
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    // Queued characters are taken in only when a frame is drawn.
    frame();
    frame();
    EXPECT_EQ(folder, "G:\\Long folder name that grows the buffer");
}

}  // namespace
}  // namespace marovela::testing
