// The status line's text for each state, and the footer's link icons.
#include "ui/window/status_line.hpp"

#include "main_window_fixture.hpp"
#include "ui/kit/drawn_images.hpp"
#include "ui/kit/fake_textures.hpp"
#include "ui/kit/theme.hpp"
#include "ui/views/footer_links.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace marovela::testing {
namespace {

// Checks the status line's wording, its place in the drawn window and the footer's link icons. The
// fixture's tests set the app's state by hand, then read either the string from status_text, the
// list from footer_links or the access records of a drawn window. The FooterLinkIcons tests need
// no app: they draw one row in a bare harness and look at its records, images and colours.
class StatusLineTest : public MainWindowTest {
protected:
    // Release and source are set apart because the wording needs both: a feed source alone, with a
    // failed release state, must not bring the feed's name into the line.
    void feed_release(std::string_view id, ReleaseSource source) {
        ui::AppEntry& e = entry(id);
        e.release = ui::UiReleaseState::from(release_state(release_of("2.0.0")));
        e.source = source;
    }
};

TEST_F(StatusLineTest, SaysWhenAndWhenceTheListWasChecked) {
    add_apps({"trackloom"});
    // Ages count back from the same value status_text receives, so now - 5 reads as "just now"
    // however long the test takes.
    const std::int64_t now = state->now;
    ReleaseState failed;
    failed.kind = ReleaseState::Kind::CheckFailed;
    failed.message = "Couldn't reach the server.";
    struct Case {
        const char* name;
        bool running;
        std::optional<std::int64_t> last_check;
        std::uint8_t outcome;
        std::function<void()> apps;
        std::string expected;
    };
    // The cases also fix which state wins. A running check hides an earlier one, even with
    // last_check at now - 10, and outcome 3 replaces the feed's name although the piano's release
    // came from the feed.
    const Case cases[] = {
        {"never checked", false, std::nullopt, ui::kNoCheckFinished, [] {}, "Not checked yet"},
        {"first check runs", true, std::nullopt, ui::kNoCheckFinished, [] {}, "Checking for updates…"},
        {"a later check runs", true, now - 10, 0, [] {}, "Checking for updates…"},
        {"server unreachable", false, now - 5, 3,
         [&] { feed_release("marovela-piano", ReleaseSource::ReleaseFeed); },
         "Checked just now · server unreachable, last saved list shown"},
        {"from the feed", false, now - 5, 0, [&] { feed_release("marovela-piano", ReleaseSource::ReleaseFeed); },
         "Checked just now · using Marovela release feed"},
        {"from elsewhere only", false, now - 5, 0, [&] { feed_release("trackloom", ReleaseSource::GitHub); },
         "Checked just now"},
        {"every check failed", false, now - 5, 0,
         [&] {
             for (ui::AppEntry& e : app->apps) {
                 e.release = ui::UiReleaseState::from(failed);
                 e.source = ReleaseSource::ReleaseFeed;
             }
         },
         "Checked just now"},
    };
    for (const Case& c : cases) {
        // The apps outlive each case, so they are cleared first: otherwise the piano's feed
        // release would still be there in "from elsewhere only" and could bring the feed's name
        // into its line.
        for (ui::AppEntry& e : app->apps) {
            e.release = {};
            e.source = ReleaseSource::NoneYet;
        }
        app->check_running = c.running;
        app->settings.last_check = c.last_check;
        app->feed_check_outcome = c.outcome;
        // Runs after the clearing above, which would wipe what it sets.
        c.apps();
        EXPECT_EQ(ui::status_text(*app, now), c.expected) << c.name;
    }
}

TEST_F(StatusLineTest, TheLineShowsTheTextAndTheGlobeAtTheRightEnd) {
    settle();
    const ui::AccessRecord* text = find("Not checked yet");
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(text->min.x, 20);
    const ui::AccessRecord* globe = find("Website");
    ASSERT_NE(globe, nullptr);
    EXPECT_FLOAT_EQ(globe->max.x - globe->min.x, 25);
    EXPECT_FLOAT_EQ(globe->max.y - globe->min.y, 25);
    // The same 20-point margin as the text keeps on the left.
    EXPECT_FLOAT_EQ(globe->max.x, kDefaultWindow.x - 20);
    // Centred in the 34-point strip at the bottom.
    EXPECT_FLOAT_EQ((globe->min.y + globe->max.y) / 2, kDefaultWindow.y - 17);
    click("Website");
    ASSERT_EQ(links.size(), 1u);
    // Only the address's form is checked, so the site can move without breaking this test.
    EXPECT_TRUE(links[0].starts_with("https://"));
    EXPECT_TRUE(links[0].ends_with("/"));
}

TEST_F(StatusLineTest, ANarrowWindowClipsTheTextAndKeepsTheGlobe) {
    // Together with outcome 3 this gives a long text, too wide for the 300-point window set below.
    app->settings.last_check = state->now - 5;
    app->feed_check_outcome = 3;
    resize(ImVec2(300, 600));
    settle();
    const ui::AccessRecord* globe = find("Website");
    ASSERT_NE(globe, nullptr);
    EXPECT_FLOAT_EQ(globe->max.x, 300 - 20);
    // Clipping shortens the record's box, not its label, so the full text still finds it.
    const ui::AccessRecord* text = find("Checked just now · server unreachable, last saved list shown");
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(text->min.x, 20);
    // With a 25-point button ending at 280, the globe starts at 255 and the text must end by 247.
    EXPECT_LE(text->max.x, globe->min.x - 8);
}

TEST_F(StatusLineTest, TheFooterListsTheWebsiteAndTheCommunityWhenThereIsOne) {
    make();
    EXPECT_EQ(ui::footer_links(*app).size(), 1u);
    app->community_link = "https://discord.example/x";
    // Hides the fixture's own links, which holds the addresses opened by clicks.
    const std::vector<ui::FooterLink> links = ui::footer_links(*app);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].name, "Website");
    EXPECT_EQ(links[1].name, "Discord");
    EXPECT_EQ(links[1].tooltip, "Join the Marovela community on Discord");
    EXPECT_EQ(links[1].url, "https://discord.example/x");
}

