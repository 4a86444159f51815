// The whole window as accessibility clients read it through the frame's
// snapshot: controls that stay the same control while their words change (and
// the hub's paced progress changes that this allows), the part of each control
// that is seen, nothing reachable behind the details sheet or a menu, fields
// that take a client's text, drop-downs that tell their choice and open, and
// labels met once, as their control's name.
#include "launcher/shell/access_snapshot.hpp"

#include "platform/access_tree.hpp"
#include "support/fake_clock.hpp"
#include "ui/kit/access.hpp"
#include "ui/window/main_window_fixture.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace marovela::testing {
namespace {

using namespace std::chrono_literals;
using platform::AccessAreaKind;
using platform::AccessControl;
using platform::AccessElement;
using platform::AccessSnapshot;

// Draws frames of the main window and reads each as an accessibility client would, then sends
// requests back by the ids found there. A test brings the window to a state, runs frames until it
// has settled, takes a snapshot and looks controls up by name and area. A request is queued first
// and takes effect in the frame drawn after it, so a fresh snapshot is needed to see its result.
// Ids are what must last from one snapshot to the next, while names, values and places may change.
constexpr std::string_view kPiano = "marovela-piano";

class WindowSnapshotTest : public MainWindowTest {
protected:
    explicit WindowSnapshotTest(ImVec2 display = kDefaultWindow) : MainWindowTest(display) {}

    // The piano app with a release to install, beside a second app.
    void installable_piano(std::initializer_list<std::string_view> others = {"trackloom"}) {
        add_apps(others);
        entry(kPiano).local_known = true;
        entry(kPiano).release = ui::UiReleaseState::from(
            release_state(release_of("1.0.0", {"marovela-piano-1.0.0-windows-x64-portable.zip"})));
    }

    // What clients are told of the frame just drawn, at a scale of 1.
    static AccessSnapshot snapshot() { return access_snapshot(ui::access_records(), 1.0f); }

    static AccessAreaKind area_of(const AccessSnapshot& snapshot, const AccessElement& element) {
        // An element holds the index of its area in the same snapshot; at throws on an index out
        // of range, so a broken link fails the test.
        return snapshot.areas.at(element.area).kind;
    }

    // The first element with that name in an area of that kind (and of that
    // control, when given), or null.
    static const AccessElement* named(const AccessSnapshot& snapshot, std::string_view name, AccessAreaKind kind,
                                      std::optional<AccessControl> control = std::nullopt) {
        // The result points into the snapshot that was passed in, so that snapshot must outlive
        // it. After a new snapshot is assigned to the same variable, the element has to be looked
        // up again.
        for (const AccessElement& element : snapshot.elements)
            if (element.name == name && area_of(snapshot, element) == kind && (!control || element.control == *control))
                return &element;
        return nullptr;
    }

    // Hands a client's request to the window before the next frame, and runs it.
    void ask(platform::AccessInvocation request) {
        // The queue is filled before the frame because the window handles requests while it draws.
        ui::queue_access_invocations(std::span(&request, 1));
        frame();
    }

