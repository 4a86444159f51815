// The progress bar's label in a bar narrower than it: cut with "…", whole in
// its tooltip and its name.
#include "ui/kit/panels.hpp"

#include "ui/kit/access.hpp"
#include "ui/kit/imgui_harness.hpp"
#include "ui/kit/text_records.hpp"
#include "ui/kit/widget_core.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marovela::ui {
namespace {

TEST(ProgressBar, ALabelWiderThanTheBarIsCutAndOffersItsWholeText) {
    const std::string label = "Downloading Marovela Piano 2.10.3 · 1.0 MB of 1.5 GB";
    struct Case {
        const char* name;
        float width;
        bool cut;
    };
    const Case cases[] = {{"wide", 600, false}, {"narrow", 90, true}, {"no width", 0, true}};
    testing::ImGuiHarness harness;
    // Recording has to be on before the frames run, because the checks read the records
    // afterwards.
    keep_text_records(true);
    for (const Case& c : cases) {
        Response bar;
        harness.frame([&] { bar = progress_bar(true, 0.5f, label, kDarkPalette.accent, c.width); });
        bool drawn = false;
        for (const DrawnLine& line : drawn_lines()) {
            // The record's text is the whole label even when its line was cut, so it finds the
            // label in either case.
            if (line.text != label) continue;
            drawn = true;
            EXPECT_LE(line.ink_max.x, bar.max.x + 0.01f) << c.name << ": " << line.line;
            EXPECT_EQ(line.fit == TextFit::Cut, c.cut) << c.name << ": " << line.line;
            EXPECT_EQ(line.line.ends_with("…"), c.cut) << c.name << ": " << line.line;
        }
        // Guards against a loop that matched nothing. At width 0 no line may appear, which also
        // shows that records from the earlier cases don't linger.
        EXPECT_EQ(drawn, c.width > 0) << c.name;
        // Stops the test here on a wrong count, since element 0 is read next. Width 0 still offers
        // the tooltip.
        ASSERT_EQ(offered_tooltips().size(), c.cut ? 1u : 0u) << c.name;
        if (c.cut) {
            EXPECT_EQ(offered_tooltips()[0].text, label) << c.name;
        }
        bool named = false;
        // Accumulates over the records, so a later one can't undo a match.
        for (const AccessRecord& record : access_records()) named = named || record.label == label;
        EXPECT_TRUE(named) << c.name;
    }
    keep_text_records(false);
}

}  // namespace
}  // namespace marovela::ui
