// The pointer's shape as the window asks for it, read through the same seam the
// shell reads after each frame: the hand over what can be clicked, the text beam
// over the search field and the arrow over plain text. (The zoom-in glass over a
// gallery picture is checked with the details sheet.)
#include "main_window_fixture.hpp"

#include "ui/kit/pointer_shape.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marovela::testing {
namespace {

using platform::PointerShape;

class PointerShapeTest : public MainWindowTest {
protected:
    // The shape asked for with the pointer resting at `at` (the toolkit needs a
    // frame to see what is under a pointer that moved).
    PointerShape shape_at(ImVec2 at) {
        frame(at);
        (void)ui::take_frame_pointer_shape();
        frame(at);
        return ui::take_frame_pointer_shape();
    }

};

TEST_F(PointerShapeTest, TheShapeSaysWhatLiesUnderThePointer) {
    settle();
    struct Case {
        const char* label;
        PointerShape shape;
    };
    const std::vector<Case> cases = {
        {"Check for updates", PointerShape::Hand},       // a button
        {"Website", PointerShape::Hand},                 // a link of the status line
        {"Marovela Piano", PointerShape::Arrow},         // plain text: the app's name
        {"Marovela range", PointerShape::Arrow},         // plain text: a heading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ui::AccessRecord* record = find(c.label);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(shape_at(centre(*record)), c.shape);
    }
    const ui::AccessRecord* field = find("Search apps");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role, ui::AccessRole::TextField);
    EXPECT_EQ(shape_at(centre(*field)), PointerShape::TextBeam);
}

}  // namespace
}  // namespace marovela::testing
