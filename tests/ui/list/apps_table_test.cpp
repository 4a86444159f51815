// The apps table: what each cell shows in each row state, the sort markers, and
// scripted clicks on the header titles and the app cells.
#include "ui/list/apps_table.hpp"
#include "ui/list/table_cells.hpp"

#include "../app/ui_app_fixture.hpp"
#include "../kit/imgui_harness.hpp"
#include "ui/app/app_entry.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/list_catalogue.hpp"
#include "ui/text/local_date.hpp"
#include "support/zoom_case.hpp"
#include "ui/kit/theme.hpp"
#include "ui/window/keyboard_fixture.hpp"
#include "ui/window/main_window_fixture.hpp"

#include <imgui_internal.h>

#include <cfloat>
#include <cstring>

namespace marovela::testing {
namespace {

using ui::CellInk;
using ui::StatusTone;

// Covers the apps table from its cell texts up to its drawn pixels. The first fixture calls the
// cell functions on one entry whose release, install and job fields are set by hand. The second
// draws the table alone and clicks it through the accessibility records, which hold the positions
// of the last drawn frame, so a frame must be drawn before a widget can be found. The last two put
// the table in the main window, to check sideways scrolling and the keyboard's focus ring at
// several zooms.
constexpr std::string_view kZip = "marovela-piano-1.3.0-windows-x64-portable.zip";

class AppsTableCells : public UiAppTest {
protected:
    void SetUp() override {
        make();
        app->platform.os = Os::Windows;
        // System and architecture match the name of kZip, so a release carrying it has a file for
        // this machine and can be offered for install.
        app->platform.arch = Arch::X64;
        app->capabilities.installs_apps = true;
    }
    ui::AppEntry& piano() { return entry("marovela-piano"); }
    void release(std::string_view version, std::optional<std::int64_t> date = std::nullopt) {
        // Replaces the whole release state, so a date or a failed check set earlier does not carry
        // over.
        piano().release =
            ui::UiReleaseState::from(release_state(release_of(version, {std::string(kZip)}, date)));
    }
    // The status is worked out anew on each call, so a test can change the entry and ask again.
    ui::StatusLabel chip() { return ui::table_status(*app, piano(), ui::entry_status(*app, piano())); }
    ui::VersionCell version() { return ui::version_cell(piano(), ui::entry_status(*app, piano())); }
};

TEST_F(AppsTableCells, TheChipFollowsTheRowState) {
    struct Case {
        const char* name;
        std::optional<std::string_view> installed;
        std::optional<JobProgress> job;
        bool kept;
        ui::StatusLabel expected;
    };
    // A download or reconnect in progress decides the chip, and whether a version is installed
    // picks "Updating…" over "Downloading…". Without a job, a kept partial download reads as
    // paused. Verifying and installing leave the underlying status in place. The short, muted
    // "Installed" is for an idle row only: with a job running, the same status is written out in
    // full.
    const Case cases[] = {
        {"up to date, idle", "1.3.0", std::nullopt, false, {"Installed", StatusTone::Muted}},
        {"up to date, verifying", "1.3.0", JobProgress::of(JobProgress::Phase::Verifying), false,
         {"Installed · up to date", StatusTone::Positive}},
        {"update available", "1.2.0", std::nullopt, false, {"Update available", StatusTone::Attention}},
        {"updating", "1.2.0", JobProgress::downloading(1, 2), false, {"Updating…", StatusTone::Accent}},
        {"downloading", std::nullopt, JobProgress::downloading(1, 2), false, {"Downloading…", StatusTone::Accent}},
        {"reconnecting", std::nullopt, JobProgress::reconnecting(1, 2), false,
         {"Reconnecting…", StatusTone::Attention}},
        {"download paused", std::nullopt, std::nullopt, true, {"Download paused", StatusTone::Attention}},
        {"update paused", "1.2.0", std::nullopt, true, {"Update paused", StatusTone::Attention}},
        {"installing leaves the status", std::nullopt, JobProgress::of(JobProgress::Phase::Installing), false,
         {"Available to install", StatusTone::Accent}},
    };
    release("1.3.0");
    for (const Case& c : cases) {
        // Otherwise the chip would say "Checking…" whatever the other fields hold.
        piano().local_known = true;
        // The cases share one entry, so each pass sets installed, job and kept download again, to
        // nullopt where the case has none.
        piano().installed = c.installed ? std::optional(installed_at(*c.installed)) : std::nullopt;
        piano().job = c.job;
        piano().kept_download =
            c.kept ? std::optional(std::pair<std::uint64_t, std::uint64_t>(10, 100)) : std::nullopt;
        EXPECT_EQ(chip(), c.expected) << c.name;
    }
}

TEST_F(AppsTableCells, WhileTheLocalStateIsUnknownTheVersionStillShowsWhatTheEntryKnows) {
    release("1.3.0");
    piano().local_known = false;
    EXPECT_EQ(chip(), (ui::StatusLabel{"Checking…", StatusTone::Faint}));
    // With nothing known to be installed, the released version stands in, in faint ink.
    EXPECT_EQ(version(), (ui::VersionCell{"1.3.0", CellInk::Faint}));
    piano().installed = installed_at("1.2.0");
    // No arrow to 1.3.0 yet: the status is still unknown, so no update is claimed.
    EXPECT_EQ(version(), (ui::VersionCell{"1.2.0", CellInk::Text}));
}

TEST_F(AppsTableCells, VersionCellByState) {
    piano().local_known = true;
    EXPECT_EQ(version(), (ui::VersionCell{"\u2014", CellInk::Faint}));
    release("1.3.0");
    EXPECT_EQ(version(), (ui::VersionCell{"1.3.0", CellInk::Faint}));
    piano().installed = installed_at("1.2.0");
    // The arrow and the app's accent appear only for an update; once 1.3.0 is installed, the cell
    // goes back to a single version.
    EXPECT_EQ(version(), (ui::VersionCell{"1.2.0 \u2192 1.3.0", CellInk::AppAccent}));
    piano().installed = installed_at("1.3.0");
    EXPECT_EQ(version(), (ui::VersionCell{"1.3.0", CellInk::Text}));
    // Installed, but with a version that could not be told.
    piano().installed = installed_at(std::nullopt);
    EXPECT_EQ(version().text, "Installed");
}

TEST_F(AppsTableCells, ReleasedCellShowsTheDateAndHowLongAgo) {
    const std::int64_t now = state->now;
    EXPECT_EQ(ui::released_cell(piano(), now), (ui::ReleasedCell{"\u2014", std::nullopt}));
    release("1.3.0");
    // A release without a date looks the same as no release at all, and has no hover text.
    EXPECT_EQ(ui::released_cell(piano(), now), (ui::ReleasedCell{"\u2014", std::nullopt}));
    release("1.3.0", now - 3 * 86400);
    const ui::ReleasedCell cell = ui::released_cell(piano(), now);
    // Compared with the formatter's own result, because the local date depends on the time zone of
    // the machine running the test.
    EXPECT_EQ(cell.text, ui::format_local_date(now - 3 * 86400));
    EXPECT_EQ(cell.hover, ui::relative_time(now - 3 * 86400, now));
}

TEST_F(AppsTableCells, AFailedCheckGivesTheChipItsMessage) {
    EXPECT_FALSE(ui::table_status_hover(piano()));
    piano().release.kind = ui::UiReleaseState::Kind::CheckFailed;
    piano().release.message = "The server answered 503.";
    EXPECT_EQ(ui::table_status_hover(piano()), "Couldn't check for updates: The server answered 503.");
}

TEST(AppsTableHeader, SortMarkers) {
    struct Case {
        SortKey current;
        bool descending;
        SortKey column;
        bool hovered;
        ui::SortMarker expected;
    };
    // The expected values read: marker shown, pointing down, column is the current sort. The
    // current column shows its real direction, hovered or not. Another column shows a marker only
    // under the pointer, as a preview of what a click would do: Released would start descending,
    // Status ascending. In the last two cases the marker is absent.
    const Case cases[] = {
        {SortKey::Name, false, SortKey::Name, false, {true, false, true}},
        {SortKey::Released, true, SortKey::Released, false, {true, true, true}},
        {SortKey::Released, false, SortKey::Released, true, {true, false, true}},
        {SortKey::Name, false, SortKey::Status, true, {true, false, false}},
        {SortKey::Name, false, SortKey::Released, true, {true, true, false}},
        {SortKey::Name, true, SortKey::Status, false, {}},
        {SortKey::Suite, false, SortKey::Name, false, {}},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.sort = c.current;
        settings.sort_descending = c.descending;
        EXPECT_EQ(ui::sort_marker(settings, c.column, c.hovered), c.expected)
            << static_cast<int>(c.current) << " " << static_cast<int>(c.column);
    }
    // Drawn around (100, 50) with y growing downwards: the base is 7 wide, from 96.5 to 103.5.
    // Pointing down, it lies 2 above the centre and the tip 3 below, at 48 and 53; pointing up,
    // the same is mirrored to 52 and 47.
    EXPECT_EQ(ui::sort_marker_triangle(100, 50, true), (ui::Triangle{96.5f, 48, 103.5f, 48, 100, 53}));
    EXPECT_EQ(ui::sort_marker_triangle(100, 50, false), (ui::Triangle{96.5f, 52, 103.5f, 52, 100, 47}));
}

class AppsTableClicks : public UiAppTest {
protected:
    void SetUp() override {
        make();
        // Added after the piano, so Trackloom is index 1 and QIV Piano index 2 in the app list.
        add_apps({"trackloom", "qiv-piano"});
        app->settings.sort = SortKey::Name;
        app->settings.sort_descending = false;
    }
    void draw() {
        const std::size_t visible[] = {0, 1, 2};
        ui::apps_table(*app, visible, IM_COL32(128, 128, 128, 255));
    }
    std::optional<ImVec2> centre_of(std::string_view label) {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.label == label)
                return ImVec2((record.min.x + record.max.x) / 2, (record.min.y + record.max.y) / 2);
        return std::nullopt;
    }
    void click(std::string_view label) {
        // Draws once so that the records exist and match the current sort and selection before the
        // label is looked up.
        harness.frame([&] { draw(); });
        const std::optional<ImVec2> at = centre_of(label);
        // A failed ASSERT leaves only this helper; the calling test carries on and its later
        // checks run too.
        ASSERT_TRUE(at) << "no widget labelled " << label;
        // The pointer arrives, presses and lets go in separate frames, because Dear ImGui works
        // out hover and clicks from the change between frames.
        harness.frame([&] { draw(); }, *at, false);
        harness.frame([&] { draw(); }, *at, true);
        harness.frame([&] { draw(); }, *at, false);
    }
    ImGuiHarness harness{ThemeChoice::Dark, ImVec2(1100, 600)};
};

TEST_F(AppsTableClicks, HeaderTitlesSortAndReverse) {
    click("Released");
    EXPECT_EQ(app->settings.sort, SortKey::Released);
    // A first click on Released puts the newest on top, and the second click reverses it. The
    // other titles clicked here start ascending.
    EXPECT_TRUE(app->settings.sort_descending);
    click("Released");
    EXPECT_EQ(app->settings.sort, SortKey::Released);
    EXPECT_FALSE(app->settings.sort_descending);
    click("App");
    EXPECT_EQ(app->settings.sort, SortKey::Name);
    EXPECT_FALSE(app->settings.sort_descending);
    click("Status");
    EXPECT_EQ(app->settings.sort, SortKey::Status);
    EXPECT_FALSE(app->settings.sort_descending);
}

TEST_F(AppsTableClicks, TheVersionTitleIsNoButton) {
    // The title still has an accessibility record, or click() would fail; pressing it just leaves
    // the sort alone.
    click("Version");
    EXPECT_EQ(app->settings.sort, SortKey::Name);
    EXPECT_FALSE(app->settings.sort_descending);
}

TEST_F(AppsTableClicks, AnAppCellOpensAndSwitchesTheDrawer) {
    click("Trackloom details");
    EXPECT_EQ(app->selected_app, "trackloom");
    // Clicked while Trackloom's drawer is open: the selection moves over directly, without closing
    // first.
    click("QIV Piano details");
    EXPECT_EQ(app->selected_app, "qiv-piano");
    EXPECT_TRUE(state->submitted.empty());
}

TEST_F(AppsTableClicks, AnIndexPastTheListDrawsNoRow) {
    harness.frame([&] {
        // Index 7 lies past the three apps and is skipped, while the valid index after it still
        // gets its row. The piano is absent because its index is not in the list.
        const std::size_t visible[] = {7, 1};
        ui::apps_table(*app, visible, IM_COL32(128, 128, 128, 255));
    });
    EXPECT_TRUE(centre_of("Trackloom details"));
    EXPECT_FALSE(centre_of("Marovela Piano details"));
}

// The table in the main window's list: however narrow the window, the App column
// keeps its least width and the table scrolls sideways instead.
class AppsTableInTheWindow : public MainWindowTest {
protected:
    AppsTableInTheWindow() {
        use_list_catalogue(*app);
        app->settings.view = ViewMode::Table;
    }
    static const ImGuiWindow* table_window() {
        for (const ImGuiWindow* window : GImGui->Windows) {
            // Dear ImGui keeps windows that are no longer drawn, so only active ones count. A
            // child window's name begins with its parent's name and a slash, so a slash after the
            // match means a window inside the table, not the table itself.
            const char* found = window->Active ? std::strstr(window->Name, "apps-table") : nullptr;
            if (found != nullptr && std::strchr(found, '/') == nullptr) return window;
        }
        return nullptr;
    }
    float app_column_width() const {
        const ui::AccessRecord* title = find("App");
        // A missing title gives 0, which fails both width checks below.
        return title != nullptr ? title->max.x - title->min.x : 0;
    }
};

TEST_F(AppsTableInTheWindow, TheAppColumnKeepsItsLeastWidthAndTheTableScrollsSideways) {
    struct Case {
        ImVec2 window;
        bool sideways;
    };
    const Case cases[] = {{ImVec2(720, 500), true}, {ImVec2(900, 500), true}, {kDefaultWindow, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.x << " x " << c.window.y);
        resize(c.window);
        settle();
        const ImGuiWindow* table = table_window();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->ScrollMax.x > 0, c.sideways);
        // When the columns do not fit, App sits exactly at its least width of 220; with room to
        // spare it takes more.
        if (c.sideways)
            EXPECT_FLOAT_EQ(app_column_width(), 220);
        else
            EXPECT_GT(app_column_width(), 220);
        // The name shows whole, and the action column is reachable by scrolling.
        const ui::AccessRecord* name = find("Marovela Piano details");
        ASSERT_NE(name, nullptr);
        EXPECT_GE(name->max.x - name->min.x, 220);
    }

