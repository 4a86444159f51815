// The dialogs' width as the window shrinks, down to a window with no width at all.
#include "ui/views/dialog_frame.hpp"

#include "ui/kit/imgui_harness.hpp"

#include <gtest/gtest.h>

namespace marovela::ui {
namespace {

TEST(DialogWidth, Is440OrTheWindowLess80AndNeverBelowItsFloor) {
    struct Case {
        float window;
        float width;
    };
    const Case cases[] = {{1120, 440}, {520, 440}, {519, 439}, {400, 320}, {81, 1}, {80, kNarrowestDialog},
                          {30, kNarrowestDialog}, {0, kNarrowestDialog}};
    testing::ImGuiHarness harness;
    for (const Case& c : cases) {
        ImGui::GetIO().DisplaySize = ImVec2(c.window, 600);
        EXPECT_FLOAT_EQ(dialog_width(), c.width) << c.window;
    }
}

}  // namespace
}  // namespace marovela::ui
