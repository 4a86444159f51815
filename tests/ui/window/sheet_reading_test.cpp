// The details sheet read with the keyboard alone in a small window zoomed far
// in, where its text is many views tall: Down, Up, PageDown and PageUp go
// through it without a jump, each step showing the text next to what showed
// before, never scrolling against the key, from its top to its end and back
// (Up after Down read to the end once jumped back to the last control, and a
// page key landing on a control cut at the view's edge scrolled past a strip).
#include "keyboard_fixture.hpp"

#include "support/zoom_case.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace marovela::testing {
namespace {

class SheetReadingTest : public KeyboardTest, public ::testing::WithParamInterface<ZoomCase> {
protected:
    SheetReadingTest()
        : KeyboardTest(ImVec2(GetParam().screen.x / GetParam().zoom, GetParam().screen.y / GetParam().zoom)) {}

    // The sheet's scrolled body drawn in the last frame.
    static ImGuiWindow* body() { return child_area("details-drawer/"); }

    // Presses `key` until the body is at that end and stays there; each step
    // scrolls it the key's way by no more than its view shows, so that no line
    // of text is passed over unseen. The steps taken, for the failure messages.
    std::string read_to_end(int key, bool down) {
        std::string steps;
        for (int i = 0; i < 200; ++i) {
            ImGuiWindow* pane = body();
            if (pane == nullptr) return steps + " (the sheet closed)";
            const float before = pane->Scroll.y;
            const float view = pane->InnerClipRect.GetHeight();
            const bool at_end = down ? before >= pane->ScrollMax.y - 0.5f : before <= 0.5f;
            press(key);
            pane = body();
            if (pane == nullptr) return steps + " (the sheet closed)";
            const float moved = pane->Scroll.y - before;
            steps += " " + std::to_string(static_cast<int>(pane->Scroll.y)) + "[" + focused() + "]";
            EXPECT_LE(down ? -moved : moved, 0.5f) << "scrolled against the key:" << steps;
            EXPECT_LE(std::abs(moved), view + 0.5f) << "jumped past text it never showed:" << steps;
            if (at_end && std::abs(moved) < 0.5f) break;
        }
        return steps;
    }
};

TEST_P(SheetReadingTest, TheArrowsAndPageKeysReadTheSheetWithoutAJump) {
    installable_piano();
    add_apps({"trackloom"});
    settle();
    for (int i = 0; i < 80 && focused() != "Marovela Piano details"; ++i) press(kTab);
    ASSERT_EQ(focused(), "Marovela Piano details");
    press(kEnter);
    for (int i = 0; i < 30; ++i) frame();
    ImGuiWindow* pane = body();
    ASSERT_NE(pane, nullptr);
    ASSERT_GT(pane->ScrollMax.y, 2 * pane->InnerClipRect.GetHeight()) << "the sheet's text fits in a few views";
    struct Pass {
        const char* name;
        int key;
        bool down;
    };
    const Pass passes[] = {{"Down", kDown, true}, {"Up", kUp, false}, {"PageDown", kPageDown, true},
                           {"PageUp", kPageUp, false}, {"Down again", kDown, true}, {"PageUp again", kPageUp, false}};
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        const std::string steps = read_to_end(pass.key, pass.down);
        pane = body();
        ASSERT_NE(pane, nullptr) << steps;
        EXPECT_NEAR(pane->Scroll.y, pass.down ? pane->ScrollMax.y : 0.0f, 0.5f) << "never reached the end:" << steps;
    }
    // Back at the top, the header's controls take the keyboard again.
    EXPECT_NE(focused(), "");
}

INSTANTIATE_TEST_SUITE_P(Zooms, SheetReadingTest,
                         ::testing::Values(ZoomCase{"Small195", ImVec2(720, 500), 1.95f},
                                           ZoomCase{"Small259", ImVec2(720, 500), 2.59f},
                                           ZoomCase{"Medium259", ImVec2(900, 560), 2.59f},
                                           ZoomCase{"Small314", ImVec2(720, 500), 3.14f}),
                         zoom_case_name);

}  // namespace
}  // namespace marovela::testing
