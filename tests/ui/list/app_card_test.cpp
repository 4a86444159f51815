// The app card: its version text and accent, and scripted clicks on the card, its
// link, its action button and its menu through the accessibility records.
#include "ui/list/app_card.hpp"

#include "build_config.hpp"

#include "../app/ui_app_fixture.hpp"
#include "../kit/fake_textures.hpp"
#include "../kit/imgui_harness.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/app_icons.hpp"
#include "ui/list/list_catalogue.hpp"
#include "ui/list/list_drawing.hpp"

#include <imgui_internal.h>

namespace marovela::testing {
namespace {

// Tests the app card in two ways. Its version text and accent colour are plain functions, checked
// directly with hand-made entries. The card itself is drawn frame by frame at a fixed place, where
// clicks and accessibility records show which control reacted, and the draw list shows which icon
// was painted. The fake texture maker and the recording link opener stand in for the graphics and
// the browser.
TEST(CardVersionText, ShowsTheUpdateStepOrOneVersion) {
    struct Case {
        std::optional<std::string_view> installed;
        std::optional<std::string_view> latest;
        AppStatus status;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"1.2.0", "1.3.0", AppStatus::UpdateAvailable, "1.2.0 \u2192 1.3.0"},
        {"1.2.0", "1.2.0", AppStatus::UpToDate, "v1.2.0"},
        {std::nullopt, "2.0.1", AppStatus::Available, "v2.0.1"},
        {"1.2.0", std::nullopt, AppStatus::Installed, "v1.2.0"},
        {std::nullopt, std::nullopt, AppStatus::ComingSoon, std::nullopt},
        // An install whose version did not read shows the latest release alone.
        {"", "1.3.0", AppStatus::UpdateAvailable, "v1.3.0"},
    };
    for (const Case& c : cases) {
        ui::AppEntry entry;
        entry.catalogue = catalogue_entry_for("qiv-zelt");
        // An empty string still installs the app, with a version that is empty, which is a
        // different case from no install at all. The trace keeps them apart by printing "-" only
        // for the missing one.
        if (c.installed) {
            install_version(entry, *c.installed);
        }
        if (c.latest)
            offer_release(entry, *c.latest);
        SCOPED_TRACE(::testing::Message() << c.installed.value_or("-") << " / " << c.latest.value_or("-"));
        EXPECT_EQ(ui::card_version_text(entry, c.status), c.expected);
    }
}

TEST(CardAccent, IsTheAppsColourWhenInstalledElseTheMutedColourBlendedByHover) {
    ui::AppEntry entry;
    entry.catalogue = catalogue_entry_for("qiv-zelt");  // accent E0 36 8F
    const ui::Palette& dark = ui::kDarkPalette;         // muted 91 91 8F 99
    // Hover is 0 here, so being installed is enough for the full colour. The next two lines fix
    // the ends of the blend for an app that is not installed.
    EXPECT_EQ(ui::card_accent(dark, entry, /*installed=*/true, 0), ui::opaque(0xE0, 0x36, 0x8F));
    EXPECT_EQ(ui::card_accent(dark, entry, /*installed=*/false, 0), dark.text_muted);
    EXPECT_EQ(ui::card_accent(dark, entry, /*installed=*/false, 1), ui::opaque(0xE0, 0x36, 0x8F));
    // Halfway: (145 + 224) / 2 + 0.5 = 185, (145 + 54) / 2 + 0.5 = 100, (143 + 143) / 2 + 0.5 = 143,
    // (153 + 255) / 2 + 0.5 = 204.5, each truncated.
    EXPECT_EQ(ui::card_accent(dark, entry, /*installed=*/false, 0.5f), (ui::Rgba{185, 100, 143, 204}));
}

// Every helper draws the same single card, so a test names an app id and then a label or a point.
// Clicks leave their mark in app, state or opened.
class AppCardTest : public UiAppTest {
protected:
    void SetUp() override {
        make();
        use_list_catalogue(*app);
        ui::set_link_opener([this](std::string_view url) { opened.emplace_back(url); });
    }
    // The opener is shared by the whole program and holds this, so it must be taken out before the
    // fixture goes away.
    void TearDown() override { ui::set_link_opener(nullptr); }

