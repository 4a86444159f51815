// The main window fed through the batch as the window loop feeds it, with the
// loop's key map and keyboard navigation: a press a frame lost acts on nothing
// in a dialog, and Space or Enter with a modifier held activates nothing.
#include "launcher/shell/input_batch.hpp"
#include "launcher/shell/shell_loop.hpp"

#include "feed_passes.hpp"
#include "ui/window/main_window_fixture.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

namespace marovela {
namespace {

namespace fe = platform::frame_event;
namespace k = platform::frame_key;
using platform::FrameEvent;

class WindowInput : public testing::MainWindowTest {
protected:
    WindowInput() {
        ImGuiIO& io = ImGui::GetIO();
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        map_toolkit_keys(io);
    }

    void run(std::vector<FrameEvent> events) {
        testing::run_passes(std::move(events), feed, [this] { draw(); });
    }

    // The uninstall commands the backend was sent since the last call.
    int uninstalls() {
        const auto count = std::ranges::count_if(state->submitted, [](const BackendCommand& command) {
            return std::holds_alternative<commands::Uninstall>(command);
        });
        state->submitted.clear();
        return static_cast<int>(count);
    }

    // The label of the control with the keyboard's ring, or "" for none.
    std::string ring() const {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.focused) return record.label;
        return "";
    }

    void open_uninstall() {
        app->dialog = ui::dialogs::Uninstall{"marovela-piano"};
        settle();
        ASSERT_NE(find("Uninstall"), nullptr);
    }

    ToolkitFeed feed;
};

TEST_F(WindowInput, AnUninstallPressTheFrameLostSendsNothing) {
    open_uninstall();
    const ui::AccessRecord* button = find("Uninstall");
    const ImVec2 at = centre(*button);
    const fe::PointerMoved on_button{at.x, at.y};
    for (const testing::LostPress& lost : testing::lost_presses(on_button, k::Shift)) {
        run({on_button, fe::PointerButton{0, true, {}}});
        ASSERT_TRUE(ImGui::IsAnyItemActive()) << lost.name << ": the button is held";
        run(lost.events);
        run({on_button});
        EXPECT_EQ(uninstalls(), 0) << lost.name;
        EXPECT_TRUE(app->dialog.has_value()) << lost.name << ": the dialog stays";
    }
    // The same press and release, uninterrupted, uninstalls.
    run({on_button, fe::PointerButton{0, true, {}}, fe::PointerButton{0, false, {}}});
    EXPECT_EQ(uninstalls(), 1);
}

// A key tapped with a modifier held, in the order both frames give: the
// modifier's press, the key's press with its text (Shift+Space types a space),
// the key's release, the modifier's release.
std::vector<FrameEvent> with_modifier(int modifier, int key) {
    const platform::FrameModifiers held{modifier == k::Ctrl, modifier == k::Shift, modifier == k::Alt, false};
    std::vector<FrameEvent> events = {fe::Key{modifier, true, held}, fe::Key{key, true, held}};
    if (key == k::Space && modifier == k::Shift)
        events.emplace_back(fe::Text{" "});
    events.emplace_back(fe::Key{key, false, held});
    events.emplace_back(fe::Key{modifier, false, {}});
    return events;
}

TEST_F(WindowInput, SpaceOrEnterWithAModifierHeldActivatesNothing) {
    open_uninstall();
    run({fe::Key{k::Right, true, {}}, fe::Key{k::Right, false, {}}});
    const std::string ringed = ring();
    ASSERT_FALSE(ringed.empty()) << "the arrow shows the keyboard's ring";
    for (const int modifier : {k::Alt, k::Ctrl, k::Shift})
        for (const int key : {k::Space, k::Enter, k::KeypadEnter}) {
            run(with_modifier(modifier, key));
            const std::string name = std::to_string(modifier) + "+" + std::to_string(key);
            EXPECT_TRUE(app->dialog.has_value()) << name << " acted on " << ringed;
            EXPECT_EQ(uninstalls(), 0) << name;
            EXPECT_EQ(ring(), ringed) << name;
        }
    // Held through its repeats, a press kept back stays so once the modifier is up.
    run({fe::Key{k::Shift, true, {false, true, false, false}}, fe::Key{k::Space, true, {false, true, false, false}},
         fe::Key{k::Shift, false, {}}, fe::Key{k::Space, true, {}}, fe::Key{k::Space, false, {}}});
    EXPECT_TRUE(app->dialog.has_value()) << "the repeat of Shift+Space acted on " << ringed;

    run({fe::Key{k::Space, true, {}}, fe::Key{k::Space, false, {}}});
    EXPECT_FALSE(app->dialog.has_value()) << "Space alone acts on " << ringed;
}

}  // namespace
}  // namespace marovela
