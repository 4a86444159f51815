// The accessibility tree of a frame: the walk clients make through it, the holder
// their threads read it from, the invocations they queue, and the changes they
// are told of between two frames.
#include "platform/access_tree.hpp"

#include "support/fake_clock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace marovela::platform {
namespace {

using namespace std::chrono_literals;

AccessElement control(std::uint64_t id, std::size_t area, AccessControl kind = AccessControl::Button,
                      std::string name = {}) {
    AccessElement e;
    e.id = id;
    e.area = area;
    e.control = kind;
    e.name = name.empty() ? "control " + std::to_string(id) : std::move(name);
    return e;
}

AccessElement placed(AccessElement e, float left, float top, float right, float bottom) {
    e.left = left;
    e.top = top;
    e.right = right;
    e.bottom = bottom;
    return e;
}

// Top bar 10 with control 1; main area 20 with 2, 3 and 4; an empty status bar 40;
// a dialog 30 with 5 over the main area. Control 6 names an area that isn't
// there, and a second 3 repeats an id: neither is in the tree.
AccessSnapshot window_with_dialog() {
    AccessSnapshot s;
    s.areas = {{10, AccessAreaKind::TopBar, "Top bar"},
               {20, AccessAreaKind::Main, "Apps"},
               {40, AccessAreaKind::StatusBar, "Status"},
               {30, AccessAreaKind::Dialog, "Install"}};
    s.elements = {placed(control(1, 0), 0, 0, 40, 20),     placed(control(2, 1), 0, 30, 100, 60),
                  placed(control(3, 1), 0, 70, 100, 100),  placed(control(6, 7), 0, 0, 500, 500),
                  placed(control(3, 3, AccessControl::Text, "repeat"), 0, 0, 500, 500),
                  placed(control(4, 1), 120, 30, 220, 60), placed(control(5, 3), 50, 40, 150, 80)};
    return s;
}

constexpr AccessNode kWindow{};
constexpr AccessNode area(std::uint64_t id) { return {AccessNodeKind::Area, id}; }
constexpr AccessNode ctl(std::uint64_t id) { return {AccessNodeKind::Control, id}; }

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
    EXPECT_EQ(AccessTree(s).focused(), std::nullopt);
    s.elements[5].focused = true;  // control 4
    const AccessTree tree(s);
    EXPECT_EQ(tree.focused(), 4u);

    EXPECT_EQ(tree.control_at(60, 50), 5u) << "the dialog's control lies over the main area's";
    EXPECT_EQ(tree.control_at(10, 50), 2u);
    EXPECT_EQ(tree.control_at(100, 90), std::nullopt) << "right edges are outside";
    EXPECT_EQ(tree.control_at(400, 400), std::nullopt) << "controls outside the tree are never hit";

    EXPECT_EQ(tree.area_bounds(20), (AccessRect{0, 30, 220, 100}));
    EXPECT_EQ(tree.area_bounds(40), AccessRect{});
    EXPECT_EQ(tree.area_bounds(77), AccessRect{});
}

TEST(AccessHub, HoldsTheLastPublishedTreeUntilTheWindowCloses) {
    AccessHub hub;
    EXPECT_EQ(hub.current(), nullptr);
    hub.publish(window_with_dialog());
    const auto first = hub.current();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->element(5), nullptr);

    AccessSnapshot without_dialog = window_with_dialog();
    without_dialog.areas.pop_back();
    hub.publish(without_dialog);
    EXPECT_EQ(hub.current()->element(5), nullptr);
    EXPECT_NE(first->element(5), nullptr) << "a reader's tree stays as it was";

    hub.close();
    EXPECT_TRUE(hub.is_closed());
    EXPECT_EQ(hub.current(), nullptr);
    EXPECT_TRUE(hub.publish(window_with_dialog()).empty());
    EXPECT_EQ(hub.current(), nullptr) << "nothing is kept after the close";
}