    // The card covers x 20 to 360 and y 20 to 334. The fixed points in the tests rely on this:
    // (300, 240) lies inside it and (-100, -100) outside.
    void draw(std::string_view id) {
        const ImVec2 min(20, 20);
        ui::app_card(*app, id, min, ImVec2(min.x + 340, min.y + 314));
    }
    std::optional<ImVec2> centre_of(std::string_view label) {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.label == label)
                return ImVec2((record.min.x + record.max.x) / 2, (record.min.y + record.max.y) / 2);
        return std::nullopt;
    }
    // The first frame puts the pointer in place unpressed, so the second is seen as a new press
    // and the third as its release.
    void click_at(std::string_view id, ImVec2 at) {
        harness.frame([&] { draw(id); }, at, false);
        harness.frame([&] { draw(id); }, at, true);
        harness.frame([&] { draw(id); }, at, false);
    }
    void click(std::string_view id, std::string_view label) {
        harness.frame([&] { draw(id); });
        const std::optional<ImVec2> at = centre_of(label);
        ASSERT_TRUE(at) << "no widget labelled " << label;
        click_at(id, *at);
    }
    // The textures the card painted in a frame with the pointer at `mouse`.
    std::vector<ImTextureID> textures_drawn(std::string_view id, ImVec2 mouse) {
        std::vector<ImTextureID> drawn;
        // The draw list is read inside the frame, while the card's window is still current.
        // Commands without elements paint nothing, and those with the font texture are text and
        // plain shapes, so what remains are the icons.
        harness.frame(
            [&] {
                draw(id);
                for (const ImDrawCmd& command : ImGui::GetWindowDrawList()->CmdBuffer)
                    if (command.ElemCount > 0 && command.TextureId != ImGui::GetIO().Fonts->TexID)
                        drawn.push_back(command.TextureId);
            },
            mouse);
        return drawn;
    }

    // Declared before the harness, so the maker is installed before the harness starts and is
    // destroyed after it.
    FakeTextures textures;
    ImGuiHarness harness;
    std::vector<std::string> opened;
};

TEST_F(AppCardTest, AClickOnTheCardOrItsIconOpensTheDetails) {
    click_at("trackloom", ImVec2(300, 240));  // the body's empty space
    EXPECT_EQ(app->selected_app, "trackloom");
    // Cleared between clicks, or the value left by the first would satisfy the checks that follow.
    app->selected_app.reset();
    click("trackloom", "Trackloom icon");
    EXPECT_EQ(app->selected_app, "trackloom");
    app->selected_app.reset();
    click("trackloom", "Trackloom");  // the title
    EXPECT_EQ(app->selected_app, "trackloom");
}

TEST_F(AppCardTest, ItsOwnControlsTakeTheirClicksWithoutOpeningTheDetails) {
    click("trackloom", "Website \u2197");
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(build::kWebsiteRoot)}));
    click("trackloom", "Install");
    // Either outcome counts as asking: a dialog that wants an answer first, or a command sent
    // straight to the backend.
    EXPECT_TRUE(app->dialog.has_value() || !state->submitted.empty()) << "the install was not asked for";
    click("trackloom", "\u2026");
    harness.frame([&] { draw("trackloom"); });
    ASSERT_TRUE(centre_of("Hide App")) << "the menu did not open";
    click("trackloom", "Hide App");
    EXPECT_TRUE(app->settings.hidden.contains("trackloom"));
    // The selection is never cleared in this test, so one check covers all four clicks above.
    EXPECT_FALSE(app->selected_app) << "a control's click reached the card";
}

TEST_F(AppCardTest, AnUnknownIdDrawsNothing) {
    harness.frame([&] { draw("no-such-app"); });
    EXPECT_TRUE(ui::access_records().empty());
    // Drawing a known app in the same harness shows that the empty records came from the unknown
    // id and not from a harness that records nothing.
    harness.frame([&] { draw("qiv-zelt"); });
    EXPECT_TRUE(centre_of("QIV Zelt details"));
}

TEST_F(AppCardTest, ANotInstalledAppIsGreyUntilThePointerIsOverIt) {
    const ImTextureID grey = ui::app_icon("trackloom", /*coloured=*/false);
    const ImTextureID colour = ui::app_icon("trackloom", /*coloured=*/true);
    // Null handles would make the comparisons below meaningless, so both icons must exist first.
    ASSERT_TRUE(grey && colour);
    EXPECT_EQ(textures_drawn("trackloom", ImVec2(-100, -100)), std::vector<ImTextureID>{grey});
    // The pointer is on empty space and not on the icon, so the whole card counts for hover. A
    // single frame is enough to switch the icon.
    EXPECT_EQ(textures_drawn("trackloom", ImVec2(300, 240)), std::vector<ImTextureID>{colour});
    EXPECT_EQ(textures_drawn("qiv-zelt", ImVec2(-100, -100)), std::vector<ImTextureID>{ui::app_icon("qiv-zelt", true)})
        << "an installed app wears its colour at rest";
}

TEST_F(AppCardTest, TheStatusChipFollowsTheStatusAndIsLeftOutWhenUpToDate) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"qiv-scope", "Not available here"}, {"trackloom", "Available to install"}, {"qiv-zelt", "Update available"}};
    for (const auto& [id, chip] : cases) {
        harness.frame([&] { draw(id); });
        EXPECT_TRUE(centre_of(chip)) << id;
    }
    harness.frame([&] { draw("marovela-piano"); });
    // The app's other controls are drawn as usual; only the chip with this label must be absent.
    EXPECT_FALSE(centre_of("Installed · up to date"));
}

}  // namespace
}  // namespace marovela::testing
