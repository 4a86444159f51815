// Button and link sizes, looks and click areas, driven through a window-less context.
#include "ui/kit/buttons.hpp"

#include "ui/kit/caption_button.hpp"
#include "ui/kit/imgui_harness.hpp"
#include "ui/test_catalogues.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace marovela::ui {
namespace {

using testing::has_colour;

// Compares whole labels and returns the first match, or null when none has that label. The pointer
// is into the list of records, not a copy, so read it before drawing again. Where two controls
// share a label the later one is out of reach here, and a test has to count the records itself.
const AccessRecord* button_record_named(std::string_view label) {
    for (const AccessRecord& record : access_records()) {
        if (record.label == label) return &record;
    }
    return nullptr;
}

TEST(StyledButton, SizeFollowsLabelAndMinimum) {
    testing::ImGuiHarness harness;
    // Each Response is filled inside the frame, through the lambda's reference captures, and read
    // once the frame is over.
    Response narrow, wide, nan_min, under_heading;
    float label = 0;
    float long_label = 0;
    harness.frame([&] {
        label = text_galley(FontFamily::Semibold, 14, "OK", 0).size.x;
        long_label = text_galley(FontFamily::Semibold, 14, "Install the application now", 0).size.x;
        narrow = styled_button("OK", ButtonStyle::Primary, 90);
        wide = styled_button("Install the application now", ButtonStyle::Primary, 90);
        // NaN as the minimum has to count as no minimum: the width expected below is the label's
        // own plus 32, and not NaN.
        nan_min = styled_button("Again", ButtonStyle::Secondary, std::nanf(""));
        // For a label longer than the minimum, text_width gives the same number as the drawn
        // button's width, so callers can plan a layout with it.
        EXPECT_EQ(text_width("Install the application now", 90), long_label + 32);
        // A larger font pushed by the caller does not make the button taller.
        ImGui::PushFont(font_for(FontFamily::Display, 24));
        // Drawn while the 24 pixel font is still pushed. The push and the pop belong to the same
        // frame, around this one button.
        under_heading = styled_button("Later", ButtonStyle::Secondary, 80);
        ImGui::PopFont();
    });
    EXPECT_EQ(under_heading.size().y, 34);
    // These two assertions hold up the size checks that follow. If "OK" plus its 32 of padding
    // reached 90, a width of 90 would no longer show that the minimum was applied.
    ASSERT_LT(label + 32, 90);
    ASSERT_GT(long_label + 32, 90);
    EXPECT_EQ(narrow.size().x, 90);
    EXPECT_EQ(narrow.size().y, 34);
    EXPECT_EQ(wide.size().x, long_label + 32);
    EXPECT_EQ(wide.size().y, 34);
    // The width is exactly the label plus 16 on either side, measured in the same font and size
    // that the button draws with.
    EXPECT_EQ(nan_min.size().x, text_galley(FontFamily::Semibold, 14, "Again", 0).size.x + 32);
}

// A row narrower than the button: its words go on over further lines and the
// button grows taller, every letter drawn; only a word longer than a line is cut,
// and the whole label is then its tooltip. A row with room changes nothing.
TEST(StyledButton, ANarrowRowWrapsTheLabelAndCutsOnlyAWordLongerThanALine) {
    struct Case {
        const char* label;
        float max_width;
        bool taller;
        bool cut;
    };
    // "Update and restart" at 100 has spaces to break at, so it grows taller and stays whole.
    // "Aktualisieren" at 60 is one word with no place to break, so it stays one line high and is
    // cut. "OK" at 200 meets no limit and keeps its own size.
    const Case cases[] = {
        {"Update and restart", 100, true, false},
        {"Aktualisieren und neu starten", 150, true, false},
        {"Aktualisieren", 60, false, true},
        // A label that ends in "…" of its own, cut shorter still.
        {"Durchsuchen…", 60, false, true},
        {"OK", 200, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A harness for each case, so that no tooltip window or pointer position is carried from
        // one label to the next.
        testing::ImGuiHarness harness;
        Response r;
        float whole = 0;
        // The first frame has no pointer and only tells where the button lies. The second draws it
        // again with the pointer 5 inside its corner, since a tooltip needs a hovered button.
        harness.frame([&] {
            whole = text_width(c.label, 0);
            r = styled_button(c.label, ButtonStyle::Primary, 0, {}, c.max_width);
        });
        const ImVec2 inside(r.min.x + 5, r.min.y + 5);
        const auto drawn = harness.frame(
            [&] { r = styled_button(c.label, ButtonStyle::Primary, 0, {}, c.max_width); }, inside);
        // The limit only ever narrows: a label that fits keeps its own width, and a wrapped or cut
        // one takes the full max_width.
        EXPECT_FLOAT_EQ(r.size().x, std::min(whole, c.max_width));
        EXPECT_EQ(r.size().y > 34, c.taller) << r.size().y;
        if (c.taller) {
            // A second line of 14 pixel text adds at least 14 to the height of 34.
            EXPECT_GE(r.size().y, 34 + 14);
        }
        // Four corners a letter.
        int letters = 0;
        // This counts bytes other than spaces, so a label expected to stay whole must be plain
        // ASCII: "…" is three bytes in UTF-8 and would count as three letters. "Update and
        // restart" has 16 letters, hence 64 corners.
        for (const char* at = c.label; *at != '\0'; ++at) letters += *at != ' ';
        // The letters are told from the button's fill by their colour, on_accent, which is the
        // label colour of a Primary button.
        const auto label_corners = std::ranges::count_if(
            drawn, [](const ImDrawVert& v) { return v.col == to_packed(kDarkPalette.on_accent); });
        EXPECT_EQ(label_corners == 4 * letters, !c.cut) << label_corners << " corners for " << letters << " letters";
        // ImGui keeps a tooltip's window in its list after it has gone, so the flag alone is not
        // enough. Active is set only for windows begun in the latest frame.
        const bool tooltip = std::ranges::any_of(GImGui->Windows, [](const ImGuiWindow* window) {
            return window->Active && (window->Flags & ImGuiWindowFlags_Tooltip) != 0;
        });
        EXPECT_EQ(tooltip, c.cut);
        // The lookup uses the whole label, so a cut button passes only if its record keeps the
        // full words.
        const AccessRecord* record = button_record_named(c.label);
        ASSERT_NE(record, nullptr);
    }
}

// A button is never wider than the room it has: in a column its words go on
// over further lines; in a row that keeps to one line its label is cut with
// "…" on its line and the whole label is its tooltip. Its name stays whole.
TEST(StyledButton, ButtonsKeepToTheRoomTheyHave) {
    testing::ImGuiHarness harness;
    // Switched on before the frame, so that drawn_lines() and offered_tooltips() have something to
    // tell, and switched off after the last of them is read.
    keep_text_records(true);
    const std::string label = "Quit Marovela Launcher";
    const float whole = text_width(label, 0);
    Response column, in_row;
    float room = 0;
    // The frame is made three quarters of the button's whole width plus 8, too narrow for the
    // label on one line. The assertion after it makes sure of that before any size is judged.
    harness.frame(
        [&] {
            // Taken inside the frame and before the first button, while the full width of the
            // column is still free.
            room = available_width();
            column = styled_button(label, ButtonStyle::Secondary, 0);
            // The one-line row is what makes the same label behave differently: here it is cut and
            // stays 34 high instead of wrapping.
            begin_row(kRowHeight, true);
            in_row = styled_button(label, ButtonStyle::Secondary, 0);
            end_row();
        },
        ImVec2(-1, -1), false, whole * 0.75f + 8);
    ASSERT_LT(room, whole);
    EXPECT_LE(column.size().x, room);
    EXPECT_GT(column.size().y, 34);
    EXPECT_LE(in_row.size().x, room);
    EXPECT_EQ(in_row.size().y, 34);
    std::vector<std::string> lines;
    for (const DrawnLine& line : drawn_lines()) lines.push_back(line.line);
    // Two lines come from the column's button and one from the row's, in the order they were
    // drawn.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Quit Marovela");
    EXPECT_EQ(lines[1], "Launcher");
    EXPECT_TRUE(lines[2].ends_with("…")) << lines[2];
    // Only the cut button offers a tooltip. The wrapped one already shows all its words.
    ASSERT_EQ(offered_tooltips().size(), 1u);
    EXPECT_EQ(offered_tooltips()[0].text, label);
    // Both buttons carry the same label, so finding one record would not show that the other kept
    // its whole name.
    int named = 0;
    for (const AccessRecord& record : access_records()) named += record.label == label ? 1 : 0;
    EXPECT_EQ(named, 2);
    keep_text_records(false);
}

// A button whose words took two lines starts at its line's top in a wrapping
// row, and the row's next line starts below it.
// The same in a row that keeps to one line, and in a row nested in it: the
// taller button starts at the row's top, and what follows the row goes below
// it rather than under its second line (Quit over Done in the settings'
// stacked footer at 500 %).
TEST(StyledButton, ATallerButtonMakesItsOneLineRowTaller) {
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "alone");
        testing::ImGuiHarness harness;
        Response tall, next;
        ImVec2 top;
        harness.frame([&] {
            // The cursor is read before any row begins. Both rows must keep this as the button's
            // top.
            top = ImGui::GetCursorScreenPos();
            begin_row(34, false);
            // The inner row runs from right to left, and has to pass its extra height on to the
            // outer one when it ends.
            if (nested) begin_row(34, true);
            tall = styled_button("Update and restart", ButtonStyle::Primary, 0, {}, 100);
            if (nested) end_row();
            end_row();
            next = styled_button("Done", ButtonStyle::Primary, 90);
        });
        ASSERT_GT(tall.size().y, 34);
        // Centring would break this: a button 54 tall centred in a row of 34 would start 10 above
        // the row's top.
        EXPECT_FLOAT_EQ(tall.min.y, top.y);
        EXPECT_GE(next.min.y, tall.max.y);
    }
}

