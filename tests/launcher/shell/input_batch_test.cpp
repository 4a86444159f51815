// The frame's events cut into passes: every press and release reaches the toolkit
// in a pass of its own, in the order the events came, with both frames' orders.
#include "launcher/shell/input_batch.hpp"

#include "feed_passes.hpp"

#include "ui/kit/imgui_harness.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace marovela {
namespace {

namespace fe = platform::frame_event;
using platform::FrameEvent;

fe::PointerButton press(int button = 0) { return {button, true}; }
fe::PointerButton release(int button = 0) { return {button, false}; }
fe::Key key_down(int key, platform::FrameModifiers held = {}) { return {key, true, held}; }
fe::Key key_up(int key, platform::FrameModifiers held = {}) { return {key, false, held}; }
fe::Wheel wheel(float y, platform::FrameModifiers held = {}) { return {0, y, held}; }

constexpr platform::FrameModifiers kCtrl{true, false, false, false};
constexpr platform::FrameModifiers kShift{false, true, false, false};
constexpr int kCtrlKey = platform::frame_key::Ctrl, kShiftKey = platform::frame_key::Shift;

std::string describe(const InputBatch& batch) {
    std::ostringstream out;
    auto word = [&out](const std::string& text) { out << (out.tellp() > 0 ? " " : "") << text; };
    for (const ui::RawEvent& event : batch.raw.events) {
        if (const auto* k = std::get_if<ui::input::Key>(&event))
            word("key" + std::to_string(k->key) + (k->down ? "+" : "-"));
        else if (const auto* t = std::get_if<ui::input::Text>(&event))
            word("text(" + t->utf8 + ")");
        else if (const auto* m = std::get_if<ui::input::PointerMoved>(&event))
            word("move(" + std::to_string(static_cast<int>(m->x)) + "," + std::to_string(static_cast<int>(m->y)) + ")");
        else if (const auto* b = std::get_if<ui::input::PointerButton>(&event))
            word((b->down ? "down" : "up") + std::to_string(b->button));
        else if (const auto* w = std::get_if<ui::input::Wheel>(&event))
            word("wheel(" + std::to_string(static_cast<int>(w->y)) + ")");
    }
    if (batch.pointer_left)
        word("left");
    if (batch.focus)
        word(*batch.focus ? "focus+" : "focus-");
    if (batch.focus_lost && batch.focus == true)
        word("lost");
    if (batch.close_requested)
        word("close");
    return out.str();
}

std::vector<std::string> cut(std::vector<FrameEvent> events, float scale = 1) {
    std::deque<FrameEvent> pending(events.begin(), events.end());
    std::vector<std::string> batches;
    while (!pending.empty()) {
        const std::size_t before = pending.size();
        batches.push_back(describe(take_input_batch(pending, scale)));
        if (pending.size() == before) {
            ADD_FAILURE() << "a batch took nothing";
            break;
        }
    }
    return batches;
}

TEST(InputBatch, EveryChangeOfAButtonOrKeyGetsAPassOfItsOwnAndNothingChangesOrder) {
    constexpr int kA = 'A', kB = 'B', kEnter = platform::frame_key::Enter, kBack = platform::frame_key::Backspace;
    struct Case {
        const char* name;
        std::vector<FrameEvent> events;
        std::vector<std::string> batches;
    };
    const Case cases[] = {
        {"a quick click: the press and its release", {fe::PointerMoved{10, 20}, press(), release()},
         {"move(10,20) down0", "up0"}},
        {"a double click (Windows sends its second press as a double-click message, also a press)",
         {press(), release(), press(), release()}, {"down0", "up0", "down0", "up0"}},
        {"press, move, release: the release happens where the pointer went",
         {press(), fe::PointerMoved{30, 40}, release()}, {"down0", "move(30,40) up0"}},
        {"two buttons change together once each", {press(0), press(1), release(0), release(1)},
         {"down0 down1", "up0 up1"}},
        {"a key tap", {key_down(kEnter), key_up(kEnter)}, {"key13+", "key13-"}},
        {"typing: each key's text stays between its press and its release",
         {key_down(kA), fe::Text{"a"}, key_up(kA), key_down(kB), fe::Text{"b"}, key_up(kB)},
         {"key65+", "text(a) key65- key66+", "text(b) key66-"}},
        {"text typed after Backspace is not applied before it",
         {fe::Text{"x"}, key_down(kBack), key_up(kBack), fe::Text{"y"}},
         {"text(x) key12+", "key12-", "text(y)"}},
        {"the wheel turns where the pointer was", {fe::Wheel{0, 1, {}}, fe::PointerMoved{5, 5}, fe::Wheel{0, -1, {}}},
         {"wheel(1)", "move(5,5) wheel(-1)"}},
        {"leaving after a click leaves after the release", {press(), release(), fe::PointerLeft{}},
         {"down0", "up0", "left"}},
        {"focus and close never split a pass", {press(), fe::Focus{false}, fe::CloseRequested{}, release()},
         {"down0 focus- close", "up0"}},
        {"a pointer that comes back after leaving is in the window",
         {fe::PointerLeft{}, fe::PointerMoved{7, 8}}, {"move(7,8)"}},
        // The toolkit applies a pass's last modifiers to all of the pass's input.
        {"Ctrl's release waits for the notch it was held for",
         {key_down(kCtrlKey, kCtrl), wheel(1, kCtrl), key_up(kCtrlKey), wheel(1)},
         {"key16+ wheel(1)", "key16- wheel(1)"}},
        {"Ctrl+A released letter first: Ctrl's release waits for A's",
         {key_down(kCtrlKey, kCtrl), key_down(kA, kCtrl), key_up(kA, kCtrl), key_up(kCtrlKey), wheel(-1),
          fe::Text{"."}},
         {"key16+ key65+", "key65-", "key16- wheel(-1)", "text(.)"}},
        {"a modifier pressed after a notch or typed text waits",
         {wheel(1), key_down(kCtrlKey, kCtrl), key_up(kCtrlKey), fe::Text{"x"}, key_down(kShiftKey, kShift)},
         {"wheel(1)", "key16+", "key16-", "text(x)", "key17+"}},
        {"input whose modifiers changed with no modifier key seen (released while away) waits",
         {wheel(1, kCtrl), wheel(1), press(0), release(1)}, {"wheel(1)", "wheel(1) down0 up1"}},
        {"a press the frame lost: the pointer leaves with the release, ahead of the focus",
         {fe::PointerMoved{10, 20}, press(), fe::PointerLeft{}, release(), fe::Focus{false}},
         {"move(10,20) down0", "up0 left focus-"}},
        {"nothing after a focus loss joins it, so that the loss releases only what came before",
         {key_down(kA), fe::Focus{false}, fe::Focus{true}, key_down(kB), press()},
         {"key65+ focus+ lost", "key66+ down0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cut(c.events), c.batches) << c.name;
}

TEST(InputBatch, PositionsAreInTheToolkitsUnits) {
    EXPECT_EQ(cut({fe::PointerMoved{300, 150}}, 1.5f), std::vector<std::string>{"move(200,100)"});
}

// The toolkit itself: events that reach the loop all at once, as a quick hand
// or a script gives them, still click the button and press the key once each.
class InputBatchToolkit : public ::testing::Test {
protected:
    InputBatchToolkit() {
        ImGui::GetIO().KeyMap[ImGuiKey_Enter] = platform::frame_key::Enter;
        // The toolkit finds the window under the pointer among those of the pass before.
        pass();
    }

    void run(std::vector<FrameEvent> events) {
        testing::run_passes(std::move(events), feed, [this] { pass(); });
    }

    void pass() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("window", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorPos(ImVec2(50, 50));
        if (ImGui::Button("Gear", ImVec2(100, 40)))
            ++clicks;
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false))
            ++enters;
        ImGui::End();
        ImGui::Render();
    }

    testing::ImGuiHarness harness{ThemeChoice::Dark, ImVec2(400, 300)};
    ToolkitFeed feed;
    int clicks = 0;
    int enters = 0;
};

TEST_F(InputBatchToolkit, AClickAndAKeyTapWithNoTimeBetweenTakeEffect) {
    run({fe::PointerMoved{100, 70}, press(), release()});
    EXPECT_EQ(clicks, 1);
    run({press(), release(), press(), release(), fe::PointerMoved{300, 250}});
    EXPECT_EQ(clicks, 3) << "two clicks in one batch of events are two clicks";
    run({key_down(platform::frame_key::Enter), key_up(platform::frame_key::Enter)});
    EXPECT_EQ(enters, 1);
    run({press(), release()});
    EXPECT_EQ(clicks, 3) << "a click beside the button does nothing";
}

// The frames' sequences through the batch to a real toolkit: what the UI reads
// of the modifiers with a wheel notch, typed text after a shortcut, a double
// click, and what a focus loss leaves held.
class ToolkitInput : public ::testing::Test {
protected:
    ToolkitInput() {
        ImGuiIO& io = ImGui::GetIO();
        namespace k = platform::frame_key;
        io.KeyMap[ImGuiKey_Enter] = k::Enter;
        io.KeyMap[ImGuiKey_Backspace] = k::Backspace;
        io.KeyMap[ImGuiKey_LeftArrow] = k::Left;
        io.KeyMap[ImGuiKey_RightArrow] = k::Right;
        io.KeyMap[ImGuiKey_A] = 'A';
        pass();
    }

    void run(std::vector<FrameEvent> events) {
        testing::run_passes(std::move(events), feed, [this] { pass(); });
    }

    // A scrolling window with a text field and a button; a pass that sees the
    // wheel notes whether Ctrl was held with it, as the window's zoom reads it.
    void pass() {
        ImGuiIO& io = ImGui::GetIO();
        ImGui::NewFrame();
        if (io.MouseWheel != 0)
            notches.emplace_back(io.KeyCtrl ? "zoom" : "scroll");
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("window", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::SetCursorPos(ImVec2(50, 50));
        ImGui::SetNextItemWidth(200);
        ImGui::InputText("##field", field, sizeof(field));
        ImGui::SetCursorPos(ImVec2(50, 120));
        if (ImGui::Button("Gear", ImVec2(100, 40)))
            ++clicks;
        if (ImGui::IsKeyPressed(platform::frame_key::Enter, false))
            ++enters;
        ImGui::Dummy(ImVec2(2000, 2000));
        scroll = ImVec2(ImGui::GetScrollX(), ImGui::GetScrollY());
        ImGui::End();
        ImGui::Render();
    }

    // Scrolls the field back into view with a plain wheel, after a pause long
    // enough that the clicks before and after are no double click.
    void back_to_top() {
        run({wheel(100)});
        notches.pop_back();
        ASSERT_EQ(scroll.y, 0);
        ImGui::GetIO().DeltaTime = 1;
        pass();
        ImGui::GetIO().DeltaTime = 1.0f / 60;
    }

    testing::ImGuiHarness harness{ThemeChoice::Dark, ImVec2(400, 300)};
    ToolkitFeed feed;
    char field[64] = "hello world";
    std::vector<std::string> notches;
    ImVec2 scroll;
    int clicks = 0;
    int enters = 0;
};

// Where the field's first word lies, and a click on it that focuses the field.
const fe::PointerMoved kOnWord{62, 58};
const std::vector<FrameEvent> kClickField = {kOnWord, press(), release()};

TEST_F(ToolkitInput, AModifierHoldsForTheInputItWasHeldForAndNotAfterItsRelease) {
    run({fe::PointerMoved{300, 250}, key_down(kCtrlKey, kCtrl), wheel(-1, kCtrl), key_up(kCtrlKey), wheel(-1)});
    EXPECT_EQ(notches, (std::vector<std::string>{"zoom", "scroll"}));
    EXPECT_FALSE(ImGui::GetIO().KeyCtrl);

    // Ctrl+A in the field, the letter released first; then the wheel scrolls and
    // typed text replaces the selection.
    back_to_top();
    run(kClickField);
    run({key_down(kCtrlKey, kCtrl), key_down('A', kCtrl), key_up('A', kCtrl), key_up(kCtrlKey), wheel(-1),
         fe::Text{"."}});
    EXPECT_EQ(notches, (std::vector<std::string>{"zoom", "scroll", "scroll"}));
    EXPECT_STREQ(field, ".") << "the text typed after the shortcut replaces what it selected";
}

TEST_F(ToolkitInput, ShiftReleasedAfterItsLetterLeavesThePlainWheelAndDoubleClickAlone) {
    run(kClickField);
    run({key_down(kShiftKey, kShift), key_down('M', kShift), fe::Text{"M"}, key_up('M', kShift), key_up(kShiftKey),
         fe::PointerMoved{300, 250}, wheel(-1)});
    EXPECT_GT(scroll.y, 0) << "the wheel scrolls down";
    EXPECT_EQ(scroll.x, 0) << "not sideways, as it does with Shift held";

    // Back to the field, a while after the click that focused it; a double click
    // on its first word selects that word, and typing replaces it.
    back_to_top();
    run({kOnWord, press(), release(), press(), release(), fe::Text{"x"}});
    EXPECT_STREQ(field, "x world");
}

TEST_F(ToolkitInput, AFocusLossReleasesWhatWasHeldAndTheNextPressCounts) {
    namespace k = platform::frame_key;
    run({fe::PointerMoved{100, 140}, press(), key_down(k::Enter)});
    ASSERT_TRUE(ImGui::IsAnyItemActive()) << "the button is held";
    ASSERT_EQ(enters, 1);

    run({fe::Focus{false}});
    run({fe::Focus{true}});
    EXPECT_FALSE(ImGui::IsAnyItemActive()) << "the press on the button ended with the focus";
    EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
    EXPECT_FALSE(ImGui::GetIO().KeysDown[k::Enter]);
    EXPECT_EQ(clicks, 0) << "a press released by the focus loss is no click";

    run({fe::PointerMoved{100, 140}, press(), release(), key_down(k::Enter), key_up(k::Enter)});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(enters, 2) << "Enter pressed again is a new press";
}

constexpr platform::FrameModifiers kAlt{false, false, true, false};
constexpr int kAltKey = platform::frame_key::Alt, kSpace = platform::frame_key::Space;

// A press held on the button, lost, and the pointer back over the button: no
// click; a click after it counts.
TEST_F(ToolkitInput, APressTheFrameLostClicksNothingAndTheNextClickCounts) {
    const fe::PointerMoved on_button{100, 140};
    for (const testing::LostPress& lost : testing::lost_presses(on_button, kShiftKey)) {
        clicks = 0;
        run({on_button, key_down(kShiftKey, kShift), fe::PointerButton{0, true, kShift}});
        ASSERT_TRUE(ImGui::IsAnyItemActive()) << lost.name << ": the button is held";
        run(lost.events);
        run({on_button, key_up(kShiftKey)});
        EXPECT_EQ(clicks, 0) << lost.name;
        EXPECT_FALSE(ImGui::IsAnyItemActive()) << lost.name;
        EXPECT_FALSE(ImGui::GetIO().MouseDown[0]) << lost.name;

        run({press(), release()});
        EXPECT_EQ(clicks, 1) << lost.name << ": the next click";
    }
}

// The scroll bar's grab dragged down, the press lost, and the pointer moving on:
// the list stays where the drag left it.
TEST_F(ToolkitInput, ADragTheFrameLostEndsWhereItWas) {
    for (const testing::LostPress& lost : testing::lost_presses(fe::PointerMoved{393, 120}, kShiftKey)) {
        back_to_top();
        run({fe::PointerMoved{393, 10}, press(), fe::PointerMoved{393, 40}});
        ASSERT_GT(scroll.y, 0) << lost.name << ": the drag scrolls";
        const float dragged = scroll.y;
        run(lost.events);
        run({fe::PointerMoved{393, 200}, fe::PointerMoved{393, 250}});
        EXPECT_EQ(scroll.y, dragged) << lost.name;
        EXPECT_FALSE(ImGui::IsAnyItemActive()) << lost.name;
    }
}

std::vector<FrameEvent> typed(char letter) {
    const int key = std::toupper(static_cast<unsigned char>(letter));
    return {key_down(key), fe::Text{std::string(1, letter)}, key_up(key)};
}

std::vector<FrameEvent> joined(std::initializer_list<std::vector<FrameEvent>> parts) {
    std::vector<FrameEvent> all;
    for (const std::vector<FrameEvent>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Typing "pi", a key between, then "a", with the keyboard navigation on as the
// window has it. Both frames give a letter's press, its text and its release in
// that order; Windows repeats the press of a modifier held a moment.
TEST_F(ToolkitInput, ALoneAltTapAndShiftSpaceLeaveTheTypingGoing) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::GetIO().KeyMap[ImGuiKey_Space] = kSpace;
    struct Case {
        const char* name;
        std::vector<FrameEvent> between;
        const char* text;
    };
    const Case cases[] = {
        {"Linux: a lone Alt tap", {key_down(kAltKey, kAlt), key_up(kAltKey)}, "pia"},
        {"Windows: a lone Alt held a moment",
         {key_down(kAltKey, kAlt), key_down(kAltKey, kAlt), key_down(kAltKey, kAlt), key_up(kAltKey)}, "pia"},
        {"Shift+Space types a space",
         {key_down(kShiftKey, kShift), key_down(kSpace, kShift), fe::Text{" "}, key_up(kSpace, kShift),
          key_up(kShiftKey)},
         "pi a"},
    };
    for (const Case& c : cases) {
        run({fe::PointerMoved{300, 250}, press(), release()});  // out of the field
        field[0] = '\0';
        back_to_top();
        run(kClickField);
        run(joined({typed('p'), typed('i'), c.between, typed('a')}));
        EXPECT_STREQ(field, c.text) << c.name;
        EXPECT_TRUE(ImGui::IsAnyItemActive()) << c.name << ": the field still takes the keys";
    }
}

TEST(FeedToolkit, APointerThatStaysWhereTheToolkitHasItIsNoInput) {
    testing::ImGuiHarness harness;
    ToolkitFeed feed;
    auto fed = [&feed](std::vector<FrameEvent> events) {
        std::deque<FrameEvent> pending(events.begin(), events.end());
        return feed_toolkit(ImGui::GetIO(), take_input_batch(pending, 1), 40, feed);
    };
    EXPECT_TRUE(fed({fe::PointerMoved{10, 20}}));
    EXPECT_FALSE(fed({fe::PointerMoved{10, 20}})) << "the same position again";
    EXPECT_TRUE(fed({fe::PointerMoved{10, 21}}));
    EXPECT_TRUE(fed({fe::PointerLeft{}}));
    EXPECT_FALSE(fed({fe::PointerLeft{}})) << "a second leave";
    EXPECT_TRUE(fed({fe::Focus{false}})) << "a focus change is news to the toolkit";
    EXPECT_TRUE(fed({key_down('A')}));
    EXPECT_TRUE(fed({key_down('A')})) << "a key's repeat is input, though the key is already down";
}

}  // namespace
}  // namespace marovela
