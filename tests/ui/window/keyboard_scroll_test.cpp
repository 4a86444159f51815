// The keyboard in scrolled areas: the arrows reach every control of a list that
// overflows its window, and the list scrolls so that the control taking the
// keyboard shows whole, with its ring; a control out of view never acts.
#include "keyboard_fixture.hpp"

#include "ui/kit/keyboard/stops.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace marovela::testing {
namespace {

// How far the focus ring reaches outside its control.
constexpr float kRingReach = ui::kFocusRingGap + ui::kFocusRingWidth;

// The label of the control with the keyboard when it shows nothing and a tooltip
// shows all the same, or "".
std::string keyboard_tooltip_of_hidden_control() {
    const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    if (tooltip == nullptr || !tooltip->Active) return "";
    const ImGuiContext& g = *GImGui;
    if (g.NavWindow == nullptr || g.NavId == 0) return "";
    const ImRect& rel = g.NavWindow->NavRectRel[g.NavLayer];
    const ImVec2 at = g.NavWindow->DC.CursorStartPos;
    const ImRect control(ImVec2(rel.Min.x + at.x, rel.Min.y + at.y), ImVec2(rel.Max.x + at.x, rel.Max.y + at.y));
    if (control.Overlaps(g.NavWindow->InnerClipRect)) return "";
    for (const ui::AccessRecord& record : ui::access_records())
        if (record.id == g.NavId) return record.label;
    return "(hidden)";
}

// Whether the control and its ring lie wholly inside the rectangle.
bool wholly_inside(const ui::AccessRecord& control, ImVec2 min, ImVec2 max) {
    return control.min.x - kRingReach >= min.x && control.min.y - kRingReach >= min.y &&
           control.max.x + kRingReach <= max.x && control.max.y + kRingReach <= max.y;
}

// Whether the control of a scrolled area shows whole, and its ring too above and
// below wherever the area can scroll to make room for it: at the area's ends,
// and on its sides, the ring runs inside the control's edge.
bool shown_with_ring(const ui::AccessRecord& control, const ImGuiWindow& area, ImRect view) {
    view.Min.x -= kRingReach;
    view.Max.x += kRingReach;
    if (area.Scroll.y <= 0) view.Min.y -= kRingReach;
    if (area.Scroll.y >= area.ScrollMax.y) view.Max.y += kRingReach;
    return wholly_inside(control, view.Min, view.Max);
}

struct ListCase {
    const char* name;
    ImVec2 display;
    ViewMode view;
};

class ListKeyboardTest : public KeyboardWindowTest, public ::testing::WithParamInterface<ListCase> {
protected:
    ListKeyboardTest() : KeyboardWindowTest(GetParam().display) {
        every_app_installable();
        app->settings.view = GetParam().view;
    }

    // The app whose card or table row holds the control: the "details" area whose
    // rows the control's centre lies in, and whose columns too where two share them.
    std::string owner(const ui::AccessRecord& control) const {
        const ImVec2 c = centre(control);
        std::vector<const ui::AccessRecord*> rows;
        for (const ui::AccessRecord& record : ui::access_records()) {
            if (record.role != ui::AccessRole::Button || !record.label.ends_with(" details")) continue;
            if (c.y < record.min.y || c.y > record.max.y) continue;
            if (c.x >= record.min.x && c.x <= record.max.x) return name_of(record);
            rows.push_back(&record);
        }
        return rows.size() == 1 ? name_of(*rows[0]) : "";
    }

    static std::string name_of(const ui::AccessRecord& details) {
        return details.label.substr(0, details.label.size() - std::string_view(" details").size());
    }

    // Whether the control of the list shows whole, with its ring: in the list's
    // area, and in the table in its own area below the row of titles.
    bool shown(const ui::AccessRecord& control) const {
        ImGuiWindow* list = child_area("##app-list");
        if (list == nullptr) return false;
        if (GetParam().view == ViewMode::Grid) return shown_with_ring(control, *list, list->InnerClipRect);
        ImGuiWindow* table = child_area("apps-table");
        if (table == nullptr) return false;
        ImRect view = table->InnerClipRect;
        const ui::AccessRecord* title = find("App");
        // The row of titles stays at the table's top, above the rows scrolled.
        if (title != nullptr && control.max.y <= title->max.y + 0.5f) return control.min.y >= table->InnerClipRect.Min.y - 0.5f;
        // A row scrolled partly under the titles shows only in part.
        if (title != nullptr) view.Min.y = std::max(view.Min.y, title->max.y);
        return shown_with_ring(control, *table, view) && shown_with_ring(control, *list, list->InnerClipRect);
    }

    // Where the rows of the table drawn in the window show from, below the row
    // of titles that stays as they scroll.
    static float rows_top(const ImGuiWindow& window) {
        ImGuiContext& g = *GImGui;
        for (int i = 0; i < g.Tables.GetMapSize(); ++i)
            if (const ImGuiTable* table = g.Tables.TryGetMapData(i); table != nullptr && table->InnerWindow == &window)
                return table->Bg2ClipRectForDrawCmd.Min.y;
        return window.InnerClipRect.Min.y;
    }

    static bool in_list(const ui::AccessRecord& control) {
        ImGuiWindow* list = child_area("##app-list");
        return list != nullptr && list->Rect().Contains(centre(control));
    }

    std::set<std::string> installs_seen;

    float list_scroll() const {
        float scroll = 0;
        if (ImGuiWindow* list = child_area("##app-list")) scroll += list->Scroll.y;
        if (ImGuiWindow* table = child_area("apps-table")) scroll += table->Scroll.y;
        return scroll;
    }