TEST(FooterLinkIcons, OnlyLinksWithAnIconAreDrawnInListOrderEitherWay) {
    ImGuiHarness harness;
    FakeTextures textures;
    // The link without an icon stands first, so skipping it must not stop the two after it.
    const std::vector<ui::FooterLink> links = {
        {"Discord", "Chat", "Discord", "https://discord.example/x"},
        {"Website", "Website", "Website", "https://www.example.com/"},
        {"Code", "Source code", "GitHub", "https://code.example/x"},
    };
    for (const bool right_to_left : {false, true}) {
        harness.frame([&] {
            ui::begin_row(34, right_to_left);
            ui::footer_link_icons(links, 13);
            ui::end_row();
        });
        const auto records = ui::access_records();
        ASSERT_EQ(records.size(), 2u) << right_to_left;
        const auto globe = std::ranges::find(records, "Website", &ui::AccessRecord::label);
        const auto code = std::ranges::find(records, "Code", &ui::AccessRecord::label);
        ASSERT_NE(globe, records.end());
        ASSERT_NE(code, records.end());
        // 13 points of icon with 6 on either side: 6 + 13 + 6 = 25.
        EXPECT_FLOAT_EQ(globe->max.x - globe->min.x, 25);
        // The globe reads first, left of the other icon, in either direction.
        EXPECT_LE(globe->max.x, code->min.x) << right_to_left;
        // Each icon drawn 13 points square, 6 in from its button.
        const std::vector<DrawnImage> images = drawn_images();
        ASSERT_EQ(images.size(), 2u) << right_to_left;
        for (const DrawnImage& image : images) EXPECT_FLOAT_EQ(image.max.x - image.min.x, 13);
    }
    // An empty list must leave no record, not even those of the frames before.
    harness.frame([&] {
        ui::begin_row(34, false);
        ui::footer_link_icons({}, 13);
        ui::end_row();
    });
    EXPECT_TRUE(ui::access_records().empty());
}

TEST(FooterLinkIcons, TheGlobeTurnsStrongWhileHovered) {
    for (const ThemeChoice theme : {ThemeChoice::Dark, ThemeChoice::Light}) {
        ImGuiHarness harness(theme);
        FakeTextures textures;
        const std::vector<ui::FooterLink> links = {{"Website", "Website", "Website", "https://www.example.com/"}};
        auto body = [&] {
            ui::begin_row(34, false);
            ui::footer_link_icons(links, 13);
            ui::end_row();
        };
        // Read once the harness has its theme, since the expected colours differ between dark and
        // light.
        const ui::Palette& palette = ui::effective_palette();
        const ImU32 strong = ui::to_packed(palette.dark ? ui::opaque(255, 255, 255) : ui::opaque(0, 0, 0));
        const ImU32 faint = ui::to_packed(palette.text_faint);
        auto rest = harness.frame(body);
        EXPECT_TRUE(has_colour(rest, faint));
        // Its absence at rest ties the strong colour found later to the hovering.
        EXPECT_FALSE(has_colour(rest, strong));
        // This frame goes unchecked: the toolkit needs one to see what lies under a pointer that
        // moved. The 12 is about half the 25-point button.
        harness.frame(body, ImVec2(4 + 12, 4 + 12));
        auto hovered = harness.frame(body, ImVec2(4 + 12, 4 + 12));
        EXPECT_TRUE(has_colour(hovered, strong));
    }
}

}  // namespace
}  // namespace marovela::testing