TEST(StyledButton, ATallerButtonMakesItsLineOfAWrappingRowTaller) {
    testing::ImGuiHarness harness;
    Response tall, next;
    ImVec2 top;
    float after = 0;
    harness.frame([&] {
        top = ImGui::GetCursorScreenPos();
        begin_wrapping_row(34);
        tall = styled_button("Update and restart", ButtonStyle::Primary, 0, {}, 100);
        // The break is forced, so the second button starts a new line however much width is left
        // on the first.
        break_row_line();
        next = small_button(true, "Dismiss");
        end_row();
        // Read after end_row, when the cursor stands where the next item after the whole row would
        // go.
        after = ImGui::GetCursorScreenPos().y;
    });
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    ASSERT_GT(tall.size().y, 34);
    EXPECT_FLOAT_EQ(tall.min.y, top.y);
    // The second line is measured from the bottom of the taller button, not from the row's nominal
    // 34, with one item spacing between. The same spacing follows the row's last line.
    EXPECT_FLOAT_EQ(next.min.y, tall.max.y + spacing);
    EXPECT_FLOAT_EQ(after, next.max.y + spacing);
}

TEST(StyledButton, UnknownStyleDrawsAsDanger) {
    testing::ImGuiHarness harness;
    const auto danger = harness.frame([] { styled_button("Remove", ButtonStyle::Danger, 110); });
    // A value cast from an integer reaches the button unchecked by the type, so it still has to
    // draw something definite.
    const auto code5 = harness.frame([] { styled_button("Remove", static_cast<ButtonStyle>(5), 110); });
    // The sizes must match before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(danger.size(), code5.size());
    for (std::size_t i = 0; i < danger.size(); ++i) EXPECT_EQ(danger[i].col, code5[i].col);
    // Without this, the two drawings could agree with each other and both be in the wrong colour.
    EXPECT_TRUE(has_colour(danger, to_packed(kDarkPalette.danger)));
}

