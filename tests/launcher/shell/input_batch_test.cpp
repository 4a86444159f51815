// The frame's events cut into passes: every press and release reaches the toolkit
// in a pass of its own, in the order the events came, with both frames' orders.
#include "launcher/shell/input_batch.hpp"

#include "ui/kit/imgui_harness.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <sstream>
#include <string>
#include <vector>

namespace marovela {
namespace {

namespace fe = platform::frame_event;
using platform::FrameEvent;

fe::PointerButton press(int button = 0) { return {button, true}; }
fe::PointerButton release(int button = 0) { return {button, false}; }
fe::Key key_down(int key) { return {key, true, {}}; }
fe::Key key_up(int key) { return {key, false, {}}; }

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

    // Runs passes the way the window loop does, until no event waits.
    void run(std::vector<FrameEvent> events) {
        std::deque<FrameEvent> pending(events.begin(), events.end());
        do {
            feed_toolkit(ImGui::GetIO(), take_input_batch(pending, 1), 40);
            pass();
        } while (!pending.empty());
        pass();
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

}  // namespace
}  // namespace marovela
