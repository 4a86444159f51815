// The details overlay's and drawer's geometry and texts: sheet size, scrim,
// neighbours, the lightbox's rectangle, the drawer's columns, description
// paragraphs, feature numbers, release facts and the notes dialog's size.
#include "ui/list/details_geometry.hpp"
#include "ui/list/details_panel.hpp"
#include "ui/list/notes_dialog.hpp"
#include "ui/list/release_facts.hpp"

#include "../app/ui_app_fixture.hpp"
#include "ui/app/app_entry.hpp"

#include <limits>

namespace marovela::testing {
namespace {

// The expected sizes imply a 64 by 40 margin and a cap of 1280 by 1000: 1000 x 700 gives 936 x
// 660. In small windows the margins shrink, so 400 x 250 still gives 384 x 242, and an empty
// window gives 1 x 1, not zero or less. The flag is set at a sheet width of 900 but not at 836.
TEST(DetailsSheet, SizeFollowsTheWindow) {
    struct Case {
        float w, h;
        ui::SheetSize expected;
    };
    const Case cases[] = {
        {1920, 1080, {1280, 1000, true}}, {1000, 700, {936, 660, true}}, {900, 600, {836, 560, false}},
        {500, 300, {480, 292, false}},    {400, 250, {384, 242, false}}, {964, 700, {900, 660, true}},
        {0, 0, {1, 1, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::sheet_size(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(DetailsSheet, ScrimFollowsTheOpening) {
    EXPECT_EQ(ui::scrim_alpha(0.5f, true), 85);
    EXPECT_EQ(ui::scrim_alpha(0.5f, false), 53);  // 52.5, half away from zero
    EXPECT_EQ(ui::scrim_alpha(1, true), 170);
    EXPECT_EQ(ui::scrim_alpha(1.4f, false), 105);
    EXPECT_EQ(ui::scrim_alpha(-1, true), 0);
    EXPECT_EQ(ui::scrim_alpha(std::numeric_limits<float>::quiet_NaN(), true), 0);
}

TEST(DetailsSheet, NeighboursWrapAround) {
    const std::vector<std::string_view> abc = {"a", "b", "c"};
    EXPECT_EQ(ui::drawer_neighbours(abc, "b").previous, "a");
    EXPECT_EQ(ui::drawer_neighbours(abc, "b").next, "c");
    EXPECT_EQ(ui::drawer_neighbours(abc, "c").next, "a");
    EXPECT_EQ(ui::drawer_neighbours(abc, "a").previous, "c");
    // With two apps, both directions lead to the same other one.
    const std::vector<std::string_view> two = {"a", "b"};
    EXPECT_EQ(ui::drawer_neighbours(two, "a").previous, "b");
    EXPECT_EQ(ui::drawer_neighbours(two, "a").next, "b");
    // A lone app has no neighbours rather than itself, and an id that isn't in the list has none
    // either.
    const std::vector<std::string_view> one = {"a"};
    EXPECT_FALSE(ui::drawer_neighbours(one, "a").previous);
    EXPECT_FALSE(ui::drawer_neighbours(one, "a").next);
    EXPECT_FALSE(ui::drawer_neighbours(abc, "d").next);
}

TEST(DetailsSheet, LightboxPicture) {
    // Width to height is 1.6 and the picture is centred: 1400 / 1.6 = 875, and (1080 - 875) / 2 =
    // 102.5 above it.
    EXPECT_EQ(ui::lightbox_rect(1920, 1080), (ui::LightboxRect{260, 102.5f, 1400, 875}));
    EXPECT_EQ(ui::lightbox_rect(800, 600), (ui::LightboxRect{112, 120, 576, 360}));
    EXPECT_EQ(ui::lightbox_rect(100, 100).width, 1);
    // The index counts from zero but is shown from one, and the position appears only with more
    // than one picture.
    EXPECT_EQ(ui::lightbox_caption("", 0, 1), "");
    EXPECT_EQ(ui::lightbox_caption("Mixer", 0, 1), "Mixer");
    EXPECT_EQ(ui::lightbox_caption("Mixer", 2, 5), "Mixer \u00B7 3/5");
    EXPECT_EQ(ui::lightbox_caption("", 2, 5), "3/5");
}

// Each mode takes off a fixed width and has its own minimum: 600 - 128 = 472, but 150 stops at 40;
// with the flag, 1000 - 452 = 548, but 600 stops at 200. The two section columns leave 32 of the
// 1000 between them.
TEST(DetailsDrawer, Columns) {
    EXPECT_FLOAT_EQ(ui::title_column_width(600, false), 472);
    EXPECT_FLOAT_EQ(ui::title_column_width(150, false), 40);
    EXPECT_FLOAT_EQ(ui::title_column_width(1000, true), 548);
    EXPECT_FLOAT_EQ(ui::title_column_width(600, true), 200);
    EXPECT_EQ(ui::section_columns(1000), (std::pair<float, float>{561, 407}));
}

TEST(DetailsDrawer, DescriptionParagraphsAndFeatureNumbers) {
    // Any run of blank or whitespace-only lines is one break, while a single newline stays inside
    // its paragraph.
    EXPECT_EQ(ui::description_paragraphs("First one.\n\n\n\n  \n\nSecond\none."),
              (std::vector<std::string_view>{"First one.", "Second\none."}));
    EXPECT_TRUE(ui::description_paragraphs(" \n\n ").empty());
    EXPECT_EQ(ui::feature_number(0), "01");
    EXPECT_EQ(ui::feature_number(8), "09");
    EXPECT_EQ(ui::feature_number(9), "10");
    EXPECT_EQ(ui::feature_number(99), "100");
}

TEST(NotesDialogSize, FollowsTheWindow) {
    EXPECT_EQ(ui::notes_dialog_size(600, 500), (ui::NotesDialogSize{536, 452}));
    EXPECT_EQ(ui::notes_dialog_size(1920, 1080), (ui::NotesDialogSize{880, 760}));
    EXPECT_EQ(ui::notes_dialog_size(10, 10), (ui::NotesDialogSize{1, 1}));
    // 720 x 500 at 314 %: the margins give way first, down to 8 a side.
    EXPECT_EQ(ui::notes_dialog_size(229, 159), (ui::NotesDialogSize{213, 143}));
    // 290 - 64 = 226 and 280 - 48 = 232 both fall below 240, so the margins shrink to keep 240
    // each way.
    EXPECT_EQ(ui::notes_dialog_size(290, 280), (ui::NotesDialogSize{240, 240}));
}

class ReleaseFacts : public UiAppTest {
protected:
    void SetUp() override {
        make();
        app->platform = {Os::Windows, Arch::X64};
    }
    // Builds the list afresh on every call, so a test sees its latest change to the platform or
    // the release.
    std::vector<ui::ReleaseFact> facts() {
        return ui::release_fact_list(*app, entry("marovela-piano"), *app_details_for("marovela-piano"));
    }
    // Takes a copy, so later edits to a test's own release count only once it is offered again.
    void offer(Release release) { entry("marovela-piano").release = ui::UiReleaseState::from(release_state(release)); }
};

TEST_F(ReleaseFacts, FactsInOrderAndLeftOutWithoutAValue) {
    // Without a release the list is empty, even though the platforms are known from the details.
    EXPECT_TRUE(facts().empty());
    Release release = release_of("2.1.0", {"marovela-piano-2.1.0-windows-x64-portable.zip"});
    release.assets[0].size_bytes = 1'610'612'736;
    offer(release);
    const std::string platforms(app_details_for("marovela-piano")->platforms);
    EXPECT_EQ(facts(), (std::vector<ui::ReleaseFact>{
                           {"Version", "2.1.0"}, {"Download", "1.5 GB"}, {"Platforms", platforms}}));
    // A publishing time adds "Released" right after the version, taking the list from three facts
    // to four.
    release.published_at = 1'767'225'600;
    offer(release);
    EXPECT_EQ(facts().size(), 4u);
    EXPECT_EQ(facts()[1].label, "Released");
    app->platform.os.reset();
    EXPECT_EQ(facts().size(), 3u);
}

// The package alone doesn't count as a download here, but an AppImage does; with no publishing
// time it comes second, straight after the version.
TEST_F(ReleaseFacts, ADebOnlyReleaseShowsNoDownloadOnLinux) {
    app->platform.os = Os::Linux;
    offer(release_of("2.1.0", {"marovela-piano-2.1.0-linux-x86_64.deb"}));
    for (const ui::ReleaseFact& fact : facts())
        EXPECT_NE(fact.label, "Download");
    offer(release_of("2.1.0", {"marovela-piano-2.1.0-linux-x86_64.AppImage"}));
    EXPECT_EQ(facts()[1].label, "Download");
}

// The unit is chosen from the byte count before rounding, so one byte short of a megabyte reads
// "1024 KB", not "1 MB". Half a kilobyte shows as 1 KB.
TEST(ReleaseFactSizes, BinaryUnits) {
    EXPECT_EQ(ui::size_text(512), "1 KB");
    EXPECT_EQ(ui::size_text(1'048'575), "1024 KB");
    EXPECT_EQ(ui::size_text(1'048'576), "1 MB");
    EXPECT_EQ(ui::size_text(1'073'741'823), "1024 MB");
    EXPECT_EQ(ui::size_text(1'610'612'736), "1.5 GB");
}

}  // namespace
}  // namespace marovela::testing