TEST(StyledButton, HoverAndDisabledLooks) {
    testing::ImGuiHarness harness(ThemeChoice::Light);
    Response r;
    // This frame is only for the position. The frame at rest and the hovered one then draw the
    // same button, with the pointer as the one difference.
    harness.frame([&] { r = styled_button("Later", ButtonStyle::Secondary, 80); });
    const ImVec2 inside(r.min.x + 10, r.min.y + 10);
    const auto rest = harness.frame([&] { r = styled_button("Later", ButtonStyle::Secondary, 80); });
    EXPECT_TRUE(has_colour(rest, to_packed(kLightPalette.border)));
    const auto hovered = harness.frame([&] { r = styled_button("Later", ButtonStyle::Secondary, 80); }, inside);
    EXPECT_TRUE(r.hovered);
    EXPECT_TRUE(has_colour(hovered, to_packed(kLightPalette.inverse_fill)));
    // A Secondary button swaps its outline for the inverse fill under the pointer, so the border
    // colour has to be gone altogether.
    EXPECT_FALSE(has_colour(hovered, to_packed(kLightPalette.border)));

    // The pointer stays on the button, so this shows that being disabled wins over hovering, and
    // not merely that nothing is hovered.
    const auto disabled = harness.frame(
        [&] {
            ImGui::BeginDisabled();
            r = styled_button("Later", ButtonStyle::Secondary, 80);
            ImGui::EndDisabled();
        },
        inside);
    EXPECT_FALSE(r.hovered);
    EXPECT_EQ(r.size().x, 80);
    EXPECT_TRUE(has_colour(disabled, to_packed(fade(kLightPalette.window_fill, 0.5f))));
    EXPECT_TRUE(has_colour(disabled, to_packed(fade(kLightPalette.border, 0.5f))));
    EXPECT_FALSE(has_colour(disabled, to_packed(kLightPalette.inverse_fill)));

    // A disabled Primary button keeps its size, shows the accent at half opacity
    // and does not darken under the pointer.
    const auto primary = harness.frame(
        [&] {
            ImGui::BeginDisabled();
            r = styled_button("Later", ButtonStyle::Primary, 80);
            ImGui::EndDisabled();
        },
        inside);
    EXPECT_EQ(r.size().x, 80);
    EXPECT_TRUE(has_colour(primary, to_packed(fade(kLightPalette.accent, 0.5f))));
    EXPECT_FALSE(has_colour(primary, to_packed(fade(kLightPalette.accent, 0.88f))));
    // The hover shade is looked for twice, plain and with the disabled half opacity laid over it,
    // because either would mean that the pointer still had an effect.
    EXPECT_FALSE(has_colour(primary, to_packed(fade(fade(kLightPalette.accent, 0.88f), 0.5f))));
}