    // Presses the key and checks that the control now holding the keyboard
    // shows whole, with its ring (one taller than the list's view, a card in a
    // short list or a row below the table's titles, shows from its top).
    // Returns whether the focus or the list moved.
    bool step(int key, std::set<std::string>& installs) {
        const std::string before = focus_key();
        const float scroll = list_scroll();
        press(key);
        const ui::AccessRecord* now = focused_record();
        ImRect view = child_area("##app-list") != nullptr ? child_area("##app-list")->InnerClipRect : ImRect();
        // In the table, the rows scroll below its row of titles.
        if (ImGuiWindow* table = GetParam().view == ViewMode::Table ? child_area("apps-table") : nullptr)
            view.Min.y = std::min(std::max(view.Min.y, rows_top(*table)), view.Max.y);
        if (now != nullptr && in_list(*now) && now->max.y - now->min.y + 12 > view.GetHeight()) {
            EXPECT_TRUE(now->min.y >= view.Min.y && now->min.y < view.Min.y + 24)
                << now->label << " of " << owner(*now) << " at " << now->min.y << " with the list showing from "
                << view.Min.y;
        } else if (now != nullptr && in_list(*now)) {
            EXPECT_TRUE(shown(*now)) << now->label << " of " << owner(*now) << " at " << now->min.y << ".."
                                     << now->max.y << " with the list showing "
                                     << child_area("##app-list")->InnerClipRect.Min.y << ".."
                                     << child_area("##app-list")->InnerClipRect.Max.y;
            if (now->label == "Install") installs.insert(owner(*now));
        }
        return focus_key() != before || list_scroll() != scroll;
    }

    // The apps in the list's order and the number of its columns, from a window
    // tall enough to show it all.
    std::vector<std::string> list_order(int& columns) {
        resize(ImVec2(GetParam().display.x, 6000));
        settle();
        std::vector<const ui::AccessRecord*> cards;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.role == ui::AccessRole::Button && record.label.ends_with(" details")) cards.push_back(&record);
        std::ranges::sort(cards, [](const ui::AccessRecord* a, const ui::AccessRecord* b) {
            return a->min.y != b->min.y ? a->min.y < b->min.y : a->min.x < b->min.x;
        });
        std::vector<std::string> order;
        for (const ui::AccessRecord* card : cards) order.push_back(name_of(*card));
        columns = static_cast<int>(std::ranges::count_if(
            cards, [&](const ui::AccessRecord* card) { return card->min.y == cards[0]->min.y; }));
        resize(GetParam().display);
        settle();
        return order;
    }

    // Up to the toolbar and along it to the search field (from a banner above
    // the toolbar, Down goes back to it).
    bool to_search_field() {
        for (int i = 0; i < 8 && step(kUp, installs_seen); ++i) {}
        for (int i = 0; i < 4 && focused() == "Dismiss"; ++i) step(kDown, installs_seen);
        for (int i = 0; i < 8 && focused() != "Search apps"; ++i) step(kRight, installs_seen);
        for (int i = 0; i < 8 && focused() != "Search apps"; ++i) step(kLeft, installs_seen);
        return focused() == "Search apps";
    }

    // The wheel over the list, until it has scrolled by at least that share of
    // what it can scroll; then the pointer leaves.
    void wheel_list_by(float share) {
        ImGuiWindow* list = child_area("##app-list");
        ASSERT_NE(list, nullptr);
        ImGuiWindow* table = child_area("apps-table");
        const float range = list->ScrollMax.y + (table != nullptr ? table->ScrollMax.y : 0);
        const float target = list_scroll() + share * range;
        const ImVec2 over = list->InnerClipRect.GetCenter();
        for (int i = 0; i < 200 && list_scroll() < target; ++i) frame(over, false, -1);
        for (int i = 0; i < 3; ++i) frame();
        ASSERT_GE(list_scroll(), target);
    }

    // From the search field, Down after Down to the list's last row, each
    // moving the ring to a control in view below the last.
    void expect_each_down_moves_the_ring() {
        int columns = 0;
        const std::vector<std::string> order = list_order(columns);
        ASSERT_GT(columns, 0);
        const auto last_row = [&](const std::string& name) {
            const auto found = std::ranges::find(order, name);
            const auto at = static_cast<int>(found - order.begin());
            return found != order.end() && at / columns == static_cast<int>(order.size() - 1) / columns;
        };
        ASSERT_TRUE(to_search_field()) << "the keyboard is on " << focused();
        std::string path = focus_key();
        for (int i = 0; i < 200; ++i) {
            const ui::AccessRecord* before = focused_record();
            ASSERT_NE(before, nullptr) << "the keyboard went out of view:" << path;
            const std::string was = focus_key();
            const std::string was_owner = owner(*before);
            const float was_at = centre(*before).y + list_scroll();
            const float scroll = list_scroll();
            step(kDown, installs_seen);
            if (focus_key() == was && list_scroll() == scroll) break;
            // Below the last row there is nothing to move to, only the list's end.
            if (focus_key() == was) {
                ASSERT_TRUE(last_row(was_owner)) << "Down only scrolled the list:" << path;
                continue;
            }
            const ui::AccessRecord* now = focused_record();
            ASSERT_NE(now, nullptr) << "the keyboard went out of view:" << path;
            EXPECT_GE(centre(*now).y + list_scroll(), was_at - 1) << now->label << " lies above " << was << ":" << path;
            path += " > " + focus_key();
        }
        ImGuiWindow* list = child_area("##app-list");
        ASSERT_NE(list, nullptr);
        EXPECT_GE(list->Scroll.y, list->ScrollMax.y - 1) << "Down stopped before the list's end:" << path;
        ASSERT_NE(focused_record(), nullptr);
        EXPECT_TRUE(last_row(owner(*focused_record()))) << path;
    }

