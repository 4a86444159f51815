/*
 * Draws the general settings sections in a headless toolkit context, clicks their items by label
 * and role, and compares the stored settings, the reported items and the commands sent to the
 * backend. The fixture makes the app and sets the view that the frames draw. Tests change the
 * app's state first and let the view settle, so that a click finds its item where it was last
 * drawn. A choice box needs one more frame after the click that opens it before its items are
 * read.
 */
#include "ui/views/settings_general.hpp"

#include "settings_test_fixture.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/theme.hpp"

#include <gtest/gtest.h>

namespace marovela::testing {
namespace {

using ui::AccessRole;

// Kept in one place because the same text is looked for both before and after Japanese is picked.
constexpr std::string_view kFontNotice =
    "No font for this language was found on this system, so the interface stays in English. Installing one (for "
    "example Noto Sans CJK) and restarting fixes it.";

class SettingsGeneralTest : public SettingsViewTest {
protected:
    SettingsGeneralTest() {
        make();
        // The app pointer is followed each time the view runs, so a test that calls make() again
        // draws the new app without setting the view anew.
        view = [this] { ui::settings_general_sections(*app, host_services); };
    }
};

TEST_F(SettingsGeneralTest, ALanguagePickIsStoredAndShownInTheSameFrame) {
    settle();
    const ui::AccessRecord* combo = find("Language", AccessRole::ComboBox);
    ASSERT_NE(combo, nullptr);
    click("Language", AccessRole::ComboBox);
    // The click opens the list, and this frame draws it, so that its items can be read.
    frame();
    const auto items = choice_items();
    // "Auto" comes first, followed by eleven languages, which puts Japanese at index 11.
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[0], std::make_pair(std::string("Auto"), true));
    EXPECT_EQ(items[1].first, "English");
    EXPECT_EQ(items[4].first, "Deutsch");
    EXPECT_EQ(items[11].first, "Japanese");
    click("Deutsch", AccessRole::Selectable);
    // No frame is run between the pick and these checks, so both the stored code and the language
    // in use must have changed during the click itself.
    EXPECT_EQ(app->settings.language, "de");
    EXPECT_EQ(i18n::current_language().code, "de");
}

TEST_F(SettingsGeneralTest, AStoredCodeThatIsNoLanguageShowsAutoWithNothingSelected) {
    // "it" stands for a stored code that matches none of the items in the list.
    app->settings.language = "it";
    settle();
    click("Language", AccessRole::ComboBox);
    frame();
    for (const auto& [label, selected] : choice_items()) EXPECT_FALSE(selected) << label;
    // Opening the box must not replace the unknown code; only a pick may write the setting.
    EXPECT_EQ(app->settings.language, "it");
}

TEST_F(SettingsGeneralTest, JapaneseWithoutAFaceKeepsTheSettingAndShowsTheEnglishNotice) {
    // Whether a Japanese face is found depends on the machine, so the test asks the loader itself
    // and expects the notice only where there is none.
    const bool has_face = ui::load_cjk_font(*i18n::language_by_code("ja")) != nullptr;
    settle();
    EXPECT_FALSE(shows(kFontNotice, AccessRole::Label));
    pick("Language", "Japanese");
    EXPECT_EQ(app->settings.language, "ja");
    // Japanese shows only once its face is installed between frames, never with
    // its letters drawn as "?" before that; without a face the interface stays
    // in English.
    EXPECT_EQ(i18n::current_language().code, "en");
    // Gives the pick the frames it needs to take effect: either the face goes in between them or
    // the notice appears.
    settle();
    EXPECT_EQ(shows(kFontNotice, AccessRole::Label), !has_face);
}

TEST_F(SettingsGeneralTest, TheCheckChoiceOffersTwoValuesAndStoresThePick) {
    struct Case {
        CheckEvery stored;
        std::string closed_selected;  // the selected item, empty for none
        std::string pick;
        CheckEvery after;
    };
    // The stored setting has more values than the box offers. FourHours and Day match neither
    // item, so nothing is selected, and a pick then stores Hour or Never in their place.
    const Case cases[] = {
        {CheckEvery::Hour, "Automatically", "Only when I ask", CheckEvery::Never},
        {CheckEvery::Never, "Only when I ask", "Automatically", CheckEvery::Hour},
        {CheckEvery::FourHours, "", "Automatically", CheckEvery::Hour},
        {CheckEvery::Day, "", "Only when I ask", CheckEvery::Never},
    };
    for (const Case& c : cases) {
        app->settings.check_every = c.stored;
        settle();
        click("Check for updates", AccessRole::ComboBox);
        frame();
        const auto items = choice_items();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].first, "Automatically");
        EXPECT_EQ(items[1].first, "Only when I ask");
        // An empty closed_selected equals neither label, so the same comparison then demands that
        // both items are unselected.
        for (const auto& [label, selected] : items) EXPECT_EQ(selected, label == c.closed_selected) << label;
        click(c.pick, AccessRole::Selectable);
        EXPECT_EQ(app->settings.check_every, c.after) << c.pick;
        // Quiet frames between one case's pick and the next case's change of the stored value.
        settle();
    }
}

