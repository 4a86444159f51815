// Where a menu opens from its button: below, above, or pushed back inside the
// window, never past an edge.
#include "ui/kit/popup_placement.hpp"

#include <gtest/gtest.h>

namespace marovela::ui {
namespace {

TEST(PopupPosition, KeepsTheWholeMenuInsideTheWindow) {
    struct Case {
        const char* name;
        Response anchor;
        ImVec2 size;
        ImVec2 expected;
    };
    const ImVec2 display(800, 600);
    const Case cases[] = {
        {"fits below", {{100, 100}, {134, 134}}, {200, 300}, {100, 136}},
        {"just fits below", {{100, 264}, {134, 298}}, {200, 300}, {100, 300}},
        {"flips above", {{100, 400}, {134, 434}}, {200, 300}, {100, 98}},
        {"at the right edge", {{780, 100}, {800, 134}}, {200, 300}, {600, 136}},
        {"wider than the window", {{50, 100}, {84, 134}}, {900, 100}, {0, 136}},
        // Neither side has room: the side with more, pushed back in.
        {"more room below", {{100, 200}, {134, 234}}, {200, 500}, {100, 100}},
        {"more room above", {{100, 380}, {134, 414}}, {200, 500}, {100, 0}},
        {"taller than the window", {{100, 200}, {134, 234}}, {200, 700}, {100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImVec2 at = popup_position(c.anchor, c.size, display, 2);
        EXPECT_FLOAT_EQ(at.x, c.expected.x);
        EXPECT_FLOAT_EQ(at.y, c.expected.y);
    }
}

}  // namespace
}  // namespace marovela::ui
