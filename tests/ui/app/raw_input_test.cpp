// Wheel scrolling turned into small steps under reduced motion.
#include "ui/app/raw_input.hpp"
#include "ui/app/ui_app_fixture.hpp"

namespace marovela::testing {
namespace {

using Wheel = ui::input::Wheel;

// Feeds wheel events through raw_input_hook() and checks what comes out. Under reduced motion a
// scrolling event is replaced, in place, by several small point steps that together cover the same
// distance; other input has to pass through unchanged. The fixture switches reduced motion on and
// supplies the scales that turn lines and pages into points.
class RawInputHook : public UiAppTest {
protected:
    void SetUp() override {
        make();
        app->reduced_motion = true;
    }
    ui::RawInput hooked(std::vector<ui::RawEvent> events, std::optional<ui::ScreenRect> screen = std::nullopt) {
        ui::RawInput input{std::move(events), screen};
        ui::raw_input_hook(*app, scales, input);
        return input;
    }
    // A line is 40 points, and the last known screen is 700 high, used for pages when a pass
    // brings no screen.
    ui::InputScales scales{40, ui::ScreenRect{0, 700}};
};

Wheel wheel(Wheel::Unit unit, float x, float y, Wheel::Phase phase = Wheel::Phase::Scrolling) {
    // Ctrl is held in each wheel event, so the tests can see that the steps keep the modifiers.
    return {unit, phase, x, y, ui::Modifiers{true, false, false, false}};
}

TEST_F(RawInputHook, SplitsScrollingIntoStepsOfFourPoints) {
    struct Case {
        const char* name;
        Wheel in;
        std::optional<ui::ScreenRect> screen;
        std::size_t steps;
        float step_x, step_y;
    };
    // Distance in points over 4, rounded up, gives the number of steps: 3 lines are 120 points and
    // 30 steps, a page is 700 points and 175 steps, and 9 points make 3 steps of 3. The screen
    // from 0.01 to 399.99 snaps to 0 and 400; unsnapped, its steps would fall just short of 4.
    const Case cases[] = {
        {"3 lines down at 40 points a line", wheel(Wheel::Unit::Line, 0, -3), std::nullopt, 30, 0, -4},
        {"one point each way", wheel(Wheel::Unit::Point, 1, 1), std::nullopt, 1, 1, 1},
        {"a page of the last known screen", wheel(Wheel::Unit::Page, 0, 1), std::nullopt, 175, 0, 4},
        {"a page of this pass's screen, snapped to 1/32 point", wheel(Wheel::Unit::Page, 0, 1),
         ui::ScreenRect{0.01f, 399.99f}, 100, 0, 4},
        {"travel rounded up", wheel(Wheel::Unit::Point, 9, 0), std::nullopt, 3, 3, 0},
    };
    for (const Case& c : cases) {
        const ui::RawInput out = hooked({c.in}, c.screen);
        ASSERT_EQ(out.events.size(), c.steps) << c.name;
        for (const ui::RawEvent& event : out.events) {
            const auto& step = std::get<Wheel>(event);
            EXPECT_EQ(step.unit, Wheel::Unit::Point) << c.name;
            EXPECT_EQ(step.phase, Wheel::Phase::Scrolling) << c.name;
            EXPECT_FLOAT_EQ(step.x, c.step_x) << c.name;
            EXPECT_FLOAT_EQ(step.y, c.step_y) << c.name;
            EXPECT_TRUE(step.modifiers.ctrl) << c.name;
        }
    }
}

TEST_F(RawInputHook, LeavesEverythingElseAsItCame) {
    // The second row is 100 pages of 700 points, or 17500 steps, so it's passed on whole instead
    // of being split.
    const std::vector<ui::RawEvent> untouched[] = {
        {wheel(Wheel::Unit::Line, 0, 0)},                          // no travel
        {wheel(Wheel::Unit::Page, 0, 100)},                        // over 4096 steps
        {wheel(Wheel::Unit::Line, 0, -3, Wheel::Phase::Started)},  // not the scrolling phase
        {ui::input::Text{"a"}, ui::input::PointerMoved{1, 2}},
    };
    for (const auto& events : untouched)
        EXPECT_EQ(hooked(events).events, events);
    // The same three lines that were split into 30 steps above stay one event once reduced motion
    // is off.
    app->reduced_motion = false;
    const std::vector<ui::RawEvent> scrolling{wheel(Wheel::Unit::Line, 0, -3)};
    EXPECT_EQ(hooked(scrolling).events, scrolling);
}

TEST_F(RawInputHook, KeepsOtherEventsInOrderAroundTheSteps) {
    const ui::RawInput out = hooked({ui::input::Key{1, true, {}}, wheel(Wheel::Unit::Point, 0, 8),
                                     ui::input::Text{"x"}, ui::input::PointerButton{0, true}});
    // The 8 points become two steps, which makes five events with the other three. They must stand
    // where the wheel event stood, after the key and before the text.
    ASSERT_EQ(out.events.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<ui::input::Key>(out.events[0]));
    EXPECT_TRUE(std::holds_alternative<Wheel>(out.events[1]));
    EXPECT_TRUE(std::holds_alternative<Wheel>(out.events[2]));
    EXPECT_TRUE(std::holds_alternative<ui::input::Text>(out.events[3]));
    EXPECT_TRUE(std::holds_alternative<ui::input::PointerButton>(out.events[4]));
}

}  // namespace
}  // namespace marovela::testing