    // The test of that name below.
    void expect_arrows_reach_every_apps_buttons() {
        int columns = 0;
        const std::vector<std::string> order = list_order(columns);
        ASSERT_EQ(order.size(), app->apps.size());
        const auto index = [&](const std::string& name) {
            const auto found = std::ranges::find(order, name);
            return found == order.end() ? -1 : static_cast<int>(found - order.begin());
        };

        // Up to the toolbar, and along it to the search field at its end.
        std::set<std::string> installs;
        for (int i = 0; i < 8 && step(kUp, installs); ++i) {}
        for (int i = 0; i < 8 && focused() != "Search apps"; ++i) step(kRight, installs);
        ASSERT_EQ(focused(), "Search apps");

        // Each app's menu in turn, by the arrows a reader would take towards it,
        // and the Install beside it where the app has one.
        std::set<std::string> installable;
        for (int target = 0; target < static_cast<int>(order.size()); ++target) {
            const std::string menu = "\u2026@" + order[target];
            for (int i = 0; i < 40 && focus_key() != menu; ++i) {
                const ui::AccessRecord* now = focused_record();
                ASSERT_NE(now, nullptr) << "the keyboard went out of view";
                const int at = index(owner(*now));
                int key = kDown;
                if (at >= 0 && at / columns > target / columns)
                    key = kUp;
                else if (at >= 0 && at / columns == target / columns && at != target)
                    key = at < target ? kRight : kLeft;
                else if (at == target && (now->label == "Install" || GetParam().view == ViewMode::Table))
                    key = kRight;  // along the card's action row, or the table's row
                step(key, installs);
            }
            ASSERT_EQ(focus_key(), menu);
            for (const ui::AccessRecord& record : ui::access_records())
                if (record.label == "Install" && owner(record) == order[target]) installable.insert(order[target]);
            if (!installable.contains(order[target])) continue;
            step(kLeft, installs);
            EXPECT_EQ(focus_key(), "Install@" + order[target]);
            step(kRight, installs);
        }
        EXPECT_GE(installable.size(), 3u);
        EXPECT_EQ(installs, installable);

        // The last app of the list is one to install.
        ASSERT_TRUE(installable.contains(order.back()));
        step(kLeft, installs);
        ASSERT_EQ(focus_key(), "Install@" + order.back());
        press(kEnter);
        ASSERT_TRUE(app->dialog.has_value());
        const auto* install = std::get_if<ui::dialogs::Install>(&*app->dialog);
        ASSERT_NE(install, nullptr);
        const ui::AppEntry* shown = app->find_app(install->app_id);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->catalogue->name, order.back());
    }

    // The test of that name below.
    void expect_arrows_start_in_view_after_the_wheel() {
        ASSERT_TRUE(to_search_field());
        // Onto the first card, or the table's first row below its titles.
        for (int i = 0; i < 4 && (focused_record() == nullptr || owner(*focused_record()).empty()); ++i)
            step(kDown, installs_seen);
        ASSERT_TRUE(focused_record() != nullptr && in_list(*focused_record())) << focused();
        const std::string first_card = focus_key();

        for (const int key : {kDown, kUp}) {
            SCOPED_TRACE(key == kDown ? "Down" : "Up");
            wheel_list_by(0.4f);
            ASSERT_TRUE(focused_record() == nullptr || !shown(*focused_record())) << focused() << " still shows";
            step(key, installs_seen);
            const ui::AccessRecord* now = focused_record();
            ASSERT_NE(now, nullptr);
            ASSERT_TRUE(in_list(*now)) << now->label;
            EXPECT_NE(focus_key(), first_card);
            EXPECT_TRUE(shown(*now)) << now->label;
            // No control in view lies wholly above it (Down) or below it (Up).
            const ui::AccessRecord* title = find("App");
            for (const ui::AccessRecord& other : ui::access_records()) {
                if (!other.focusable || !other.enabled || !in_list(other) || !shown(other) || owner(other).empty())
                    continue;
                // The table's titles stay above the rows scrolled under them.
                if (title != nullptr && other.max.y <= title->max.y + 0.5f) continue;
                const bool passed_over = key == kDown ? other.max.y <= now->min.y : other.min.y >= now->max.y;
                EXPECT_FALSE(passed_over) << other.label << " of " << owner(other) << " in view, and " << now->label
                                          << " of " << owner(*now) << " took the keyboard";
            }
        }

        for (const int key : {kDown, kUp}) {
            SCOPED_TRACE(key == kDown ? "End, Down" : "End, Up");
            step(kEnd, installs_seen);
            ASSERT_NE(focused_record(), nullptr) << "End left no ring";
            step(key, installs_seen);
            const ui::AccessRecord* now = focused_record();
            ASSERT_NE(now, nullptr) << "no ring after End";
            if (in_list(*now)) {
                EXPECT_TRUE(shown(*now)) << now->label;
            }
        }
    }

    // The focused control and its place, so that two Install buttons differ.
    std::string focus_key() const {
        const ui::AccessRecord* now = focused_record();
        return now == nullptr ? "" : now->label + "@" + owner(*now);
    }
};

// From the search field the arrows take the keyboard to every app's buttons in
// the list's order, its menu and, where the app can be installed here, its
// Install; each control on the way shows whole with its ring as it takes the
// keyboard, the list scrolling to show it. The last app's Install, taken by
// Enter, opens its install dialog.
TEST_P(ListKeyboardTest, TheArrowsReachEveryAppsButtonsInOrderAndTheListScrollsToShowThem) {
    expect_arrows_reach_every_apps_buttons();
}

// Every Down from the search field moves the ring to the next control down the
// list, shown whole with its ring: no press only scrolls while the next control
// lies within a view's height, and the last row is reached.
TEST_P(ListKeyboardTest, EachDownFromTheSearchFieldMovesTheRingDownTheListToAControlInView) {
    expect_each_down_moves_the_ring();
}

