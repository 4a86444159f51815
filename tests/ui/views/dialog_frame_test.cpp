// The dialogs' width as the window shrinks, down to a window with no width at
// all, and the header's title and subtitle cut with "…" in a narrow dialog.
#include "ui/views/dialog_frame.hpp"

#include "ui/kit/imgui_harness.hpp"
#include "ui/kit/text_records.hpp"
#include "ui/kit/widget_core.hpp"

#include <gtest/gtest.h>

#include <string>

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

// A title whose word is wider than the dialog, and a subtitle wider than it,
// are cut with "…": each offers its whole text as its tooltip and carries it
// as its name. Where they fit, no tooltip is offered.
TEST(DialogHeader, ACutTitleOrSubtitleOffersItsWholeText) {
    const std::string title = "Uninstall Marovela Pianoforteaccompaniment?";
    const std::string subtitle = "Install folder";
    struct Case {
        const char* name;
        float width;
        bool cut;
    };
    const Case cases[] = {{"wide", 800, false}, {"narrow", 90, true}};
    testing::ImGuiHarness harness;
    keep_text_records(true);
    for (const Case& c : cases) {
        harness.frame([&] { dialog_header_body(nullptr, title, subtitle); }, ImVec2(-1000, -1000), false, c.width);
        for (const std::string& text : {title, subtitle}) {
            bool cut = false;
            for (const DrawnLine& line : drawn_lines())
                if (line.text == text) cut = cut || line.fit == TextFit::Cut;
            EXPECT_EQ(cut, c.cut) << c.name << ": " << text;
            bool offered = false;
            for (const OfferedTooltip& tooltip : offered_tooltips()) offered = offered || tooltip.text == text;
            EXPECT_EQ(offered, c.cut) << c.name << ": " << text;
            bool named = false;
            for (const AccessRecord& record : access_records()) named = named || record.label == text;
            EXPECT_TRUE(named) << c.name << ": " << text;
        }
    }
    keep_text_records(false);
}

}  // namespace
}  // namespace marovela::ui
