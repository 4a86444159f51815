// The frame's records as accessibility clients see them: each record's control,
// name, rectangle in physical pixels and state, the window's areas in order, and
// identities that the same controls keep from frame to frame.
#include "launcher/shell/access_snapshot.hpp"

#include "launcher/shell/shell_loop.hpp"
#include "ui/i18n/languages.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/imgui_harness.hpp"
#include "ui/kit/labels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marovela {
namespace {

using platform::AccessAreaKind;
using platform::AccessControl;
using ui::AccessArea;
using ui::AccessRecord;
using ui::AccessRole;

// Turns access records into snapshots and compares controls, areas, bounds and identities with
// what clients should get. Most tests start from the base record made here, with a rectangle from
// 10,20 to 30,25, and change only the fields they are about. Their records go straight to
// access_snapshot, so nothing has to be drawn. The last test takes its records from real controls,
// drawn twice in an ImGui harness, to see that identities last from one frame to the next.
AccessRecord record(AccessRole role, std::string label, ImGuiID id, AccessArea area = AccessArea::Main,
                    ImGuiID window = 0) {
    AccessRecord r{role, std::move(label), {10, 20}, {30, 25}, std::nullopt};
    // The visible part equals the whole rectangle, so a record counts as seen in full until a test
    // narrows it.
    r.visible_min = {10, 20};
    r.visible_max = {30, 25};
    r.id = id;
    r.area = area;
    r.area_window = window;
    return r;
}

class AccessSnapshotTest : public ::testing::Test {
protected:
    // The tests expect the areas' names in English. The current language is shared by the whole
    // process, so it is set before each test and not left to what ran earlier.
    void SetUp() override { i18n::set_current_language(*i18n::language_by_code("en")); }
};

TEST_F(AccessSnapshotTest, EachRecordBecomesAControlWithItsNameRectangleAndState) {
    // The loop's scale at a 1.5 monitor scale with the UI zoomed to 2.
    platform::DrawArea area;
    area.dpi_scale = 1.5f;
    // The two factors multiply: 1.5 * 2 = 3. These values are exact in binary, so the floats can
    // be compared for equality, and the expected rectangles below are all three times the
    // record's.
    const float scale = toolkit_scale(area, 2.0f);
    ASSERT_EQ(scale, 3.0f);

    struct Case {
        AccessRecord in;
        AccessControl control;
        platform::AccessElement expected;  // the fields besides control, name and rectangle
    };
    // Takes the record by value and returns the changed copy, so that a row of the table can be
    // written as one expression.
    const auto with = [](AccessRecord r, auto change) {
        change(r);
        return r;
    };
    // Seen whole unless a case says otherwise.
    const auto element = [](auto change) {
        platform::AccessElement e;
        // The record's rectangle times 3: 10, 20, 30 and 25 become 30, 60, 90 and 75.
        e.visible = {30, 60, 90, 75};
        change(e);
        return e;
    };
    // The same field means different things by role: selected becomes toggled for a check box but
    // selected for a list item. A check box that says nothing counts as not toggled, while a
    // progress indicator without progress gets no range at all.
    const std::vector<Case> cases = {
        {record(AccessRole::Label, "Marovela Piano", 1), AccessControl::Text, element([](auto&) {})},
        {record(AccessRole::Link, "Website ↗", 2), AccessControl::Hyperlink, element([](auto&) {})},
        {with(record(AccessRole::Button, "Install", 3), [](AccessRecord& r) { r.focused = r.focusable = true; }),
         AccessControl::Button, element([](auto& e) { e.focused = e.focusable = true; })},
        {with(record(AccessRole::ProgressIndicator, "Downloading", 4), [](AccessRecord& r) { r.progress = 0.25f; }),
         AccessControl::ProgressBar, element([](auto& e) { e.range = 0.25; })},
        {record(AccessRole::ProgressIndicator, "Preparing", 5), AccessControl::ProgressBar, element([](auto&) {})},
        {record(AccessRole::Image, "Marovela Piano icon", 6), AccessControl::Image, element([](auto&) {})},
        {with(record(AccessRole::CheckBox, "Start with the system", 7), [](AccessRecord& r) { r.selected = true; }),
         AccessControl::CheckBox, element([](auto& e) { e.toggled = true; })},
        {record(AccessRole::CheckBox, "Unset", 8), AccessControl::CheckBox,
         element([](auto& e) { e.toggled = false; })},
        {record(AccessRole::ComboBox, "Language", 9), AccessControl::ComboBox, element([](auto&) {})},
        {with(record(AccessRole::TextField, "Search apps", 10), [](AccessRecord& r) { r.value = "piano"; }),
         AccessControl::Edit, element([](auto& e) { e.value = "piano"; })},
        {with(record(AccessRole::Selectable, "Dark", 11), [](AccessRecord& r) { r.selected = false; }),
         AccessControl::ListItem, element([](auto& e) { e.selected = false; })},
        {with(record(AccessRole::Button, "Uninstall", 12), [](AccessRecord& r) { r.enabled = false; }),
         AccessControl::Button, element([](auto& e) { e.enabled = false; })},
        {with(record(AccessRole::Button, "Install", 13), [](AccessRecord& r) { r.covered = true; }),
         AccessControl::Button, element([](auto& e) { e.covered = true; })},
        {with(record(AccessRole::ComboBox, "Language", 14),
              [](AccessRecord& r) {
                  // A combo box carries two states at once, the chosen text and whether its list
                  // is open.
                  r.value = "Deutsch";
                  r.expanded = true;
              }),
         AccessControl::ComboBox, element([](auto& e) {
             e.value = "Deutsch";
             e.expanded = true;
         })},
        // Half of it under the list's end, and one scrolled wholly out of view.
        {with(record(AccessRole::Button, "Open", 15), [](AccessRecord& r) { r.visible_max.y = 22; }),
         AccessControl::Button, element([](auto& e) { e.visible.bottom = 66; })},
        {with(record(AccessRole::Button, "Learn more", 16), [](AccessRecord& r) { r.visible_min = r.visible_max = {}; }),
         AccessControl::Button, element([](auto& e) { e.visible = {}; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.label);
        const AccessRecord records[] = {c.in};
        // Each case has a snapshot to itself, so its only element is the one at index 0.
        const platform::AccessSnapshot snapshot = access_snapshot(records, scale);
        ASSERT_EQ(snapshot.elements.size(), 1u);
        platform::AccessElement expected = c.expected;
        expected.id = c.in.id;
        // An index into the snapshot's areas. The top bar has its place there even though this
        // snapshot holds no record for it.
        expected.area = 1;  // the main area, after the top bar
        expected.control = c.control;
        expected.name = c.in.label;
        // The whole rectangle stays the same in each case, also where the visible part is cut:
        // with visible_max.y at 22 the visible bottom is 22 * 3 = 66, while this bottom stays 75.
        expected.left = 30;
        expected.top = 60;
        expected.right = 90;
        expected.bottom = 75;
        EXPECT_EQ(snapshot.elements[0], expected);
    }
}

TEST_F(AccessSnapshotTest, TheFixedAreasComeFirstThenWhatOpenedOverThemWithTheirControlsInThatOrder) {
    // The records are out of order on purpose: Main comes before the top bar and again at the very
    // end, so the areas' order can't come from the order of drawing.
    const std::vector<AccessRecord> records = {
        record(AccessRole::Button, "Check for updates", 1, AccessArea::Main),
        record(AccessRole::Button, "Settings", 2, AccessArea::TopBar),
        record(AccessRole::Label, "Ready", 3, AccessArea::StatusBar),
        record(AccessRole::Label, "Install Marovela Piano", 4, AccessArea::Dialog, 77),
        record(AccessRole::Button, "Install", 5, AccessArea::Dialog, 77),
        record(AccessRole::Button, "Open", 6, AccessArea::Menu, 88),
        record(AccessRole::Button, "Install", 7, AccessArea::Main),
    };
    const platform::AccessSnapshot snapshot = access_snapshot(records, 1.0f);
    std::vector<std::pair<AccessAreaKind, std::string>> areas;
    // The dialog is named by the text of its label, "Install Marovela Piano". The menu holds only
    // a button, so it gets the general name of its kind.
    for (const platform::AccessArea& area : snapshot.areas) areas.emplace_back(area.kind, area.name);
    EXPECT_EQ(areas, (std::vector<std::pair<AccessAreaKind, std::string>>{
                         {AccessAreaKind::TopBar, "Top bar"},
                         {AccessAreaKind::Main, "Main area"},
                         {AccessAreaKind::StatusBar, "Status bar"},
                         {AccessAreaKind::Dialog, "Install Marovela Piano"},  // by its title
                         {AccessAreaKind::Menu, "Menu"}}));
    std::vector<std::pair<std::uint64_t, std::size_t>> elements;  // id, area
    for (const platform::AccessElement& element : snapshot.elements) elements.emplace_back(element.id, element.area);
    // Elements are grouped by area and keep the records' order within it. Ids 1 and 7 are both in
    // Main and so stand together, ahead of 3 in the status bar, although five records lie between
    // them.
    EXPECT_EQ(elements, (std::vector<std::pair<std::uint64_t, std::size_t>>{
                            {2, 0}, {1, 1}, {7, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 4}}));
    // Areas and elements must not share an identity, or an id alone wouldn't tell which of them is
    // meant.
    for (const platform::AccessArea& area : snapshot.areas)
        for (const platform::AccessElement& element : snapshot.elements) EXPECT_NE(area.id, element.id);
    // The areas keep their identities whatever else the frame shows.
    const std::vector<AccessRecord> fewer = {records[0], records[3]};
    // Only Main and the dialog have records now. The three fixed areas are made all the same, so
    // with the dialog there are four, and the menu is gone.
    const platform::AccessSnapshot next = access_snapshot(fewer, 1.0f);
    ASSERT_EQ(next.areas.size(), 4u);
    // The dialog is at index 3 in both snapshots, so the identities can be compared by position.
    for (std::size_t i = 0; i < next.areas.size(); ++i) EXPECT_EQ(next.areas[i].id, snapshot.areas[i].id);
}

TEST_F(AccessSnapshotTest, EachAreaCoversWhatItsWindowsCoverAndTellsWhetherItStopsClicksBehindIt) {
    // Adds the rectangle of the window that the record was drawn in. It is in the same unscaled
    // units as the record's own rectangle and says nothing about where the control lies.
    const auto in_window = [](AccessRecord r, ImVec2 min, ImVec2 max, bool covers = false) {
        r.area_min = min;
        r.area_max = max;
        r.area_covers_window = covers;
        return r;
    };
    const std::vector<AccessRecord> records = {
        in_window(record(AccessRole::Button, "Settings", 1, AccessArea::TopBar, 10), {0, 0}, {900, 48}),
        in_window(record(AccessRole::Button, "Install", 2, AccessArea::Main, 20), {0, 48}, {900, 532}),
        // A second window drawn into the main area, such as the toasts'.
        in_window(record(AccessRole::Button, "Downloaded", 3, AccessArea::Main, 21), {600, 400}, {900, 600}),
        in_window(record(AccessRole::Label, "Marovela Piano", 4, AccessArea::Sheet, 30), {100, 40}, {800, 520}, true),
        in_window(record(AccessRole::Button, "Open", 5, AccessArea::Menu, 40), {300, 200}, {500, 300}),
    };
    // Scale 2 doubles each bound, so an area left in unscaled units would show.
    const platform::AccessSnapshot snapshot = access_snapshot(records, 2.0f);
    struct Expected {
        AccessAreaKind kind;
        platform::AccessRect bounds;
        bool covers_window;
    };
    // Main spans both of its windows: 0,48 to 900,532 joined with 600,400 to 900,600 gives 0,48 to
    // 900,600, doubled 0,96 to 1800,1200. The status bar has no record and so empty bounds. The
    // sheet keeps its own bounds, and that it stops clicks beyond them is told only by
    // covers_window.
    const std::vector<Expected> expected = {
        {AccessAreaKind::TopBar, {0, 0, 1800, 96}, false},
        {AccessAreaKind::Main, {0, 96, 1800, 1200}, false},
        {AccessAreaKind::StatusBar, {}, false},
        {AccessAreaKind::Sheet, {200, 80, 1600, 1040}, true},
        {AccessAreaKind::Menu, {600, 400, 1000, 600}, false},
    };
    // Has to stop the test on a mismatch, as the loop below uses the same index for both lists.
    ASSERT_EQ(snapshot.areas.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(snapshot.areas[i].kind, expected[i].kind);
        EXPECT_EQ(snapshot.areas[i].bounds, expected[i].bounds);
        EXPECT_EQ(snapshot.areas[i].covers_window, expected[i].covers_window);
    }
}

TEST_F(AccessSnapshotTest, ATextDrawnAsAControlsOwnLabelIsNoElementOfItsOwn) {
    AccessRecord caption = record(AccessRole::Label, "Install folder", 1, AccessArea::Dialog, 77);
    // Without this mark a client would meet "Install folder" twice, once as a text and once as the
    // name of the edit field.
    caption.names_control = true;
    AccessRecord field = record(AccessRole::TextField, "Install folder", 2, AccessArea::Dialog, 77);
    field.value = "C:\\Apps";
    // The other two labels carry no mark and have to stay: the mark decides what is left out, not
    // the role or the place in the dialog.
    const std::vector<AccessRecord> records = {
        record(AccessRole::Label, "Marovela Piano", 3, AccessArea::Dialog, 77), caption, field,
        record(AccessRole::Label, "Apps are placed inside this folder.", 4, AccessArea::Dialog, 77)};
    const platform::AccessSnapshot snapshot = access_snapshot(records, 1.0f);
    std::vector<std::pair<std::string, AccessControl>> elements;
    for (const platform::AccessElement& element : snapshot.elements) elements.emplace_back(element.name, element.control);
    EXPECT_EQ(elements, (std::vector<std::pair<std::string, AccessControl>>{
                            {"Marovela Piano", AccessControl::Text},
                            {"Install folder", AccessControl::Edit},
                            {"Apps are placed inside this folder.", AccessControl::Text}}));
}

TEST_F(AccessSnapshotTest, TheSameControlsDrawnAgainKeepTheirIdentities) {
    testing::ImGuiHarness harness;
    // One body serves both frames, so that any difference between the snapshots comes from
    // access_snapshot or the records and not from what was drawn.
    const auto body = [] {
        ui::styled_button("Install", ui::ButtonStyle::Primary, 0);
        ui::mono_label("1.0.0", ui::kDarkPalette.text_muted);
        ui::mono_label("1.0.0", ui::kDarkPalette.text_muted);
        ui::text_link("Website", "https://example.com/");
    };
    harness.frame(body);
    // Taken before the next frame is drawn, since access_records then holds that frame's records
    // and no longer these.
    const platform::AccessSnapshot first = access_snapshot(ui::access_records(), 1.0f);
    harness.frame(body);
    const platform::AccessSnapshot second = access_snapshot(ui::access_records(), 1.0f);
    // One button, two labels and a link make four. This also guards the indexes 1 and 2 below,
    // which are the two equal labels.
    ASSERT_EQ(first.elements.size(), 4u);
    // Compares the snapshots as a whole, so the areas must match as well as the controls.
    EXPECT_EQ(first, second);
    // Identities can't come from the text alone, as both labels read "1.0.0" in the same colour.
    EXPECT_NE(first.elements[1].id, first.elements[2].id) << "the same text twice is two controls";
}

}  // namespace
}  // namespace marovela