// A banner above the list leaves it a view shorter than a card's picture: Down
// still moves the ring from control to control, where reading the list by line
// would only scroll it while the ring stayed on the search field.
TEST_P(ListKeyboardTest, WithABannerAboveTheListEachDownStillMovesTheRing) {
    show_two_banners();
    ASSERT_NE(find("Dismiss"), nullptr);
    ASSERT_NE(child_area("##app-list"), nullptr);
    EXPECT_LT(child_area("##app-list")->InnerClipRect.GetHeight(), 240) << "the list shows more than the banner leaves it";
    expect_each_down_moves_the_ring();
}
// The wheel scrolls the list away from the control with the keyboard: the next
// Down lands on the first control in view, Up on the last; End, then either
// arrow, leaves the ring in view.
TEST_P(ListKeyboardTest, AfterTheListScrollsAwayTheArrowsStartFromTheControlsInView) {
    expect_arrows_start_in_view_after_the_wheel();
}

// 900 x 560, and the default size at 150 %: the window's points are its pixels
// divided by the zoom.
INSTANTIATE_TEST_SUITE_P(
    SmallWindows, ListKeyboardTest,
    ::testing::Values(ListCase{"Grid900x560", ImVec2(900, 560), ViewMode::Grid},
                      ListCase{"GridZoom150", ImVec2(1120 / 1.5f, 760 / 1.5f), ViewMode::Grid},
                      ListCase{"Table900x560", ImVec2(900, 560), ViewMode::Table},
                      ListCase{"TableZoom150", ImVec2(1120 / 1.5f, 760 / 1.5f), ViewMode::Table}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// 900 x 560 at 150 %: the list shows less than a card's height, and the toolkit,
// scoring a card by the strip of it in view, would take the card itself for the
// control beside its Install.
class ZoomedSmallWindowListKeyboardTest : public ListKeyboardTest {};

TEST_P(ZoomedSmallWindowListKeyboardTest, TheArrowsReachEveryAppsButtonsInOrderAndTheListScrollsToShowThem) {
    expect_arrows_reach_every_apps_buttons();
}

TEST_P(ZoomedSmallWindowListKeyboardTest, EachDownFromTheSearchFieldMovesTheRingDownTheListToAControlInView) {
    expect_each_down_moves_the_ring();
}

// Two banners there leave no room below them and the toolbar: the list keeps
// room for a row of its controls and the main area scrolls, banners and
// toolbar with the list, so that Down from the search field reaches the list's
// controls, each shown with its ring, and Up goes back to the banners.
TEST_P(ZoomedSmallWindowListKeyboardTest, UnderTwoBannersTheListKeepsRoomAndTheMainAreaScrolls) {
    show_two_banners();
    ASSERT_TRUE(to_search_field()) << "the keyboard is on " << focused();
    for (int i = 0; i < 4 && (focused_record() == nullptr || !in_list(*focused_record())); ++i)
        step(kDown, installs_seen);
    ASSERT_TRUE(focused_record() != nullptr && in_list(*focused_record())) << "the keyboard is on " << focused();
    ImGuiWindow* list = child_area("##app-list");
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->Size.y, 120) << "the list's view";
    for (int i = 0; i < 4; ++i) {
        const std::string was = focus_key();
        step(kDown, installs_seen);
        ASSERT_NE(focused_record(), nullptr) << "the keyboard went out of view from " << was;
        EXPECT_NE(focus_key(), was);
    }
    for (int i = 0; i < 40 && focused() != "Dismiss"; ++i) step(kUp, installs_seen);
    ASSERT_EQ(focused(), "Dismiss");
    const ui::AccessRecord* dismiss = focused_record();
    ImGuiWindow* central = ImGui::FindWindowByName("##central");
    ASSERT_NE(central, nullptr);
    EXPECT_TRUE(wholly_inside(*dismiss, central->InnerClipRect.Min, central->InnerClipRect.Max))
        << "Dismiss at " << dismiss->min.y << ".." << dismiss->max.y << " with the main area showing "
        << central->InnerClipRect.Min.y << ".." << central->InnerClipRect.Max.y;
}

TEST_P(ZoomedSmallWindowListKeyboardTest, AfterTheListScrollsAwayTheArrowsStartFromTheControlsInView) {
    expect_arrows_start_in_view_after_the_wheel();
}

INSTANTIATE_TEST_SUITE_P(
    SmallZoomedWindows, ZoomedSmallWindowListKeyboardTest,
    ::testing::Values(ListCase{"Grid900x560Zoom150", ImVec2(900 / 1.5f, 560 / 1.5f), ViewMode::Grid},
                      ListCase{"Table900x560Zoom150", ImVec2(900 / 1.5f, 560 / 1.5f), ViewMode::Table}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// Release notes of many changes, most of them under the expander.
std::string many_changes(int count) {
    std::string notes = "## What changed\n\n";
    for (int i = 1; i <= count; ++i) notes += "- Change " + std::to_string(i) + " to the app\n";
    return notes;
}

class NotesKeyboardTest : public KeyboardWindowTest {
protected:
    NotesKeyboardTest() : KeyboardWindowTest(ImVec2(900, 560)) {
        ui::AppEntry& piano = entry("marovela-piano");
        piano.local_known = true;
        Release release = release_of("2.0.0");
        release.notes = many_changes(80);
        release.html_url = "https://example.org/releases/v2.0.0";
        piano.release = ui::UiReleaseState::from(release_state(release));
    }

    static ImGuiWindow* notes() { return child_area("notes-dialog-scroll"); }

    const ui::AccessRecord* expander() const {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.label.starts_with("Show ") && record.label.ends_with(" more changes")) return &record;
        return nullptr;
    }
};

// Long notes read by the keyboard: Down scrolls by a line where no control lies
// below within the view, PageDown by a page, End to the bottom and Home back;
// the keyboard stays where it was, and Space on the expander scrolled out of view
// leaves it open.
TEST_F(NotesKeyboardTest, TheKeysScrollTheNotesAndSpaceOnTheHiddenExpanderDoesNothing) {
    app->dialog = ui::dialogs::Notes{"marovela-piano"};
    for (int i = 0; i < 10; ++i) frame();
    // The dialog starts on Close; the expander lies above it, in view.
    ASSERT_NE(expander(), nullptr);
    const std::string label = expander()->label;
    ASSERT_TRUE(reach(label));
    press(kSpace);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_NE(find("Change 80 to the app"), nullptr) << "the expander opened";
    ImGuiWindow* area = notes();
    ASSERT_NE(area, nullptr);
    ASSERT_GT(area->ScrollMax.y, 0);
    const float line = area->CalcFontSize() + ImGui::GetStyle().ItemSpacing.y;
    const float page = area->InnerClipRect.GetHeight();

    // Down: nothing lies below the expander within the view but text.
    float before = area->Scroll.y;
    press(kDown);
    EXPECT_EQ(focused(), label);
    EXPECT_NEAR(area->Scroll.y - before, line, 0.5f);
    before = area->Scroll.y;
    press(kDown);
    EXPECT_NEAR(area->Scroll.y - before, line, 0.5f);
    // Up scrolls back the same way until the expander's line shows.
    before = area->Scroll.y;
    press(kUp);
    EXPECT_NEAR(area->Scroll.y - before, -line, 0.5f);

    before = area->Scroll.y;
    press(kPageDown);
    EXPECT_EQ(focused(), "") << "the expander went out of view, and its ring with it, and no control shows in the notes";
    EXPECT_GT(area->Scroll.y - before, page - 2 * line);
    EXPECT_LE(area->Scroll.y - before, page);
    const float paged = area->Scroll.y;
    for (const int key : {kSpace, kEnter}) {
        press(key);
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_NE(find("Change 80 to the app"), nullptr) << "the hidden expander closed the notes";
        EXPECT_FLOAT_EQ(area->Scroll.y, paged);
        EXPECT_TRUE(links.empty());
        EXPECT_TRUE(app->dialog.has_value());
    }
    // End shows the last change, and the keyboard goes to the last control in
    // view, in the dialog's footer; Home back to the first, the expander.
    press(kEnd);
    EXPECT_FLOAT_EQ(area->Scroll.y, area->ScrollMax.y);
    const ui::AccessRecord* last = find("Change 80 to the app");
    ASSERT_NE(last, nullptr);
    EXPECT_LE(last->max.y, area->InnerClipRect.Max.y);
    const ui::AccessRecord* footer = focused_record();
    ASSERT_NE(footer, nullptr) << "End left no ring";
    EXPECT_GE(footer->min.y, area->InnerClipRect.Max.y) << footer->label;
    press(kHome);
    EXPECT_FLOAT_EQ(area->Scroll.y, 0);
    const ui::AccessRecord* top = focused_record();
    ASSERT_NE(top, nullptr) << "Home left no ring";
    ASSERT_NE(expander(), nullptr);
    EXPECT_LE(top->min.y, expander()->min.y) << "Home took the keyboard to " << top->label << ", below the expander";
    EXPECT_TRUE(app->dialog.has_value());
}

struct SheetCase {
    const char* name;
    ImVec2 display;
    bool one_column;
};

class SettingsKeyboardTest : public KeyboardWindowTest, public ::testing::WithParamInterface<SheetCase> {
protected:
    SettingsKeyboardTest() : KeyboardWindowTest(GetParam().display) { host.discord = "https://discord.example/x"; }

    static ImGuiWindow* body() { return child_area("settings-body"); }

    // Whether the control lies in the sheet's scrolled body rather than its footer.
    static bool in_body(const ui::AccessRecord& control) {
        ImGuiWindow* sheet = body();
        return sheet != nullptr && centre(control).y < sheet->Rect().Max.y && centre(control).y > sheet->Rect().Min.y;
    }

    // Presses the key; the control that then holds the keyboard shows whole, with
    // its ring. Returns the focused label.
    std::string step(int key) {
        press(key);
        const ui::AccessRecord* now = focused_record();
        if (now == nullptr) return "";
        if (in_body(*now)) {
            const ImRect view = body()->InnerClipRect;
            EXPECT_TRUE(shown_with_ring(*now, *body(), view))
                << now->label << " at " << now->min.y << ".." << now->max.y << " with the body showing " << view.Min.y
                << ".." << view.Max.y;
        }
        return now->label;
    }

    // The labels of the body's controls in the order they took the keyboard, each
    // once for every time it took it (a label held over several presses, while
    // the body scrolled by lines, counts once).
    static std::vector<std::string> body_controls(const std::vector<std::string>& labels,
                                                  const std::set<std::string>& controls) {
        std::vector<std::string> order;
        std::string previous;
        for (const std::string& label : labels) {
            if (label != previous && controls.contains(label)) order.push_back(label);
            previous = label;
        }
        return order;
    }

    // The key pressed while it moves the keyboard or scrolls the body; the
    // labels that took the keyboard on the way.
    std::vector<std::string> walk(int key) {
        std::vector<std::string> labels;
        for (int i = 0; i < 200; ++i) {
            const std::string before = focused();
            const float scroll = body()->Scroll.y;
            labels.push_back(step(key));
            if (focused() == before && body()->Scroll.y == scroll) break;
        }
        return labels;
    }
};

// Down walks the whole sheet from its top, each control in view while it holds
// the keyboard; and the sheet opens at its top again.
TEST_P(SettingsKeyboardTest, DownWalksEveryControlOfTheSheetInView) {
    app->dialog = ui::dialogs::Settings{};
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_NE(body(), nullptr);
    EXPECT_EQ(body()->Scroll.y, 0);
    // Every control of the body the keyboard can take, as the sheet reports them
    // page by page; the app list behind the sheet is none of them.
    std::set<std::string> controls;
    for (int page = 0; page < 20; ++page) {
        for (const ui::AccessRecord& record : ui::access_records())
            if (in_body(record) && record.area_window == body()->RootWindow->ID && record.enabled &&
                record.focusable && centre(record).y < body()->InnerClipRect.Max.y)
                controls.insert(record.label);
        const float scroll = body()->Scroll.y;
        press(kPageDown);
        if (body()->Scroll.y == scroll) break;
    }
    press(kHome);
    ASSERT_FALSE(controls.empty());

    // Up to the first control, then Down to the end, every control in view as
    // it takes the keyboard: Down reaches them all, in two columns too, where
    // it walks down one column and on to the top of the next.
    walk(kUp);
    EXPECT_EQ(body()->Scroll.y, 0);
    std::vector<std::string> down_order{focused()};
    for (const std::string& label : walk(kDown)) down_order.push_back(label);
    down_order = body_controls(down_order, controls);
    for (const std::string& control : controls)
        EXPECT_NE(std::ranges::find(down_order, control), down_order.end()) << control;
    EXPECT_TRUE(links.empty());

    // From the footer Up walks the same controls back, in the reverse order.
    std::vector<std::string> up_order = body_controls(walk(kUp), controls);
    std::ranges::reverse(up_order);
    EXPECT_EQ(up_order, down_order);
    EXPECT_EQ(body()->Scroll.y, 0);
    EXPECT_TRUE(links.empty());

    // Closed down in the middle of the sheet, and opened again: at its top.
    for (int i = 0; i < 3; ++i) press(kPageUp);
    press(kEscape);
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_FALSE(app->dialog.has_value());
    app->dialog = ui::dialogs::Settings{};
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(body()->Scroll.y, 0);
    const ui::AccessRecord* now = focused_record();
    if (now != nullptr && in_body(*now)) {
        EXPECT_TRUE(shown_with_ring(*now, *body(), body()->InnerClipRect)) << now->label;
    }
}

// With a control scrolled out of view, Enter and Space act on nothing.
TEST_P(SettingsKeyboardTest, EnterNeverActsOnAControlOutOfView) {
    app->dialog = ui::dialogs::Settings{};
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_NE(body(), nullptr);
    if (body()->ScrollMax.y <= 0) GTEST_SKIP() << "the sheet's body shows whole at this size";
    // The last control of the body, then the body scrolled back to its top.
    walk(kDown);
    for (int i = 0; i < 6 && (focused_record() == nullptr || !in_body(*focused_record())); ++i) step(kUp);
    const ui::AccessRecord* last = focused_record();
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(in_body(*last));
    const std::string label = last->label;
    press(kHome);
    ASSERT_EQ(body()->Scroll.y, 0);
    const ui::AccessRecord* hidden = find(label);
    ASSERT_NE(hidden, nullptr);
    ASSERT_GE(hidden->min.y, body()->InnerClipRect.Max.y) << label << " still shows";
    const Settings settings = app->settings;
    for (const int key : {kEnter, kSpace}) {
        press(key);
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_TRUE(links.empty()) << label;
        EXPECT_EQ(app->settings, settings) << label;
        EXPECT_TRUE(app->dialog.has_value());
        EXPECT_EQ(body()->Scroll.y, 0);
    }
}

// Home takes the keyboard to the sheet's first control, Language, and End to the
// footer's last one, from wherever the keyboard was; and whatever control takes
// the keyboard lies wholly above the footer, which stays where it is.
TEST_P(SettingsKeyboardTest, HomeGoesToLanguageEndToTheFootersLastControlAndNoControlHidesUnderTheFooter) {
    app->dialog = ui::dialogs::Settings{};
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_NE(body(), nullptr);
    const ImGuiID sheet = body()->RootWindow->ID;
    // The footer's last control in reading order: of the controls drawn in the
    // sheet below its body (not in the body's window), the lowest, the rightmost
    // of its row.
    std::string footer_last;
    ImVec2 last_at(0, 0);
    for (const ui::KeyboardStop& stop : ui::drawn_stops()) {
        if (stop.window->ID != sheet || stop.rect.Min.y < body()->Rect().Max.y) continue;
        if (stop.rect.Min.y > last_at.y || (stop.rect.Min.y == last_at.y && stop.rect.Min.x > last_at.x)) {
            for (const ui::AccessRecord& record : ui::access_records())
                if (record.id == stop.id) footer_last = record.label;
            last_at = stop.rect.Min;
        }
    }
    ASSERT_FALSE(footer_last.empty());

    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(step(kHome), "Language");
        EXPECT_EQ(body()->Scroll.y, 0);
        EXPECT_EQ(step(kEnd), footer_last);
        EXPECT_FLOAT_EQ(body()->Scroll.y, body()->ScrollMax.y);
    }

    // Up from the footer through the whole sheet, then Down back: step()
    // checks each control of the body against the body's view, which ends
    // above the footer.
    walk(kUp);
    EXPECT_EQ(focused(), "Language");
    walk(kDown);
    const ui::AccessRecord* end = focused_record();
    ASSERT_NE(end, nullptr);
    EXPECT_GE(end->min.y, body()->Rect().Max.y) << end->label << " is not in the footer";
    EXPECT_TRUE(links.empty());
}

// End right after the settings opened by a click (the keyboard on the sheet's
// default control, with no ring) takes the keyboard to the footer's last
// control, as Home takes it to Language, with the ring in view: also when that
// control is the default one.
TEST_P(SettingsKeyboardTest, EndOrHomeRightAfterTheSheetOpenedByAClickPlacesTheRing) {
    settle();
    for (const int key : {kEnd, kHome}) {
        SCOPED_TRACE(key == kEnd ? "End" : "Home");
        click("Settings");
        ASSERT_TRUE(app->dialog.has_value());
        // The sheet has settled: the toolkit gave its default control the
        // keyboard without a ring, as the click asked for none.
        for (int i = 0; i < 30; ++i) frame();
        press(key);
        frame();
        const ui::AccessRecord* now = focused_record();
        ASSERT_NE(now, nullptr) << "no ring";
        ASSERT_NE(body(), nullptr);
        EXPECT_EQ(now->area_window, body()->RootWindow->ID) << now->label << " is not in the sheet";
        EXPECT_TRUE(GImGui->NavWindow->InnerClipRect.Contains(ImRect(now->min, now->max))) << now->label;
        if (key == kHome) {
            EXPECT_EQ(now->label, "Language");
        } else {
            EXPECT_GE(now->min.y, body()->Rect().Max.y) << now->label << " is not in the footer";
        }
        press(kEscape);
        for (int i = 0; i < 30; ++i) frame();
        ASSERT_FALSE(app->dialog.has_value());
    }
}

// Left and Right move along a row of the sheet, and in two columns across to the
// control level with the one that holds the keyboard, and back.
TEST_P(SettingsKeyboardTest, LeftAndRightMoveAlongARowAndAcrossTheColumns) {
    app->dialog = ui::dialogs::Settings{};
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_TRUE(reach("Use default"));
    EXPECT_EQ(step(kLeft), "Browse…");
    EXPECT_EQ(step(kRight), "Use default");
    EXPECT_EQ(step(kLeft), "Browse…");
    const ui::AccessRecord* browse = find("Browse…");
    ASSERT_NE(browse, nullptr);
    const float browse_left = browse->min.x;
    const float browse_middle = (browse->min.y + browse->max.y) / 2;
    const std::string across = step(kLeft);
    if (GetParam().one_column) {
        EXPECT_EQ(across, "Browse…") << "nothing lies left of it in one column";
        return;
    }
    const ui::AccessRecord* landed = focused_record();
    ASSERT_NE(landed, nullptr);
    EXPECT_LT(landed->max.x, browse_left) << across << " is not in the left column";
    EXPECT_LT(std::abs((landed->min.y + landed->max.y) / 2 - browse_middle), 60) << across << " is not level with it";
    const std::string back = step(kRight);
    const ui::AccessRecord* returned = focused_record();
    ASSERT_NE(returned, nullptr);
    EXPECT_GE(returned->min.x, browse_left) << back << " is not in the right column";
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsKeyboardTest,
                         ::testing::Values(SheetCase{"DefaultSize", kDefaultWindow, false},
                                           SheetCase{"Small800x500", ImVec2(800, 500), true},
                                           SheetCase{"Zoom150", ImVec2(1120 / 1.5f, 760 / 1.5f), true}),
                         [](const ::testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

// The tooltip of a control the keyboard is on lies beside it, below it here,
// never over the control and its ring; under the pointer it follows the pointer.
TEST_F(KeyboardWindowTest, TheTooltipOfAControlReachedByKeyboardLiesBelowIt) {
    entry("marovela-piano").local_known = true;
    add_apps({"trackloom"});
    settle();
    ASSERT_TRUE(reach("Website ↗"));
    for (int i = 0; i < 3; ++i) frame();  // the tooltip measures itself
    const ui::AccessRecord* link = find("Website ↗");
    ASSERT_NE(link, nullptr);
    const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    ASSERT_NE(tooltip, nullptr);
    ASSERT_TRUE(tooltip->Active);
    EXPECT_GE(tooltip->Pos.y, link->max.y + kRingReach) << "over the link or its ring";
    EXPECT_LE(tooltip->Pos.y, link->max.y + 12);
}

// The details sheet in a small window: read by PageDown and End with the keyboard
// where it is, and opened again at its top, with the keyboard on a control in view.
TEST_F(NotesKeyboardTest, TheDetailsSheetReadsByKeyboardAndOpensAgainAtItsTop) {
    add_apps({"trackloom"});
    settle();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first opening" : "opened again");
        app->selected_app = "marovela-piano";
        for (int i = 0; i < 30; ++i) frame();  // opened, and past its opening motion
        ImGuiWindow* sheet = child_area("details-drawer/");
        ASSERT_NE(sheet, nullptr);
        ASSERT_GT(sheet->ScrollMax.y, 0) << "the sheet shows whole in this window";
        EXPECT_EQ(sheet->Scroll.y, 0);
        // The sheet took the keyboard as it opened, on its first control; Up,
        // with nothing above, shows its ring.
        press(kUp);
        const ui::AccessRecord* now = focused_record();
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(shown_with_ring(*now, *sheet, sheet->InnerClipRect)) << now->label;
        // The first control in reading order: top to bottom, then left to right.
        std::string first;
        ImVec2 first_at(1e9f, 1e9f);
        for (const ui::AccessRecord& record : ui::access_records()) {
            if (!record.focusable || !record.enabled || record.area_window != sheet->RootWindow->ID ||
                !shown_with_ring(record, *sheet, sheet->InnerClipRect))
                continue;
            if (record.min.y < first_at.y || (record.min.y == first_at.y && record.min.x < first_at.x)) {
                first = record.label;
                first_at = record.min;
            }
        }
        // Each key scrolls, and the keyboard stays on a control in view, where
        // a tooltip may show; none shows of a control out of view.
        for (const int key : {kPageDown, kPageDown, kEnd, kPageUp, kHome}) {
            const float scroll = sheet->Scroll.y;
            press(key);
            frame();
            if ((key == kPageDown || key == kEnd) && scroll < sheet->ScrollMax.y) {
                EXPECT_GT(sheet->Scroll.y, scroll);
            }
            const ui::AccessRecord* held = focused_record();
            // Where a page of text shows no control, the keyboard shows nowhere.
            bool any_in_view = false;
            std::string in_view;
            for (const ui::AccessRecord& record : ui::access_records()) {
                const bool shows = record.focusable && record.enabled && record.area_window == sheet->RootWindow->ID &&
                                   shown_with_ring(record, *sheet, sheet->InnerClipRect);
                any_in_view |= shows;
                if (shows) in_view += " " + record.label;
            }
            if (!any_in_view) {
                EXPECT_EQ(held, nullptr) << held->label << " shows its ring out of view, after key " << key;
            } else {
                ASSERT_NE(held, nullptr) << "no ring after key " << key << ", with in view:" << in_view;
                if (sheet->Rect().Contains(centre(*held))) {
                    EXPECT_TRUE(shown_with_ring(*held, *sheet, sheet->InnerClipRect)) << held->label;
                }
            }
            EXPECT_EQ(keyboard_tooltip_of_hidden_control(), "") << "after key " << key;
        }
        EXPECT_EQ(sheet->Scroll.y, 0);
        EXPECT_EQ(focused(), first) << "Home: the first control in view";
        press(kEnd);
        press(kEscape);
        for (int i = 0; i < 30; ++i) frame();
        ASSERT_FALSE(app->selected_app.has_value());
    }
}

// The keyboard stays on a control of the details sheet while the sheet scrolls
// it out of view (by its scroll bar): its tooltip goes with it.
TEST_F(NotesKeyboardTest, TheTooltipOfAControlScrolledOutOfViewGoes) {
    add_apps({"trackloom"});
    settle();
    app->selected_app = "marovela-piano";
    for (int i = 0; i < 30; ++i) frame();
    ImGuiWindow* sheet = child_area("details-drawer/");
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(sheet->ScrollMax.y, 0);
    // The sheet took the keyboard as it opened, on its first control; Up, with
    // nothing above, shows its ring and tooltip.
    press(kUp);
    for (int i = 0; i < 3; ++i) frame();
    const ui::AccessRecord* held = focused_record();
    ASSERT_NE(held, nullptr);
    const std::string label = held->label;
    ASSERT_NE(ImGui::FindWindowByName("##Tooltip_00"), nullptr) << label << " shows no tooltip";
    ASSERT_TRUE(ImGui::FindWindowByName("##Tooltip_00")->Active) << label << " shows no tooltip";
    ImGui::SetScrollY(sheet, sheet->ScrollMax.y);
    for (int i = 0; i < 3; ++i) frame();
    const ui::AccessRecord* hidden = find(label);
    ASSERT_TRUE(hidden == nullptr || hidden->max.y < sheet->InnerClipRect.Min.y) << label << " still shows";
    EXPECT_FALSE(ImGui::FindWindowByName("##Tooltip_00")->Active) << "the tooltip of " << label << " stayed";
}

// Down from a control outside the list (a banner's dismiss button) moves to the
// control below it outside the list (the search field) rather than scrolling
// the list.
TEST_P(ListKeyboardTest, DownAboveTheListMovesToTheControlBelowOutsideIt) {
    Notice news;
    news.id = "n1";
    news.title = "News";
    news.body = "Something new.";
    app->notices = {news};
    settle();
    ASSERT_NE(find("Dismiss"), nullptr);
    for (int i = 0; i < 12 && focused() != "Dismiss"; ++i) step(kRight, installs_seen);
    for (int i = 0; i < 12 && focused() != "Dismiss"; ++i) step(kUp, installs_seen);
    ASSERT_EQ(focused(), "Dismiss");
    const float scroll = list_scroll();
    step(kDown, installs_seen);
    EXPECT_EQ(list_scroll(), scroll);
    EXPECT_NE(focused(), "Dismiss");
    EXPECT_FALSE(in_list(*focused_record())) << focused();
}

}  // namespace
}  // namespace marovela::testing