TEST(StyledButton, ClickInsideOnly) {
    testing::ImGuiHarness harness;
    Response r;
    harness.frame([&] { r = styled_button("Install", ButtonStyle::Primary, 100); });
    // Draws the button afresh each time it is called and hands back clicked, which is how
    // harness.click learns the outcome.
    const auto button = [&] { return styled_button("Install", ButtonStyle::Primary, 100).clicked; };
    // Two pixels inside the bottom left corner counts, and two pixels past the right edge does
    // not, so the click area is held close to the drawn size.
    EXPECT_TRUE(harness.click(button, ImVec2(r.min.x + 2, r.max.y - 2)));
    EXPECT_FALSE(harness.click(button, ImVec2(r.max.x + 2, r.min.y + 5)));
    harness.frame([] { styled_button("Install", ButtonStyle::Primary, 100); });
    EXPECT_NE(button_record_named("Install"), nullptr);
}

TEST(SmallButtons, SizesGlyphsAndNames) {
    testing::ImGuiHarness harness;
    Response pause, cancel;
    harness.frame([&] {
        // The flag picks the glyph, false for pause and true for cancel. The label is passed
        // separately and becomes the accessible name.
        pause = small_button(false, "Pause download");
        cancel = small_button(true, "Cancel download");
    });
    EXPECT_EQ(pause.size().x, 34);
    EXPECT_EQ(pause.size().y, 34);
    const auto hovered = harness.frame([&] { small_button(false, "Pause download"); },
                                       ImVec2(pause.min.x + 17, pause.min.y + 17));
    EXPECT_TRUE(has_colour(hovered, to_packed(kDarkPalette.inverse_fill)));
    const AccessRecord* record = button_record_named("Pause download");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->role, AccessRole::Button);
    // Drawn alone, the cancel button can move up to the place the pause button had in the first
    // frame, so a hit at either place will do. The second click runs only if the first one missed.
    EXPECT_TRUE(harness.click([&] { return small_button(true, "Cancel download").clicked; },
                              ImVec2(cancel.min.x + 3, cancel.min.y + 3)) ||
                harness.click([&] { return small_button(true, "Cancel download").clicked; },
                              ImVec2(pause.min.x + 3, pause.min.y + 3)));
}