    // A sideways wheel over the rows moves the table, header and all.
    resize(ImVec2(720, 500));
    settle();
    const ui::AccessRecord* status = find("Status");
    ASSERT_NE(status, nullptr);
    // Copied out as a number, since the records are made again with every frame and the old
    // pointer must not be used after one.
    const float status_x = status->min.x;
    const ImVec2 over_rows = centre(*find("Marovela Piano details"));
    // Puts the pointer over the rows first, so that the wheel goes to the table.
    frame(over_rows);
    // A negative horizontal wheel scrolls to the right in Dear ImGui.
    ImGui::GetIO().MouseWheelH = -2;
    frame(over_rows);
    // One more frame, so that the records show where things lie after the scroll.
    frame(over_rows);
    ASSERT_NE(table_window(), nullptr);
    EXPECT_GT(table_window()->Scroll.x, 0);
    ASSERT_NE(find("Status"), nullptr);
    // The header moved left along with the rows, so titles stay above their columns.
    EXPECT_LT(find("Status")->min.x, status_x);
}

// The table in a window of that size on the screen at that zoom, driven by the
// keyboard.
class AppsTableRing : public KeyboardWindowTest, public ::testing::WithParamInterface<ZoomCase> {
protected:
    // The window is laid out in points, so the screen size is divided by the zoom: 720 x 500 at
    // 3.14 leaves about 229 x 159.
    AppsTableRing()
        : KeyboardWindowTest(ImVec2(GetParam().screen.x / GetParam().zoom, GetParam().screen.y / GetParam().zoom)) {
        use_list_catalogue(*app);
        app->settings.view = ViewMode::Table;
    }
};