namespace marovela::testing {
namespace {

// The range of the maker's apps, with the piano app to install, in 900 x 560 at
// 150 % under two banners: the main area scrolls.
class ScrolledMainAreaKeyboardTest : public KeyboardTest {
protected:
    ScrolledMainAreaKeyboardTest() : KeyboardTest(ImVec2(900 / 1.5f, 560 / 1.5f)) {
        installable_piano();
        show_two_banners();
    }
};

// The wheel over the banners scrolls the main area to its end, the list's first
// controls still below its view: Down from the toolbar goes on into the list,
// where the main area, which can scroll no further, would leave the keyboard
// where it was.
TEST_F(ScrolledMainAreaKeyboardTest, DownFromTheToolbarGoesIntoTheListWithTheMainAreaAtItsEnd) {
    ASSERT_TRUE(reach("Check for updates"));
    ImGuiWindow* central = ImGui::FindWindowByName("##central");
    ASSERT_NE(central, nullptr);
    ASSERT_GT(central->ScrollMax.y, 0) << "the main area doesn't scroll";
    wheel_main_area_to_end(*central);
    ASSERT_GE(central->Scroll.y, central->ScrollMax.y);
    if (focused() != "Check for updates") {
        ASSERT_TRUE(reach("Check for updates"));
    }
    ASSERT_GE(central->Scroll.y, central->ScrollMax.y);

    press(kDown);
    const ui::AccessRecord* now = focused_record();
    ASSERT_NE(now, nullptr) << "no ring";
    EXPECT_NE(now->label, "Check for updates") << "Down was lost";
    ImGuiWindow* list = child_area("##app-list");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->InnerClipRect.Contains(ImRect(now->min, now->max)))
        << now->label << " at " << now->min.y << ".." << now->max.y << ", the list showing "
        << list->InnerClipRect.Min.y << ".." << list->InnerClipRect.Max.y;
}

}  // namespace
}  // namespace marovela::testing