TEST(NavButtons, OutlineStaysWhileHovered) {
    testing::ImGuiHarness harness;
    Response r;
    harness.frame([&] { r = app_nav_button(true, "Previous app", kDarkPalette); });
    EXPECT_EQ(r.size().x, 34);
    const auto hovered = harness.frame([&] { r = app_nav_button(true, "Previous app", kDarkPalette); },
                                       ImVec2(r.min.x + 5, r.min.y + 5));
    EXPECT_TRUE(r.hovered);
    // Unlike a Secondary button, this one keeps its hairline outline while the inverse fill is
    // shown.
    EXPECT_TRUE(has_colour(hovered, to_packed(kDarkPalette.hairline)));
    EXPECT_TRUE(has_colour(hovered, to_packed(kDarkPalette.inverse_fill)));

    // This button is given its rectangle, 40 by 80, instead of taking a place in the layout. A
    // click at 370, far below the middle at 340, still counts, so the whole rectangle is live and
    // not just the glyph.
    const ImVec2 min(300, 300), max(340, 380);
    const auto picture = [&] { return picture_nav_button(min, max, "next", false, "Next picture", kDarkPalette).clicked; };
    EXPECT_TRUE(harness.click(picture, ImVec2(320, 370)));
    EXPECT_FALSE(harness.click(picture, ImVec2(345, 370)));
}

