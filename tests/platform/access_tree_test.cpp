// The accessibility tree of a frame: the walk clients make through it, the holder
// their threads read it from, the invocations they queue, and the changes they
// are told of between two frames.
#include "platform/access_tree.hpp"

#include "support/fake_clock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace marovela::platform {
namespace {

using namespace std::chrono_literals;

// The area is a position in the snapshot's list of areas, not an area's id: control(2, 1) belongs
// to the second area, whose id is 20 in the window below. An empty name becomes "control 2", so
// this helper can't make a nameless control.
AccessElement control(std::uint64_t id, std::size_t area, AccessControl kind = AccessControl::Button,
                      std::string name = {}) {
    AccessElement e;
    e.id = id;
    e.area = area;
    e.control = kind;
    e.name = name.empty() ? "control " + std::to_string(id) : std::move(name);
    return e;
}

// A control wholly seen, unless a part of it is given as what is seen.
AccessElement placed(AccessElement e, float left, float top, float right, float bottom,
                     std::optional<AccessRect> seen = std::nullopt) {
    // The full rectangle and the seen part are kept apart, as a scrolled control can reach under a
    // bar. An empty AccessRect given as the seen part stands for a control wholly out of view;
    // leaving the argument out means all of it is seen.
    e.left = left;
    e.top = top;
    e.right = right;
    e.bottom = bottom;
    e.visible = seen.value_or(AccessRect{left, top, right, bottom});
    return e;
}

// Top bar 10 with control 1; main area 20 with 2, 3 and 4; an empty status bar 40;
// a dialog 30 with 5 over the main area. Control 6 names an area that isn't
// there, and a second 3 repeats an id: neither is in the tree.
AccessSnapshot window_with_dialog() {
    AccessSnapshot s;
    // The order matters twice: it is the order of siblings in the walk, and a later area lies over
    // an earlier one. The dialog therefore comes last, although its id is lower than the status
    // bar's.
    s.areas = {{10, AccessAreaKind::TopBar, "Top bar"},
               {20, AccessAreaKind::Main, "Apps"},
               {40, AccessAreaKind::StatusBar, "Status"},
               {30, AccessAreaKind::Dialog, "Install"}};
    // Control 6 points at position 7 of a list of four. The repeated 3 points at the dialog, a
    // valid area, so only its id keeps it out. Both are 500 x 500, so that either would show up in
    // the point tests if it were let in.
    s.elements = {placed(control(1, 0), 0, 0, 40, 20),     placed(control(2, 1), 0, 30, 100, 60),
                  placed(control(3, 1), 0, 70, 100, 100),  placed(control(6, 7), 0, 0, 500, 500),
                  placed(control(3, 3, AccessControl::Text, "repeat"), 0, 0, 500, 500),
                  placed(control(4, 1), 120, 30, 220, 60), placed(control(5, 3), 50, 40, 150, 80)};
    return s;
}

// A node made with no values is the window, the root of the walk.
constexpr AccessNode kWindow{};
// The kind is part of a node's identity, so an area and a control may share a number without being
// mistaken for each other.
constexpr AccessNode area(std::uint64_t id) { return {AccessNodeKind::Area, id}; }
constexpr AccessNode ctl(std::uint64_t id) { return {AccessNodeKind::Control, id}; }

// Nodes are compared as text so that a failure reads "control 5" and not raw bytes. The names are
// picked by the kind's number, so their order has to match that of AccessNodeKind.
std::string describe(std::optional<AccessNode> node) {
    if (!node)
        return "none";
    const char* kinds[] = {"window", "area", "control"};
    return std::string(kinds[static_cast<int>(node->kind)]) + " " + std::to_string(node->id);
}

TEST(AccessTree, WalksAreasUnderTheWindowAndControlsUnderTheirAreaInOrder) {
    const AccessTree tree(window_with_dialog());
    using D = AccessDirection;
    struct Case {
        AccessNode from;
        AccessDirection direction;
        std::optional<AccessNode> to;
    };
    // Siblings follow the snapshot, not their ids: after area 20 comes 40, then 30. The walk stays
    // within a parent, so control 4, the last of area 20, has no next sibling even though control
    // 5 follows in the dialog. The empty status bar is still an area, but without children. The
    // last two cases start from nodes that aren't in the tree and get no answer instead of a
    // failure.
    const Case cases[] = {
        {kWindow, D::FirstChild, area(10)},        {kWindow, D::LastChild, area(30)},
        {kWindow, D::Parent, std::nullopt},        {kWindow, D::NextSibling, std::nullopt},
        {area(10), D::Parent, kWindow},            {area(10), D::NextSibling, area(20)},
        {area(10), D::PreviousSibling, std::nullopt},
        {area(20), D::NextSibling, area(40)},      {area(40), D::NextSibling, area(30)},
        {area(30), D::NextSibling, std::nullopt},  {area(30), D::PreviousSibling, area(40)},
        {area(20), D::FirstChild, ctl(2)},         {area(20), D::LastChild, ctl(4)},
        {area(40), D::FirstChild, std::nullopt},   {area(40), D::LastChild, std::nullopt},
        {ctl(2), D::Parent, area(20)},             {ctl(2), D::NextSibling, ctl(3)},
        {ctl(3), D::NextSibling, ctl(4)},          {ctl(4), D::NextSibling, std::nullopt},
        {ctl(4), D::PreviousSibling, ctl(3)},      {ctl(2), D::PreviousSibling, std::nullopt},
        {ctl(5), D::Parent, area(30)},             {ctl(5), D::FirstChild, std::nullopt},
        {ctl(6), D::Parent, std::nullopt},         {area(99), D::FirstChild, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(tree.navigate(c.from, c.direction)), describe(c.to))
            << "from " << describe(c.from) << " direction " << static_cast<int>(c.direction);
}

TEST(AccessTree, FindsWhatIsInTheTreeAndLeavesOutControlsWithoutAnAreaOrWithARepeatedId) {
    const AccessTree tree(window_with_dialog());
    ASSERT_NE(tree.element(3), nullptr);
    EXPECT_EQ(tree.element(3)->name, "control 3") << "the first control with an id keeps it";
    EXPECT_EQ(tree.element(6), nullptr);
    EXPECT_EQ(tree.element(99), nullptr);
    ASSERT_NE(tree.area(30), nullptr);
    EXPECT_EQ(tree.area(30)->name, "Install");
    EXPECT_TRUE(tree.contains(kWindow));
    EXPECT_TRUE(tree.contains(ctl(5)));
    EXPECT_FALSE(tree.contains(ctl(6)));
    EXPECT_TRUE(tree.contains(area(40)));
    EXPECT_FALSE(tree.contains(area(5))) << "a control's id is no area's";
}

TEST(AccessTree, AnswersTheFocusThePointAndAnAreasBounds) {
    AccessSnapshot s = window_with_dialog();
    // No element of the plain snapshot has the focus, which gives no id at all.
    EXPECT_EQ(AccessTree(s).focused(), std::nullopt);
    // Positions in the snapshot also count the entries the tree leaves out: 6 and the repeated 3
    // take positions 3 and 4, so control 4 is at 5. The tree answers with the id, not with this
    // position.
    s.elements[5].focused = true;  // control 4
    const AccessTree tree(s);
    EXPECT_EQ(tree.focused(), 4u);

    // The point is in control 2 (0 to 100 across, 30 to 60 down) and in control 5 (50 to 150
    // across, 40 to 80 down); the later area wins.
    EXPECT_EQ(tree.control_at(60, 50), ctl(5)) << "the dialog's control lies over the main area's";
    EXPECT_EQ(tree.control_at(10, 50), ctl(2));
    // Control 3 spans 0 to 100 across, so x = 100 just misses it.
    EXPECT_EQ(tree.control_at(100, 90), std::nullopt) << "right edges are outside";
    EXPECT_EQ(tree.control_at(400, 400), std::nullopt) << "controls outside the tree are never hit";

    // These areas carry no bounds of their own, so the answer is the smallest rectangle around
    // controls 2, 3 and 4: left 0 and top 30 from control 2, right 220 from control 4, bottom 100
    // from control 3.
    EXPECT_EQ(tree.area_bounds(20), (AccessRect{0, 30, 220, 100}));
    // An area without controls and an id that doesn't exist both give the empty rectangle, so a
    // caller can't tell them apart by it.
    EXPECT_EQ(tree.area_bounds(40), AccessRect{});
    EXPECT_EQ(tree.area_bounds(77), AccessRect{});
}

// A 900 x 560 window with the list scrolled: the top bar with Settings; the main
// area's view below it with a card's tagline scrolled half under the top bar, a
// card scrolled wholly out of view, the card's Install, and a line half under
// the status bar; the status bar with a link. Over it, in the variants, an open
// menu and the install dialog with its backdrop.
enum : std::uint64_t { kTopBar = 10, kMain = 20, kStatus = 40, kMenu = 50, kDialog = 30 };
enum : std::uint64_t { kSettings = 1, kTagline = 2, kGone = 3, kInstall = 4, kLowLine = 5, kLink = 6, kMenuItem = 7,
                       kDialogInstall = 8 };

AccessSnapshot scrolled_window(bool menu, bool dialog) {
    AccessSnapshot s;
    // The three areas meet without a gap or an overlap: the main area starts at 48, where the top
    // bar ends, and stops at 520, where the status bar starts.
    s.areas = {{kTopBar, AccessAreaKind::TopBar, "Top bar", {0, 0, 900, 48}},
               {kMain, AccessAreaKind::Main, "Main area", {0, 48, 900, 520}},
               {kStatus, AccessAreaKind::StatusBar, "Status bar", {0, 520, 900, 560}}};
    // Each seen part is the control cut to the main area's 48 to 520. The tagline runs from 10 to
    // 60 and is seen from 48 to 60; the low line runs from 500 to 560 and is seen from 500 to 520;
    // the card at -300 to -200 has nothing left.
    s.elements = {placed(control(kSettings, 0), 850, 8, 890, 40),
                  placed(control(kTagline, 1, AccessControl::Text), 20, 10, 880, 60, AccessRect{20, 48, 880, 60}),
                  placed(control(kGone, 1), 20, -300, 880, -200, AccessRect{}),
                  placed(control(kInstall, 1), 700, 100, 800, 136),
                  placed(control(kLowLine, 1, AccessControl::Text), 20, 500, 600, 560, AccessRect{20, 500, 600, 520}),
                  placed(control(kLink, 2, AccessControl::Hyperlink), 10, 530, 100, 550)};
    if (menu) {
        s.areas.push_back({kMenu, AccessAreaKind::Menu, "Menu", {600, 60, 800, 98}});
        // The position is taken after the area was added, so it names the new last one, here 3.
        s.elements.push_back(placed(control(kMenuItem, s.areas.size() - 1), 610, 70, 790, 90));
    }
    // The dialog is added after the menu so that it lies over it when both are open. Its control's
    // position is then 4, or 3 without the menu, which is why it is computed and not written out.
    if (dialog) {
        // The bounds are the dialog's own box. The flag makes it answer for points outside that
        // box too, which stands for the backdrop.
        s.areas.push_back({kDialog, AccessAreaKind::Dialog, "Dialog", {250, 150, 650, 400}, /*covers_window=*/true});
        s.elements.push_back(placed(control(kDialogInstall, s.areas.size() - 1), 300, 300, 400, 336));
    }
    return s;
}

TEST(AccessTree, AnswersThePointWithTheTopmostThingDrawnThere) {
    const AccessTree plain(scrolled_window(false, false));
    const AccessTree with_menu(scrolled_window(true, false));
    const AccessTree with_dialog(scrolled_window(true, true));
    struct Case {
        const char* name;
        // This is a reference, so the trees have to be named objects that outlive the table.
        const AccessTree& tree;
        float x, y;
        std::optional<AccessNode> at;
    };
    // At (870, 24) the tagline's full rectangle, 20 to 880 across and 10 to 60 down, would match
    // too, but its seen part only starts at 48, so Settings gets the point. At (300, 540) the low
    // line is hidden and the link ends at 100, which leaves the status bar itself. With the dialog
    // open, (870, 24) is outside its box of 250 to 650, yet the backdrop takes it from Settings,
    // and (700, 80) from the menu's item.
    const Case cases[] = {
        {"Settings over the tagline scrolled under the top bar", plain, 870, 24, ctl(kSettings)},
        {"the tagline's seen part", plain, 870, 54, ctl(kTagline)},
        {"the top bar where it has no control", plain, 400, 24, area(kTopBar)},
        {"the card's Install", plain, 750, 118, ctl(kInstall)},
        {"the status bar over the line scrolled under it", plain, 300, 540, area(kStatus)},
        {"the line's seen part", plain, 300, 510, ctl(kLowLine)},
        {"the status bar's link", plain, 50, 540, ctl(kLink)},
        {"the main area where it has no control", plain, 100, 300, area(kMain)},
        {"outside every area", plain, 950, 24, std::nullopt},
        {"the menu's item over the card", with_menu, 700, 80, ctl(kMenuItem)},
        {"the menu's own window", with_menu, 700, 95, area(kMenu)},
        {"beside the menu, the card's Install", with_menu, 750, 118, ctl(kInstall)},
        {"the dialog's Install", with_dialog, 350, 318, ctl(kDialogInstall)},
        {"the dialog's right edge is outside its Install", with_dialog, 400, 318, area(kDialog)},
        {"the dialog's body", with_dialog, 270, 160, area(kDialog)},
        {"the backdrop over Settings", with_dialog, 870, 24, area(kDialog)},
        {"the backdrop over the open menu", with_dialog, 700, 80, area(kDialog)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.tree.control_at(c.x, c.y)), describe(c.at)) << c.name;

    AccessSnapshot repeated = scrolled_window(false, false);
    // Being last and covering the window, this area would take any point if it counted, so finding
    // Install at (750, 118) shows that it was left out.
    repeated.areas.push_back({kTopBar, AccessAreaKind::Dialog, "repeat", {}, /*covers_window=*/true});
    EXPECT_EQ(describe(AccessTree(repeated).control_at(750, 118)), describe(ctl(kInstall)))
        << "an area whose id repeats is no area of the tree";
}

TEST(AccessTree, AnAreaCoversItsWindowsBoundsOrElseWhatIsSeenOfItsControls) {
    AccessSnapshot s = scrolled_window(false, true);
    // Empty bounds make the tree fall back on the seen parts of the area's controls.
    s.areas[1].bounds = {};  // the main area's window unknown
    const AccessTree tree(s);
    EXPECT_EQ(tree.area_bounds(kTopBar), (AccessRect{0, 0, 900, 48}));
    EXPECT_EQ(tree.area_bounds(kDialog), (AccessRect{250, 150, 650, 400})) << "the dialog's window, not its backdrop";
    // The tagline gives left 20, top 48 and right 880, and the low line gives bottom 520. The card
    // out of view has an empty seen part, which must be skipped: counted as a rectangle at 0, 0 it
    // would pull the left and top edges to 0.
    EXPECT_EQ(tree.area_bounds(kMain), (AccessRect{20, 48, 880, 520}))
        << "the seen parts only: neither the card scrolled out of view nor what lies under the bars";
}

TEST(AccessHub, HoldsTheLastPublishedTreeUntilTheWindowCloses) {
    AccessHub hub;
    EXPECT_EQ(hub.current(), nullptr);
    hub.publish(window_with_dialog());
    // This tree is held across the next publish, as a client's thread would hold it in the middle
    // of a walk.
    const auto first = hub.current();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->element(5), nullptr);

    AccessSnapshot without_dialog = window_with_dialog();
    // Only the area is removed. Control 5 still names position 3, which is now past the end of the
    // list, so it drops out of the new tree by itself.
    without_dialog.areas.pop_back();
    hub.publish(without_dialog);
    EXPECT_EQ(hub.current()->element(5), nullptr);
    EXPECT_NE(first->element(5), nullptr) << "a reader's tree stays as it was";

    hub.close();
    EXPECT_TRUE(hub.is_closed());
    EXPECT_EQ(hub.current(), nullptr);
    // Publishing after the close is allowed: it reports no changes and keeps nothing, so a last
    // frame that comes late does no harm.
    EXPECT_TRUE(hub.publish(window_with_dialog()).empty());
    EXPECT_EQ(hub.current(), nullptr) << "nothing is kept after the close";
}

TEST(AccessHub, QueuesInvocationsInOrderWakesForEachAndRefusesThemOnceClosed) {
    int wakes = 0;
    AccessHub hub([&] { ++wakes; });
    // Nothing was published to this hub, so ids are queued without being looked up in a tree.
    // Whoever takes them has to cope with an id that no longer exists.
    EXPECT_TRUE(hub.invoke(4));
    EXPECT_TRUE(hub.invoke(2));
    // The count is right as soon as the calls return, so the wake function runs inside invoke and
    // request.
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(hub.request({.id = 9, .action = AccessAction::SetValue, .text = "piano"}));
    EXPECT_EQ(wakes, 3);
    // A plain invoke equals an invocation with just its id set, the action and the text keeping
    // their defaults.
    EXPECT_EQ(hub.take_invocations(), (std::vector<AccessInvocation>{
                                          {.id = 4}, {.id = 2}, {.id = 9, .action = AccessAction::SetValue, .text = "piano"}}));
    EXPECT_TRUE(hub.take_invocations().empty()) << "each invocation is taken once";

    EXPECT_TRUE(hub.invoke(7));
    hub.close();
    EXPECT_FALSE(hub.invoke(8));
    // Three wakes came before and one came with invocation 7; the refused 8 wakes nobody.
    EXPECT_EQ(wakes, 4);
    EXPECT_TRUE(hub.take_invocations().empty()) << "a closed window acts on nothing queued";
}

TEST(AccessHub, TellsOfAFocusMoveAndOfADialogSheetOrMenuOpeningOrClosing) {
    // The index is a position in the elements, so 1 is control 2 and 2 is control 3. The focus is
    // cleared everywhere first, so that one element at most has it.
    const auto focused_on = [](AccessSnapshot s, std::optional<std::size_t> index) {
        for (auto& e : s.elements)
            e.focused = false;
        if (index)
            s.elements[*index].focused = true;
        return s;
    };
    // The added area has no controls, so whatever is reported comes from the area alone.
    const auto with_area = [](AccessSnapshot s, AccessArea area) {
        s.areas.push_back(std::move(area));
        return s;
    };
    const auto without_last_area = [](AccessSnapshot s) {
        s.areas.pop_back();
        return s;
    };
    const AccessSnapshot base = window_with_dialog();
    struct Case {
        const char* name;
        AccessSnapshot before, after;
        std::optional<std::uint64_t> focus;
        bool structure;
    };
    // The expected focus is the id that newly got it; a focus that stays and one that leaves every
    // control both give none. Structure depends on which dialogs, sheets and menus are there, not
    // on how many: swapping dialog 30 for 31 keeps the count and is still a change. A new top bar
    // or a renamed main area is not.
    const Case cases[] = {
        {"nothing changed", base, base, std::nullopt, false},
        {"focus arrives", focused_on(base, std::nullopt), focused_on(base, 1), 2, false},
        {"focus moves", focused_on(base, 1), focused_on(base, 2), 3, false},
        {"focus stays", focused_on(base, 2), focused_on(base, 2), std::nullopt, false},
        {"focus leaves every control", focused_on(base, 2), focused_on(base, std::nullopt), std::nullopt, false},
        {"dialog closes", base, without_last_area(base), std::nullopt, true},
        {"menu opens", base, with_area(base, {50, AccessAreaKind::Menu, "More"}), std::nullopt, true},
        {"sheet opens", base, with_area(base, {51, AccessAreaKind::Sheet, "Details"}), std::nullopt, true},
        {"another dialog takes the place", base,
         [&] { AccessSnapshot s = base; s.areas[3].id = 31; return s; }(), std::nullopt, true},
        {"a bar comes and the main area is renamed", base,
         [&] { AccessSnapshot s = with_area(base, {60, AccessAreaKind::TopBar, "Bar"}); s.areas[1].name = "List";
               return s; }(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Each case gets a new hub, so that its first frame has nothing before it to be compared
        // with.
        AccessHub hub;
        EXPECT_TRUE(hub.publish(c.before).empty()) << c.name << ": a first frame changes nothing";
        const AccessChanges changes = hub.publish(c.after);
        EXPECT_EQ(changes.focus, c.focus) << c.name;
        EXPECT_EQ(changes.structure, c.structure) << c.name;
        EXPECT_TRUE(changes.progress.empty()) << c.name;
    }
}

// The bar keeps id 9 in each frame that has it, which is what lets the hub match it with the one
// before. No range means a bar whose share isn't known.
AccessSnapshot progress_frame(std::string name, std::optional<double> range, bool with_bar = true) {
    AccessSnapshot s;
    s.areas = {{20, AccessAreaKind::Main, "Apps"}};
    s.elements = {control(1, 0)};
    if (with_bar) {
        AccessElement bar = control(9, 0, AccessControl::ProgressBar, std::move(name));
        bar.range = range;
        s.elements.push_back(bar);
    }
    return s;
}

TEST(AccessHub, TellsOfAProgressChangeAtMostOncePerIntervalAndNeverLosesTheLastValue) {
    testing::FakeClock clock;
    // The hub reads the clock that the test advances, so the 250 ms pass without waiting. No wake
    // function is given, as nothing is invoked here.
    AccessHub hub({}, clock, 250ms);
    EXPECT_TRUE(hub.publish(progress_frame("Downloading", 0.10)).empty()) << "a new indicator is no change";

    AccessChanges changes = hub.publish(progress_frame("Downloading", 0.20));
    ASSERT_EQ(changes.progress.size(), 1u) << "the first change is told at once";
    EXPECT_EQ(changes.progress[0].id, 9u);
    EXPECT_TRUE(changes.progress[0].range_changed);
    EXPECT_EQ(changes.progress[0].old_range, 0.10);
    EXPECT_EQ(changes.progress[0].new_range, 0.20);
    EXPECT_EQ(changes.progress[0].new_name, std::nullopt) << "the label didn't change";

    clock.advance(100ms);
    EXPECT_TRUE(hub.publish(progress_frame("Downloading", 0.30)).empty()) << "too soon after the last";
    clock.advance(100ms);
    EXPECT_TRUE(hub.publish(progress_frame("Downloading", 0.40)).empty());
    // This makes exactly 250 ms since the change to 0.20 was told, so a change is due at the
    // interval itself, not only after it. The 0.30 and 0.40 published at 100 and 200 ms were held
    // back.
    clock.advance(50ms);
    // The share is the same as in the frame before, yet it is reported: the comparison is with
    // what clients were last told, not with the last frame. That is how a value held back still
    // gets out.
    changes = hub.publish(progress_frame("Verifying", 0.40));
    ASSERT_EQ(changes.progress.size(), 1u) << "the interval has passed";
    EXPECT_EQ(changes.progress[0].old_range, 0.20) << "clients last heard of 0.20";
    EXPECT_EQ(changes.progress[0].new_range, 0.40);
    EXPECT_EQ(changes.progress[0].old_name, "Downloading");
    EXPECT_EQ(changes.progress[0].new_name, "Verifying");

    // All is told by now, so even a full second later the same frame gives nothing.
    clock.advance(1s);
    EXPECT_TRUE(hub.publish(progress_frame("Verifying", 0.40)).empty()) << "time alone tells nothing";
    changes = hub.publish(progress_frame("Verifying", std::nullopt));
    ASSERT_EQ(changes.progress.size(), 1u);
    EXPECT_TRUE(changes.progress[0].range_changed) << "losing the known share is a change";
    EXPECT_EQ(changes.progress[0].new_range, std::nullopt);

    // A bar that goes away is itself no progress change.
    EXPECT_TRUE(hub.publish(progress_frame("", std::nullopt, /*with_bar=*/false)).empty());
    EXPECT_TRUE(hub.publish(progress_frame("Downloading", 0.5)).empty())
        << "an indicator that went away and came back starts afresh";
}

// One download's bar keeps its id while its label and share change in every frame,
// as the bytes come in: clients hear of each change once the interval has passed.
TEST(AccessHub, TellsOfEveryPacedChangeOfABarWhoseLabelAndShareChange) {
    testing::FakeClock clock;
    AccessHub hub({}, clock, 250ms);
    const std::pair<const char*, double> frames[] = {{"Downloading 1.0 of 4.0 MB", 0.25},
                                                     {"Downloading 2.0 of 4.0 MB", 0.50},
                                                     {"Downloading 3.0 of 4.0 MB", 0.75},
                                                     {"Downloading 4.0 of 4.0 MB", 1.00}};
    std::vector<std::string> told;
    // Four frames give three reports, as the first only introduces the bar. Each report starts
    // from the label and share the one before ended with.
    for (const auto& [label, share] : frames) {
        // A dash and -1 stand for a label or share that the change doesn't carry. The shares
        // appear with six decimals because std::to_string prints them so: 0.25 becomes 0.250000.
        for (const AccessProgressChange& change : hub.publish(progress_frame(label, share)).progress)
            told.push_back(std::to_string(change.id) + ": " + change.old_name.value_or("-") + " -> " +
                           change.new_name.value_or("-") + ", " + std::to_string(change.old_range.value_or(-1)) +
                           " -> " + std::to_string(change.new_range.value_or(-1)));
        // The step is longer than the 250 ms interval, so no change is held back and merged with
        // the next.
        clock.advance(300ms);
    }
    EXPECT_EQ(told, (std::vector<std::string>{
                        "9: Downloading 1.0 of 4.0 MB -> Downloading 2.0 of 4.0 MB, 0.250000 -> 0.500000",
                        "9: Downloading 2.0 of 4.0 MB -> Downloading 3.0 of 4.0 MB, 0.500000 -> 0.750000",
                        "9: Downloading 3.0 of 4.0 MB -> Downloading 4.0 of 4.0 MB, 0.750000 -> 1.000000"}));
}

// A client's thread walks the current tree while the UI thread publishes frame
// after frame; another client invokes while the UI thread takes. Run under
// ThreadSanitizer, this finds an unguarded read or a tree changed under a reader.
TEST(AccessHub, ClientsReadAndInvokeFromTheirThreadsWhileTheUiThreadPublishes) {
    // The count is atomic because the wake function runs on the invoking thread while the test's
    // own thread reads it.
    std::atomic<int> wakes{0};
    AccessHub hub([&] { ++wakes; });
    // A tree has to be there before the reader starts, since it requires one on its first pass.
    hub.publish(window_with_dialog());
    constexpr int kFrames = 300, kInvocations = 500;
    std::atomic<bool> publishing{true};

    std::thread reader([&] {
        while (publishing) {
            // The tree is fetched once per pass and kept for the whole walk, so the nodes come
            // from a single frame however many are published meanwhile.
            const auto tree = hub.current();
            ASSERT_NE(tree, nullptr);
            std::size_t seen = 0;
            for (auto area = tree->navigate(kWindow, AccessDirection::FirstChild); area;
                 area = tree->navigate(*area, AccessDirection::NextSibling))
                for (auto node = tree->navigate(*area, AccessDirection::FirstChild); node;
                     node = tree->navigate(*node, AccessDirection::NextSibling)) {
                    ASSERT_NE(tree->element(node->id), nullptr);
                    ++seen;
                }
            // Every frame has five controls in its tree, 1 to 5, so fewer than four would mean
            // that a walk broke off.
            ASSERT_GE(seen, 4u);
        }
    });
    std::thread invoker([&] {
        for (int i = 0; i < kInvocations; ++i)
            hub.invoke(static_cast<std::uint64_t>(i));
    });

    std::vector<std::uint64_t> taken;
    for (int frame = 0; frame < kFrames; ++frame) {
        AccessSnapshot s = window_with_dialog();
        // The snapshot has seven elements, so the focus goes round all of them, including the two
        // that the tree leaves out: frame 3 gives it to control 6.
        s.elements[frame % s.elements.size()].focused = true;
        // Position 1 is control 2, whose name changes with every frame and shows at the end which
        // one was published last.
        s.elements[1].name = "frame " + std::to_string(frame);
        hub.publish(std::move(s));
        for (const AccessInvocation& invocation : hub.take_invocations())
            taken.push_back(invocation.id);
    }
    // The order matters. The invoker is joined first, so that everything is queued and the reader
    // keeps walking until then; after that the flag ends the reader's loop. The last take has to
    // come after this join, or late invocations would be missed.
    invoker.join();
    publishing = false;
    reader.join();
    for (const AccessInvocation& invocation : hub.take_invocations())
        taken.push_back(invocation.id);

    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kInvocations));
    // With 500 taken and number i at position i, none was lost, doubled or moved, though they were
    // taken in batches between frames.
    for (int i = 0; i < kInvocations; ++i)
        ASSERT_EQ(taken[static_cast<std::size_t>(i)], static_cast<std::uint64_t>(i)) << "in the order invoked";
    // One wake for each invocation: neither publishing nor taking adds any.
    EXPECT_EQ(wakes.load(), kInvocations);
    EXPECT_EQ(hub.current()->element(2)->name, "frame " + std::to_string(kFrames - 1));
}

}  // namespace
}  // namespace marovela::platform