    void run_frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
};

platform::AccessProgressChange progress_change(const AccessElement& from, const AccessElement& to) {
    platform::AccessProgressChange change;
    // Either id would do, as both elements must be the same control; the test checks that
    // separately.
    change.id = to.id;
    change.old_name = from.name;
    change.new_name = to.name;
    // True for every pair built here, because each step of the download moves the range.
    change.range_changed = true;
    change.old_range = from.range;
    change.new_range = to.range;
    return change;
}

TEST_F(WindowSnapshotTest, ADownloadsProgressBarStaysOneControlAndClientsHearItsChangesPaced) {
    installable_piano();
    settle();
    FakeClock clock;
    platform::AccessHub hub({}, clock);
    struct Step {
        std::uint64_t done;
        std::chrono::milliseconds after;  // since the step before
    };
    // The updates fall at 0, 100, 200 and 400 ms. The one at 100 is told; the one at 200 is 100 ms
    // later and waits; the one at 400 is 300 ms after the last told change and goes out.
    const Step steps[] = {{10'000'000, 0ms}, {20'000'000, 100ms}, {30'000'000, 100ms}, {40'000'000, 200ms}};
    std::vector<AccessElement> bars;
    std::vector<std::vector<platform::AccessProgressChange>> heard;
    for (const Step& step : steps) {
        // The clock moves before the publish, so the hub sees the gap that belongs to this step.
        clock.advance(step.after);
        pass({events::Progress{JobProgress::downloading(step.done, 100'000'000), std::string(kPiano)}});
        frame();
        const AccessSnapshot shown = snapshot();
        std::vector<AccessElement> found;
        std::ranges::copy_if(shown.elements, std::back_inserter(found),
                             [](const AccessElement& e) { return e.control == AccessControl::ProgressBar; });
        // A fatal check, since the next line takes the first element.
        ASSERT_EQ(found.size(), 1u);
        bars.push_back(found[0]);
        // The first publish reports no progress change, as the hub has no earlier snapshot to
        // compare with.
        heard.push_back(hub.publish(shown).progress);
    }
    std::set<std::uint64_t> ids;
    std::set<std::string> names;
    for (const AccessElement& bar : bars) {
        ids.insert(bar.id);
        names.insert(bar.name);
    }
    EXPECT_EQ(ids.size(), 1u) << "one control from the first update to the last";
    EXPECT_EQ(names.size(), 4u) << "each update tells how far the download is";
    // The first change is told at once; the third comes within the interval of
    // the second and waits; the fourth, past it, tells everything since.
    const std::vector<std::vector<platform::AccessProgressChange>> expected = {
        {}, {progress_change(bars[0], bars[1])}, {}, {progress_change(bars[1], bars[3])}};
    // The last change runs from the second bar to the fourth: the old values are those last told
    // to clients, not those of the update held back.
    EXPECT_EQ(heard, expected);
}

TEST_F(WindowSnapshotTest, StatusTextsStayOneControlWhileTheirWordsChange) {
    installable_piano();
    // A check at the present moment gives "just now"; the text moves on when the clock does.
    app->settings.last_check = state->now;
    settle();
    const auto status_bar_text = [](const AccessSnapshot& shown) {
        for (const AccessElement& element : shown.elements)
            if (element.control == AccessControl::Text && element.name.starts_with("Checked")) return element;
        // An element with no name stands for "not found" and fails the checks on the words that
        // follow.
        return AccessElement{};
    };
    // The piano card's status line, found by its place as a client finds it.
    const auto at_place = [](const AccessSnapshot& shown, const AccessElement& was) {
        for (const AccessElement& element : shown.elements)
            if (element.control == AccessControl::Text && element.left == was.left && element.top == was.top)
                return element;
        return AccessElement{};
    };
    // Kept to the end of the test, because card_status points into it.
    const AccessSnapshot before = snapshot();
    const AccessElement checked = status_bar_text(before);
    ASSERT_TRUE(checked.name.starts_with("Checked just now")) << checked.name;
    const AccessElement* card_status = nullptr;
    for (const AccessElement& element : before.elements)
        if (element.control == AccessControl::Text && element.name == "Available to install") card_status = &element;
    ASSERT_NE(card_status, nullptr);

    // 90 seconds are one full minute and a half, told as "1 min ago".
    state->now += 90;
    pass({events::Progress{JobProgress::downloading(10'000'000, 100'000'000), std::string(kPiano)}});
    run_frames(2);
    const AccessSnapshot after = snapshot();
    const AccessElement later = status_bar_text(after);
    EXPECT_TRUE(later.name.starts_with("Checked 1 min ago")) << later.name;
    EXPECT_EQ(later.id, checked.id);
    // The words have changed, so the line is found by its left and top edges; that the id is equal
    // is then a result and not how it was found.
    const AccessElement downloading = at_place(after, *card_status);
    EXPECT_NE(downloading.name, card_status->name);
    EXPECT_EQ(downloading.id, card_status->id);
}

TEST_F(WindowSnapshotTest, NothingBehindTheDetailsSheetOrAnOpenMenuCanBeInvoked) {
    struct Case {
        const char* what;
        std::function<void()> open;
        AccessAreaKind over;  // where the controls that take clicks now lie
    };
    const Case cases[] = {
        {"the details sheet", [this] { app->selected_app = std::string(kPiano); },
         AccessAreaKind::Sheet},
        {"the card's menu",
         [this] {
             const AccessSnapshot shown = snapshot();
             const AccessElement* menu = named(shown, "\u2026", AccessAreaKind::Main);
             ASSERT_NE(menu, nullptr);
             // The menu is opened through its own button, by the path a client would take.
             ask({menu->id});
         },
         AccessAreaKind::Menu},
    };
    installable_piano();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->selected_app.reset();
        // Level 0 closes all open popups. ImGui asserts that the level is below the number of open
        // ones, hence the check before it.
        if (GImGui->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, false);
        // Thirty frames let the sheet or menu of the case before go away before the next one
        // opens.
        run_frames(30);
        c.open();
        run_frames(30);
        const AccessSnapshot shown = snapshot();
        const AccessElement* install = named(shown, "Install", AccessAreaKind::Main);
        ASSERT_NE(install, nullptr);
        // Covered and enabled are told apart: the button can't be reached for now, but it hasn't
        // been switched off, and a client should hear both.
        EXPECT_TRUE(install->covered);
        EXPECT_TRUE(install->enabled) << "it is told as it is";
        // Without a reachable button on top, a window that covered everything would pass as well.
        const bool over_reachable = std::ranges::any_of(shown.elements, [&](const AccessElement& e) {
            return area_of(shown, e) == c.over && e.control == AccessControl::Button && !e.covered;
        });
        EXPECT_TRUE(over_reachable);
        (void)submitted();
        // The id is still valid, so a refusal has to come from the cover and not from an unknown
        // control. A few more frames give a late effect the chance to show.
        ask({install->id});
        run_frames(3);
        EXPECT_FALSE(app->dialog.has_value()) << "the install dialog stays shut";
        EXPECT_TRUE(submitted().empty());
    }
}