TEST(Glyphs, BarsCrossAndChevronsPointTheirWay) {
    testing::ImGuiHarness harness;
    // The glyph's corners are picked out of the frame by this colour alone, so these frames are
    // drawn without a pointer on the button.
    const ImU32 glyph = to_packed(kDarkPalette.text_muted);
    const auto glyph_vertices = [&](const std::vector<ImDrawVert>& all) {
        std::vector<ImVec2> points;
        for (const ImDrawVert& v : all) {
            if (v.col == glyph) points.push_back(v.pos);
        }
        return points;
    };
    const auto centre_of = [](const Response& r) { return ImVec2((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2); };

    Response r;
    // Pause: two bars 10 tall; every corner lies 5 above or below the centre.
    auto points = glyph_vertices(harness.frame([&] { r = small_button(false, "Pause download"); }));
    ASSERT_FALSE(points.empty());
    for (const ImVec2& p : points) EXPECT_FLOAT_EQ(std::fabs(p.y - centre_of(r).y), 5);
    // Cancel: two diagonals through the centre.
    points = glyph_vertices(harness.frame([&] { r = small_button(true, "Cancel download"); }));
    ASSERT_FALSE(points.empty());
    for (const ImVec2& p : points) {
        // On a diagonal through the centre a point lies as far sideways as it does up or down. The
        // 1.5 leaves room for the stroke's thickness: a corner 4 across and 5 down differs by 1.
        EXPECT_LT(std::fabs(std::fabs(p.x - centre_of(r).x) - std::fabs(p.y - centre_of(r).y)), 1.5f);
    }

    for (const bool previous : {true, false}) {
        points = glyph_vertices(harness.frame([&] { r = app_nav_button(previous, "Move", kDarkPalette); }));
        ASSERT_FALSE(points.empty());
        // The chevron's tip, at the centre's height, is its outermost point on the side it points to.
        const auto tip = std::min_element(points.begin(), points.end(), [&](ImVec2 a, ImVec2 b) {
            // The comparison is turned round for the next button, so min_element yields the
            // leftmost point for one and the rightmost for the other. The list must not be empty,
            // as the result is dereferenced.
            return previous ? a.x < b.x : a.x > b.x;
        });
        // A chevron facing the wrong way would have the ends of its arms outermost on this side,
        // well above or below the centre.
        EXPECT_NEAR(tip->y, centre_of(r).y, 1.5f) << previous;
        if (previous) {
            EXPECT_LT(tip->x, centre_of(r).x - 2) << previous;
        } else {
            EXPECT_GT(tip->x, centre_of(r).x + 2) << previous;
        }
    }
}

TEST(TextLink, OpensItsAddressAndKeepsToItsRoomOnOneLine) {
    testing::ImGuiHarness harness;
    std::vector<std::string> opened;
    // The opener holds a reference to the local list, so it is taken out again at the end of the
    // test, before the list is gone.
    set_link_opener([&](std::string_view url) { opened.emplace_back(url); });
    Response r;
    // Longer than its room, it keeps to its one line within the room, cut with
    // "…"; its tooltip tells the whole words, then the address, and its name
    // stays whole.
    const std::string long_text = "Read the whole story of this release";
    keep_text_records(true);
    harness.frame([&] { r = text_link(long_text, "https://example.com/"); }, ImVec2(-1, -1), false, 200);
    // The frame is 200 wide and 8 of that is not available to the link.
    EXPECT_LE(r.size().x, 200 - 8);
    EXPECT_EQ(r.size().y, 11);
    ASSERT_EQ(drawn_lines().size(), 1u);
    EXPECT_TRUE(drawn_lines()[0].line.ends_with("…")) << drawn_lines()[0].line;
    EXPECT_EQ(drawn_lines()[0].fit, TextFit::Cut);
    ASSERT_EQ(offered_tooltips().size(), 1u);
    EXPECT_EQ(offered_tooltips()[0].text, long_text + " ↗\nhttps://example.com/");
    EXPECT_NE(button_record_named(long_text + " ↗"), nullptr);
    keep_text_records(false);
    // Drawn again with a short text and no narrow width, so that the link takes exactly the size
    // of its words and arrow.
    harness.frame([&] { r = text_link("Website", "https://example.com/"); });
    EXPECT_EQ(r.size().x, text_galley(FontFamily::Monospace, 11, "Website ↗", 1.65f).size.x);
    EXPECT_TRUE(harness.click([&] { return text_link("Website", "https://example.com/").clicked; },
                              ImVec2(r.min.x + 3, r.min.y + 3)));
    // Exactly one entry: the click opened the address once, and merely drawing the links opened
    // nothing.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/"});
    const AccessRecord* record = button_record_named("Website ↗");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->role, AccessRole::Link);
    set_link_opener(nullptr);
}