TEST_F(SettingsGeneralTest, EachCheckBoxTogglesItsSetting) {
    struct Case {
        std::string label;
        // A pointer to the member lets one loop read and check three different settings.
        bool Settings::*field;
    };
    const Case cases[] = {
        {"Automatically download and install updates", &Settings::auto_update_v2},
        {"Notify me when an installed app has an update", &Settings::notify},
        {"Include pre-releases (betas and release candidates)", &Settings::prereleases},
    };
    for (const Case& c : cases) {
        // Read before the click, so the test holds whatever the setting's default is.
        const bool before = app->settings.*c.field;
        settle();
        click(c.label, AccessRole::CheckBox);
        EXPECT_EQ(app->settings.*c.field, !before) << c.label;
        // Looked up again after the click, because the box must already report its new state
        // without a further frame.
        const ui::AccessRecord* box = find(c.label, AccessRole::CheckBox);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->selected, !before);
    }
}

TEST_F(SettingsGeneralTest, SwitchingAutomaticUpdatesOnQueuesThePendingUpdatesAtOnce) {
    // Installed at 1.0.0 with 2.0.0 released, the app has an update pending.
    entry("marovela-piano").local_known = true;
    entry("marovela-piano").installed = installed_at("1.0.0");
    entry("marovela-piano").release = ui::UiReleaseState::from(release_state(release_of("2.0.0")));
    // Starting with the setting on, the first click turns it off and the second turns it on again,
    // which is the change under test.
    app->settings.auto_update_v2 = true;
    settle();
    click("Automatically download and install updates", AccessRole::CheckBox);
    EXPECT_FALSE(app->settings.auto_update_v2);
    // Covers the settling frames as well: drawing the sections with the setting on sends nothing,
    // and neither does turning it off.
    EXPECT_TRUE(sent().empty());
    click("Automatically download and install updates", AccessRole::CheckBox);
    EXPECT_EQ(sent(), (std::vector<std::string>{"Install marovela-piano"}));
}

TEST_F(SettingsGeneralTest, ABuildThatInstallsNothingShowsTheCheckRowAndTwoBoxes) {
    // The capability is changed first and the app made again after it, replacing the one from the
    // fixture's constructor.
    state->capabilities.installs_apps = false;
    make();
    settle();
    EXPECT_TRUE(shows("Check for updates", AccessRole::ComboBox));
    EXPECT_FALSE(shows("Automatically download and install updates", AccessRole::CheckBox));
    EXPECT_TRUE(shows("Notify me when an installed app has an update", AccessRole::CheckBox));
    EXPECT_TRUE(shows("Include pre-releases (betas and release candidates)", AccessRole::CheckBox));
}

TEST_F(SettingsGeneralTest, TheThemeSegmentsStoreTheirValueAndShowTheSelectedOne) {
    app->settings.theme = ThemeChoice::System;
    settle();
    const ui::AccessRecord* system = find("Match system", AccessRole::Selectable);
    const ui::AccessRecord* dark = find("Dark", AccessRole::Selectable);
    const ui::AccessRecord* light = find("Light", AccessRole::Selectable);
    // All three are checked here because the lines below read through the pointers.
    ASSERT_TRUE(system && dark && light);
    EXPECT_EQ(system->selected, true);
    EXPECT_EQ(dark->selected, false);
    // Side by side with no gap, 34 tall, label width + 24 wide.
    EXPECT_FLOAT_EQ(system->max.x, dark->min.x);
    EXPECT_FLOAT_EQ(dark->max.x, light->min.x);
    EXPECT_FLOAT_EQ(dark->max.y - dark->min.y, 34);
    // The expected width comes from measuring the label, so it follows the font instead of fixing
    // a number.
    const ui::Galley galley = ui::text_galley(ui::FontFamily::Monospace, 11, "Dark", 1.65f);
    EXPECT_FLOAT_EQ(dark->max.x - dark->min.x, galley.size.x + 24);

    click("Dark", AccessRole::Selectable);
    EXPECT_EQ(app->settings.theme, ThemeChoice::Dark);
    // The segments are a choice and not switches: clicking the selected one leaves it selected.
    click("Dark", AccessRole::Selectable);
    EXPECT_EQ(app->settings.theme, ThemeChoice::Dark);
    click("Light", AccessRole::Selectable);
    EXPECT_EQ(app->settings.theme, ThemeChoice::Light);
    // Draws the segments once more with the stored value, so the record read next shows the new
    // selection.
    frame();
    EXPECT_EQ(find("Light", AccessRole::Selectable)->selected, true);
}

TEST_F(SettingsGeneralTest, TheSelectedSegmentIsFilledWithTheInverseColours) {
    app->settings.theme = ThemeChoice::Light;
    // Draws the appearance section alone, so the colours of the other sections can't satisfy the
    // checks.
    std::vector<ImDrawVert> vertices = harness.frame([&] { ui::appearance_section(*app); });
    // The stored choice is Light, yet the dark palette is expected: drawing the section marks the
    // chosen segment but does not change the palette in use.
    EXPECT_TRUE(has_colour(vertices, ui::to_packed(ui::kDarkPalette.inverse_fill)));
    EXPECT_TRUE(has_colour(vertices, ui::to_packed(ui::kDarkPalette.inverse_text)));
    EXPECT_TRUE(has_colour(vertices, ui::to_packed(ui::kDarkPalette.text_muted)));
}

}  // namespace
}  // namespace marovela::testing