TEST_F(WindowSnapshotTest, TheSearchFieldTakesAClientsTextAndTheListFiltersByIt) {
    installable_piano();
    settle();
    const AccessSnapshot before = snapshot();
    const AccessElement* field = named(before, "Search apps", AccessAreaKind::Main, AccessControl::Edit);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->value, "");
    // Shows that the second app is listed before the search, so that its absence afterwards is due
    // to the filter.
    ASSERT_NE(named(before, "Trackloom details", AccessAreaKind::Main), nullptr);
    // The text replaces the field's value in one request, with no keys typed.
    ask({field->id, platform::AccessAction::SetValue, "piano"});
    // One frame has already run inside ask; this one draws the list with the new text in place.
    frame();
    const AccessSnapshot shown = snapshot();
    EXPECT_EQ(app->search_text, "piano");
    // Looked up anew, because the old pointer belongs to the snapshot taken before the text
    // changed.
    field = named(shown, "Search apps", AccessAreaKind::Main, AccessControl::Edit);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->value, "piano");
    EXPECT_NE(named(shown, "Marovela Piano details", AccessAreaKind::Main), nullptr);
    EXPECT_EQ(named(shown, "Trackloom details", AccessAreaKind::Main), nullptr);
}

TEST_F(WindowSnapshotTest, TheLanguageDropDownTellsTheCurrentLanguageAndOpensItsList) {
    // The drop-down lives in the settings dialog, so that has to be open first.
    app->dialog = ui::dialogs::Settings{};
    run_frames(30);
    AccessSnapshot shown = snapshot();
    const AccessElement* language = named(shown, "Language", AccessAreaKind::Dialog, AccessControl::ComboBox);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->value, "English");
    // Compared with false, not merely tested, so that a control which tells no open state at all
    // would fail.
    EXPECT_EQ(language->expanded, false);

    ask({language->id, platform::AccessAction::Expand});
    run_frames(2);
    shown = snapshot();
    language = named(shown, "Language", AccessAreaKind::Dialog, AccessControl::ComboBox);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->expanded, true);
    std::vector<std::string> selected;
    // The items lie in the list's own area, of kind Menu, and not in the dialog that holds the
    // drop-down.
    for (const AccessElement& element : shown.elements)
        if (element.control == AccessControl::ListItem && area_of(shown, element) == AccessAreaKind::Menu &&
            element.selected == true)
            selected.push_back(element.name);
    // Comparing the whole list checks two things: the current language is marked, and no other one
    // is.
    EXPECT_EQ(selected, std::vector<std::string>{"English"});

    const AccessElement* german = named(shown, "Deutsch", AccessAreaKind::Menu, AccessControl::ListItem);
    ASSERT_NE(german, nullptr);
    // A request with just an id uses the control's default action, which here picks the item and
    // closes the list.
    ask({german->id});
    run_frames(2);
    EXPECT_EQ(app->settings.language, "de");
    shown = snapshot();
    // The label was translated along with the rest, so the same drop-down now goes by its German
    // name.
    language = named(shown, "Sprache", AccessAreaKind::Dialog, AccessControl::ComboBox);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->value, "Deutsch");
    EXPECT_EQ(language->expanded, false);
}