TEST(AccessHub, QueuesInvocationsInOrderWakesForEachAndRefusesThemOnceClosed) {
    int wakes = 0;
    AccessHub hub([&] { ++wakes; });
    EXPECT_TRUE(hub.invoke(4));
    EXPECT_TRUE(hub.invoke(2));
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(hub.request({.id = 9, .action = AccessAction::SetValue, .text = "piano"}));
    EXPECT_EQ(wakes, 3);
    EXPECT_EQ(hub.take_invocations(), (std::vector<AccessInvocation>{
                                          {.id = 4}, {.id = 2}, {.id = 9, .action = AccessAction::SetValue, .text = "piano"}}));
    EXPECT_TRUE(hub.take_invocations().empty()) << "each invocation is taken once";

    EXPECT_TRUE(hub.invoke(7));
    hub.close();
    EXPECT_FALSE(hub.invoke(8));
    EXPECT_EQ(wakes, 4);
    EXPECT_TRUE(hub.take_invocations().empty()) << "a closed window acts on nothing queued";
}

TEST(AccessHub, TellsOfAFocusMoveAndOfADialogSheetOrMenuOpeningOrClosing) {
    const auto focused_on = [](AccessSnapshot s, std::optional<std::size_t> index) {
        for (auto& e : s.elements)
            e.focused = false;
        if (index)
            s.elements[*index].focused = true;
        return s;
    };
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
        AccessHub hub;
        EXPECT_TRUE(hub.publish(c.before).empty()) << c.name << ": a first frame changes nothing";
        const AccessChanges changes = hub.publish(c.after);
        EXPECT_EQ(changes.focus, c.focus) << c.name;
        EXPECT_EQ(changes.structure, c.structure) << c.name;
        EXPECT_TRUE(changes.progress.empty()) << c.name;
    }
}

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
    clock.advance(50ms);
    changes = hub.publish(progress_frame("Verifying", 0.40));
    ASSERT_EQ(changes.progress.size(), 1u) << "the interval has passed";
    EXPECT_EQ(changes.progress[0].old_range, 0.20) << "clients last heard of 0.20";
    EXPECT_EQ(changes.progress[0].new_range, 0.40);
    EXPECT_EQ(changes.progress[0].old_name, "Downloading");
    EXPECT_EQ(changes.progress[0].new_name, "Verifying");

    clock.advance(1s);
    EXPECT_TRUE(hub.publish(progress_frame("Verifying", 0.40)).empty()) << "time alone tells nothing";
    changes = hub.publish(progress_frame("Verifying", std::nullopt));
    ASSERT_EQ(changes.progress.size(), 1u);
    EXPECT_TRUE(changes.progress[0].range_changed) << "losing the known share is a change";
    EXPECT_EQ(changes.progress[0].new_range, std::nullopt);

    EXPECT_TRUE(hub.publish(progress_frame("", std::nullopt, /*with_bar=*/false)).empty());
    EXPECT_TRUE(hub.publish(progress_frame("Downloading", 0.5)).empty())
        << "an indicator that went away and came back starts afresh";
}

// A client's thread walks the current tree while the UI thread publishes frame
// after frame; another client invokes while the UI thread takes. Run under
// ThreadSanitizer, this finds an unguarded read or a tree changed under a reader.
TEST(AccessHub, ClientsReadAndInvokeFromTheirThreadsWhileTheUiThreadPublishes) {
    std::atomic<int> wakes{0};
    AccessHub hub([&] { ++wakes; });
    hub.publish(window_with_dialog());
    constexpr int kFrames = 300, kInvocations = 500;
    std::atomic<bool> publishing{true};

    std::thread reader([&] {
        while (publishing) {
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
        s.elements[frame % s.elements.size()].focused = true;
        s.elements[1].name = "frame " + std::to_string(frame);
        hub.publish(std::move(s));
        for (const AccessInvocation& invocation : hub.take_invocations())
            taken.push_back(invocation.id);
    }
    invoker.join();
    publishing = false;
    reader.join();
    for (const AccessInvocation& invocation : hub.take_invocations())
        taken.push_back(invocation.id);

    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kInvocations));
    for (int i = 0; i < kInvocations; ++i)
        ASSERT_EQ(taken[static_cast<std::size_t>(i)], static_cast<std::uint64_t>(i)) << "in the order invoked";
    EXPECT_EQ(wakes.load(), kInvocations);
    EXPECT_EQ(hub.current()->element(2)->name, "frame " + std::to_string(kFrames - 1));
}

}  // namespace
}  // namespace marovela::platform