TEST(CaptionButtons, HitAreaLeavesTheWindowEdge) {
    testing::ImGuiHarness harness;
    Response close, minimize;
    // Close is drawn first in a row that runs from right to left, which puts it at the right edge
    // with Minimize to its left.
    const auto bar = [&] {
        begin_row(48, true);
        close = caption_button(CaptionKind::Close, 48);
        minimize = caption_button(CaptionKind::Minimize, 48);
        end_row();
    };
    harness.frame(bar);
    EXPECT_EQ(close.size().x, 46);
    EXPECT_EQ(close.size().y, 48);
    EXPECT_LT(minimize.max.x, close.min.x + 1);  // right to left: Close is rightmost
    const auto at = [&](const Response& r, float dx, float dy) { return ImVec2(r.min.x + dx, r.min.y + dy); };
    // Between 3 and 8 below the top the button starts to react, so a strip along the top edge is
    // left out of the hit area.
    harness.frame(bar, at(minimize, 20, 3));
    EXPECT_FALSE(minimize.hovered);
    auto vertices = harness.frame(bar, at(minimize, 20, 8));
    EXPECT_TRUE(minimize.hovered);
    EXPECT_TRUE(has_colour(vertices, to_packed(kDarkPalette.hairline)));
    // The cell is 46 wide. At 43 across, the pointer is in the strip left out on the right, and at
    // 40 it is on the button.
    harness.frame(bar, at(close, 43, 20));
    EXPECT_FALSE(close.hovered);
    vertices = harness.frame(bar, at(close, 40, 20));
    EXPECT_TRUE(close.hovered);
    EXPECT_TRUE(has_colour(vertices, IM_COL32(196, 43, 28, 255)));
    EXPECT_TRUE(has_colour(vertices, IM_COL32(255, 255, 255, 255)));
    // The red fills the whole cell, the strips outside the hit area included.
    EXPECT_EQ(testing::x_extent(vertices, IM_COL32(196, 43, 28, 255)), std::make_pair(close.min.x, close.max.x));
    // Starts from the bottom of the cell and moves up to the highest red corner. With no red at
    // all it would stay at the bottom and the check would fail.
    float red_top = close.max.y;
    for (const ImDrawVert& v : vertices) {
        if (v.col == IM_COL32(196, 43, 28, 255)) red_top = std::min(red_top, v.pos.y);
    }
    EXPECT_EQ(red_top, close.min.y);
    // Close is again the first item of the same kind of row, so it lands where the earlier frames
    // put it and the stored position still holds.
    const auto click_close = [&] {
        begin_row(48, true);
        const bool clicked = caption_button(CaptionKind::Close, 48).clicked;
        end_row();
        return clicked;
    };
    EXPECT_FALSE(harness.click(click_close, at(close, 20, 2)));
    EXPECT_TRUE(harness.click(click_close, at(close, 20, 20)));
}

TEST(CaptionButtons, LightThemeGlyphsAndTranslatedNames) {
    testing::ImGuiHarness harness(ThemeChoice::Light);
    Response r;
    // Gives the position for the hovered frame that follows. No row is begun here, so the button
    // also has to work outside one.
    harness.frame([&] { r = caption_button(CaptionKind::Minimize, 48); });
    const auto vertices = harness.frame([&] { r = caption_button(CaptionKind::Minimize, 48); },
                                        ImVec2(r.min.x + 20, r.min.y + 20));
    EXPECT_TRUE(has_colour(vertices, to_packed(kLightPalette.hairline)));
    EXPECT_TRUE(has_colour(vertices, IM_COL32(0, 0, 0, 255)));
    // The language holds from here to the end of the scope. The caller passes only the kind, so
    // the German name has to come from the button itself.
    testing::CurrentLanguage german("de");
    harness.frame([&] { caption_button(CaptionKind::Close, 48); });
    EXPECT_NE(button_record_named("Schließen"), nullptr);
}

}  // namespace
}  // namespace marovela::ui