TEST_F(WindowSnapshotTest, AControlsOwnLabelIsMetOnceAsItsName) {
    struct Case {
        const char* what;
        std::function<void()> open;
        std::string name;
        AccessControl control;
    };
    // The first and last case share one name: the toolbar's button is called "Check for updates"
    // and so is the drop-down in the settings.
    const Case cases[] = {
        {"the words beside the refresh button", [] {}, "Check for updates", AccessControl::Button},
        {"the install folder field's captions",
         [this] { app->dialog = ui::dialogs::Install{std::string(kPiano), {}}; }, "Install folder",
         AccessControl::Edit},
        {"the settings row of the update checks", [this] { app->dialog = ui::dialogs::Settings{}; },
         "Check for updates", AccessControl::ComboBox},
    };
    // The piano app alone: the toolbar shows its words beside the refresh button.
    installable_piano({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes the dialog of the case before, whose controls would otherwise be counted too.
        app->dialog.reset();
        run_frames(30);
        c.open();
        run_frames(30);
        const AccessSnapshot shown = snapshot();
        std::vector<AccessControl> met;
        // For the drop-down just the dialog is searched, since the toolbar's button of the same
        // name is still in the snapshot behind it.
        for (const AccessElement& element : shown.elements)
            if (element.name == c.name && (c.control != AccessControl::ComboBox || area_of(shown, element) == AccessAreaKind::Dialog))
                met.push_back(element.control);
        // A label told as a text of its own would add a second entry here, and a control without
        // its name would leave the list empty.
        EXPECT_EQ(met, std::vector<AccessControl>{c.control});
    }
}

// A window of 900 by 560 is low enough for the six cards of the test below to need scrolling.
class SmallWindowSnapshotTest : public WindowSnapshotTest {
protected:
    SmallWindowSnapshotTest() : WindowSnapshotTest(ImVec2(900, 560)) {}
};

// Left and top belong to the rectangle, right and bottom don't: from 0 to 10, the point 0 is
// inside and 10 is not. Two rectangles that touch therefore can't both hold a point, and an empty
// one holds none.
bool holds(const platform::AccessRect& rect, float x, float y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Shared edges count as inside, so a control that is seen whole lies within its own bounds.
bool within(const platform::AccessRect& inner, const platform::AccessRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_F(SmallWindowSnapshotTest, EachControlTellsThePartOfItThatIsSeenWithTheListScrolled) {
    installable_piano({"trackloom", "qiv-piano", "qiv-organ", "qiv-brass", "qiv-zelt"});
    settle();
    // The pointer rests over the list, and twenty frames of five wheel steps downwards bring it
    // well past the first card.
    for (int i = 0; i < 20; ++i) frame(ImVec2(450, 400), false, -5);
    run_frames(3);
    const AccessSnapshot shown = snapshot();

    // The card is scrolled out of sight but still told, with its real place and an empty visible
    // part.
    const AccessElement* first_card = named(shown, "Marovela Piano details", AccessAreaKind::Main);
    ASSERT_NE(first_card, nullptr);
    ASSERT_LT(first_card->bottom, 48) << "the first card lies above the window's top";
    EXPECT_TRUE(first_card->visible.empty());

    const platform::AccessArea& main = shown.areas.at(1);
    ASSERT_EQ(main.kind, AccessAreaKind::Main);
    // The list's area starts where the top bar ends, so what has scrolled higher is cut off at 48.
    EXPECT_EQ(main.bounds.top, 48) << "under the top bar";
    EXPECT_LT(main.bounds.bottom, 560);
    EXPECT_FALSE(main.covers_window);
    std::size_t seen = 0;
    for (const AccessElement& element : shown.elements) {
        // An element out of sight has no visible part to compare, and its empty rectangle need not
        // lie within the area.
        if (element.visible.empty()) continue;
        ++seen;
        EXPECT_TRUE(within(element.visible, shown.areas.at(element.area).bounds)) << element.name;
        EXPECT_TRUE(within(element.visible, {element.left, element.top, element.right, element.bottom})) << element.name;
    }
    // Keeps the loop from passing merely because it had nothing to check.
    EXPECT_GT(seen, 10u);

    // A point on the settings button is no point of what the list scrolled under
    // the top bar.
    const AccessElement* settings = named(shown, "Settings", AccessAreaKind::TopBar);
    ASSERT_NE(settings, nullptr);
    // The middle of the button is well away from its edges, so rounding can't decide the result.
    const float x = (settings->left + settings->right) / 2;
    const float y = (settings->top + settings->bottom) / 2;
    EXPECT_TRUE(holds(settings->visible, x, y));
    for (const AccessElement& element : shown.elements) {
        if (area_of(shown, element) == AccessAreaKind::Main) {
            // A client that asks what lies at this point must get the button, though cards may
            // have been scrolled to the same place. Their full bounds may hold the point; their
            // visible parts may not.
            EXPECT_FALSE(holds(element.visible, x, y)) << element.name;
        }
    }
}

}  // namespace
}  // namespace marovela::testing