// The keyboard's ring around a column title lies around it, outside the title's
// cell, and never over its text: the App column's title starts at the table's
// left edge, where the column's clipping once moved the ring's left side in,
// across the "A".
TEST_P(AppsTableRing, TheRingAroundAColumnTitleLeavesItsTextClear) {
    settle();
    // The limit of 60 ends the loop if Tab never reaches the title; the check that follows then
    // reports it.
    for (int i = 0; i < 60 && focused() != "App"; ++i) press(kTab);
    ASSERT_EQ(focused(), "App");
    const ui::AccessRecord* title = focused_record();
    ASSERT_NE(title, nullptr);
    const ui::Palette& palette = ui::effective_palette();
    // Alpha is masked off because the soft edges of a stroke carry its colour at a lower alpha and
    // must be found too.
    const ImU32 ring = ui::to_packed(palette.accent_text) & ~IM_COL32_A_MASK;
    const ImU32 ink = ui::to_packed(palette.text_strong) & ~IM_COL32_A_MASK;  // the current sort's title
    const ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    // Where the title's letters lie: its glyphs' corners in the cell's left part.
    ImRect text(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    // Reaches 6 points left of the cell to catch the ring, which lies outside it, and stops 60
    // points in, which keeps the ring's right side out when the column is at least 220 wide.
    const auto in_title = [&](const ImDrawVert& v) {
        return v.pos.x >= title->min.x - 6 && v.pos.x <= title->min.x + 60 && v.pos.y >= title->min.y &&
               v.pos.y <= title->max.y;
    };
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& vertex : data->CmdLists[l]->VtxBuffer)
            if ((vertex.col & ~IM_COL32_A_MASK) == ink && in_title(vertex)) text.Add(vertex.pos);
    // The box starts inside out, with its minimum above its maximum, and stays so if no vertex
    // matched.
    ASSERT_LT(text.Min.x, text.Max.x) << "no title drawn";
    // The ring's left side: its outer edge, and its inner one a stroke and the
    // stroke's soft edges further in.
    float ring_left = FLT_MAX;
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& vertex : data->CmdLists[l]->VtxBuffer)
            if ((vertex.col & ~IM_COL32_A_MASK) == ring && in_title(vertex)) ring_left = std::min(ring_left, vertex.pos.x);
    ASSERT_LT(ring_left, FLT_MAX) << "no ring beside the title";
    // ring_left is the ring's outermost point, so its width and 2 points for the soft edges are
    // added before comparing with the leftmost letter.
    EXPECT_LT(ring_left + ui::kFocusRingWidth + 2, text.Min.x) << "the ring lies over the title's text";
}

INSTANTIATE_TEST_SUITE_P(Zooms, AppsTableRing,
                         ::testing::Values(ZoomCase{"Default", ImVec2(1120, 760), 1.0f},
                                           ZoomCase{"Middle259", ImVec2(800, 560), 2.59f},
                                           ZoomCase{"Small314", ImVec2(720, 500), 3.14f}),
                         zoom_case_name);

}  // namespace
}  // namespace marovela::testing
