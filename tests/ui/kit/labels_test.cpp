// Captions, chips, titles, rows, progress bars and the easing curve.
#include "ui/kit/labels.hpp"

#include "ui/kit/buttons.hpp"
#include "ui/kit/imgui_harness.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/text_records.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace marovela::ui {
namespace {

using testing::has_colour;
using testing::x_extent;

TEST(Labels, ChipAndCaptionSizes) {
    testing::ImGuiHarness harness;
    Response chip, label;
    harness.frame([&] {
        chip = mono_chip("INSTALLED", kDarkPalette.positive);
        label = mono_label("VERSION", kDarkPalette.text_muted);
    });
    const float text = text_galley(FontFamily::Monospace, 10, "INSTALLED", 1.0f).size.x;
    EXPECT_EQ(chip.size().x, text + 12);
    EXPECT_EQ(chip.size().y, 20);
    EXPECT_EQ(label.size().x, text_galley(FontFamily::Monospace, 11, "VERSION", 1.65f).size.x);
    // Letter spacing is added after every character.
    const Galley plain = text_galley(FontFamily::Monospace, 11, "VERSION", 0);
    EXPECT_FLOAT_EQ(label.size().x, plain.size.x + 7 * 1.65f);
}

TEST(Labels, ClippedCaptionUsesTheSpaceLeft) {
    testing::ImGuiHarness harness;
    Response wide, none;
    const std::string text = "A caption far too long for the little space that it is given here";
    harness.frame(
        [&] {
            wide = mono_label_clipped(text, kDarkPalette.text_muted, 10000);
            ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x);
            none = mono_label_clipped(text, kDarkPalette.text_muted, 200);
        },
        ImVec2(-1, -1), false, 300);
    EXPECT_LE(wide.size().x, 300 - 8);
    EXPECT_GT(wide.size().x, 200);
    bool cut = false;
    const Galley ellipsis = clip_galley(text_galley(FontFamily::Monospace, 11, text, 1.65f), 0, cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(ellipsis.text, "…");
    EXPECT_NEAR(none.size().x, ellipsis.size.x, 1e-3);
    // Hovering the cut caption shows the whole text.
    harness.frame([&] { wide = mono_label_clipped(text, kDarkPalette.text_muted, 100); },
                  ImVec2(10, 10), false, 300);
    harness.frame([&] { wide = mono_label_clipped(text, kDarkPalette.text_muted, 100); },
                  ImVec2(wide.min.x + 3, wide.min.y + 3), false, 300);
    EXPECT_NE(ImGui::FindWindowByName("##Tooltip_00"), nullptr);
}

// A caption or heading wider than its room: on further lines broken between
// its words in a column, cut with "…" on its line in a row, where its whole
// words are its tooltip; in both its record carries them whole, and every
// line keeps inside the room.
TEST(Labels, ATextWiderThanItsRoomWrapsBetweenWordsOrIsCutInARow) {
    testing::ImGuiHarness harness;
    keep_text_records(true);
    const std::string text = "Installing on Windows 2.10.3";
    const float whole = text_galley(FontFamily::Monospace, 11, text, 1.65f).size.x;
    Response column, heading, in_row;
    float room = 0;
    harness.frame(
        [&] {
            room = available_width();
            column = mono_label(text, kDarkPalette.text_muted);
            heading = styled_label(text_job(text, 24, kDarkPalette.text_strong));
            begin_row(kRowHeight, false);
            in_row = mono_label(text, kDarkPalette.text_muted);
            end_row();
        },
        ImVec2(-1, -1), false, whole * 0.7f + 8);
    ASSERT_LT(room, whole);
    std::vector<std::string> column_lines, row_lines;
    for (const DrawnLine& line : drawn_lines()) {
        EXPECT_LE(line.ink_max.x - line.ink_min.x, room + 0.01f) << line.line;
        EXPECT_EQ(line.text, text);
        if (line.ink_min.y >= in_row.min.y - 1) row_lines.push_back(line.line);
        else if (line.ink_min.y < heading.min.y) column_lines.push_back(line.line);
    }
    EXPECT_EQ(column_lines, (std::vector<std::string>{"Installing on", "Windows 2.10.3"}));
    EXPECT_EQ(column.size().y, 22);
    EXPECT_GT(heading.size().y, 24);
    ASSERT_EQ(row_lines.size(), 1u);
    EXPECT_TRUE(row_lines[0].ends_with("…")) << row_lines[0];
    EXPECT_EQ(in_row.size().y, 11);
    ASSERT_EQ(offered_tooltips().size(), 1u);
    EXPECT_EQ(offered_tooltips()[0].text, text);
    int named = 0;
    for (const AccessRecord& record : access_records()) named += record.label == text ? 1 : 0;
    EXPECT_EQ(named, 3);
    keep_text_records(false);
}

// Japanese and Chinese wrap between their characters, never before closing
// nor after opening punctuation, and Latin words and numbers beside them stay
// whole; the least room a text wraps into is its widest such piece. Each case's
// room is the width of its first line.
TEST(Labels, CjkTextWrapsBetweenCharactersKeepingPunctuationAndNumbersWhole) {
    testing::ImGuiHarness harness;
    struct Case {
        const char* text;
        const char* room;  // the room is this text's width
        std::vector<std::string> lines;
        const char* widest;  // the widest piece
    };
    const Case cases[] = {
        {"アプリの更新があります", "アプリの更新", {"アプリの更新", "があります"}, "ア"},
        // Not before "。", which would leave the first line whole.
        {"設定を開く。", "設定を開く", {"設定を開", "く。"}, "く。"},
        // Not after "「", which would end the first line with it.
        {"設定「開く」", "設定「", {"設定", "「開", "く」"}, "「開"},
        {"检查更新，然后安装", "检查更新", {"检查更", "新，然后", "安装"}, "新，"},
        {"Marovela Pianoを更新する", "Marovela Pianoを", {"Marovela Pianoを", "更新する"}, "Marovela"},
        // Nor inside a number, which would end the first line with "2.1".
        {"更新したバージョン2.10.3です", "更新したバージョン2.1", {"更新したバージョン", "2.10.3です"}, "2.10.3"},
    };
    for (const Case& c : cases) {
        const float room = text_galley(FontFamily::Display, 24, c.room, 0).size.x;
        std::vector<std::string> lines;
        for (const Galley& line : wrapped_lines(FontFamily::Display, 24, c.text, 0, room)) lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_FALSE(lines_cut(wrapped_lines(FontFamily::Display, 24, c.text, 0, room), c.text)) << c.text;
        EXPECT_FLOAT_EQ(widest_word(FontFamily::Display, 24, c.text, 0),
                        text_galley(FontFamily::Display, 24, c.widest, 0).size.x)
            << c.text;
    }
    // A heading with no blank wraps in its column rather than being cut.
    keep_text_records(true);
    const std::string heading = "アプリの更新があります";
    const float whole = text_galley(FontFamily::Display, 24, heading, 0).size.x;
    harness.frame([&] { (void)styled_label(StyledText{heading, FontFamily::Display, 24, 0, kDarkPalette.text_strong}); },
                  ImVec2(-1, -1), false, whole * 0.6f + 8);
    std::vector<std::string> drawn;
    for (const DrawnLine& line : drawn_lines()) drawn.push_back(line.line);
    EXPECT_EQ(drawn.size(), 2u);
    for (const std::string& line : drawn) EXPECT_FALSE(line.ends_with("…")) << line;
    EXPECT_TRUE(offered_tooltips().empty());
    keep_text_records(false);
}

TEST(Labels, AppTitleColoursItsSuffix) {
    testing::ImGuiHarness harness(ThemeChoice::Light);
    const AppAccent accent{opaque(200, 10, 10), opaque(10, 200, 10)};
    auto vertices = harness.frame([&] { app_title("Marovela Kelth", accent, 20, true); });
    EXPECT_TRUE(has_colour(vertices, to_packed(opaque(0, 0, 0))));
    EXPECT_TRUE(has_colour(vertices, to_packed(accent.light)));
    vertices = harness.frame([&] { app_title("Marovela Kelth", accent, 20, false); });
    EXPECT_TRUE(has_colour(vertices, to_packed(kLightPalette.text_muted)));
    vertices = harness.frame([&] { app_title("Marovela Piano", accent, 20, true); });
    EXPECT_FALSE(has_colour(vertices, to_packed(accent.light)));
    apply_theme(ImGui::GetCurrentContext(), ThemeChoice::Dark);
    vertices = harness.frame([&] { app_title("Kelth", accent, 20, true); });
    EXPECT_TRUE(has_colour(vertices, to_packed(accent.dark)));
}

TEST(Rows, SettingRowStacksWhenNarrow) {
    testing::ImGuiHarness harness;
    ImVec2 label_at, control_at;
    const auto row = [&] {
        label_at = ImGui::GetCursorScreenPos();
        return setting_row("Check for updates", 200, [&] {
            control_at = ImGui::GetCursorScreenPos();
            ImGui::Button("Control", ImVec2(200, 0));
            return 7;
        });
    };
    int result = 0;
    harness.frame([&] { result = row(); }, ImVec2(-1, -1), false, 600);
    EXPECT_EQ(result, 7);
    EXPECT_FLOAT_EQ(control_at.x, 600 - 4 - 200);
    EXPECT_LT(control_at.y, label_at.y + 34);
    harness.frame([&] { result = row(); }, ImVec2(-1, -1), false, 250);
    EXPECT_EQ(control_at.x, label_at.x);
    EXPECT_GT(control_at.y, label_at.y + 10);
}

TEST(Rows, SettingRowPutsTheControlFlushRightWhateverTheCaption) {
    testing::ImGuiHarness harness;
    for (const std::string_view caption : {"Code", "A much longer caption for the same control"}) {
        Response first, second;
        int runs = 0;
        harness.frame(
            [&] {
                setting_row(caption, 200, [&] {
                    ++runs;
                    first = styled_button("Field", ButtonStyle::Secondary, 120);
                    second = styled_button("Go", ButtonStyle::Primary, 0);
                });
            },
            ImVec2(-1, -1), false, 600);
        EXPECT_EQ(runs, 1);
        // The first widget against the right edge, the next one to its left.
        EXPECT_FLOAT_EQ(first.max.x, 600 - 4);
        EXPECT_FLOAT_EQ(second.max.x, first.min.x - ImGui::GetStyle().ItemSpacing.x);
        EXPECT_FLOAT_EQ(first.min.y, second.min.y);
    }
}

TEST(Rows, InARightToLeftRowTheCaptionTakesTheRightEdgeAndTheControlFollowsItLeftwards) {
    testing::ImGuiHarness harness;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    for (const std::string_view caption : {"Code", "A much longer caption for the same control"}) {
        Response first, second;
        int runs = 0;
        harness.frame(
            [&] {
                begin_row(kRowHeight, true);
                setting_row(caption, 200, [&] {
                    ++runs;
                    first = styled_button("Field", ButtonStyle::Secondary, 120);
                    second = styled_button("Go", ButtonStyle::Primary, 0);
                });
                end_row();
            },
            ImVec2(-1, -1), false, 600);
        EXPECT_EQ(runs, 1);
        const AccessRecord* label = nullptr;
        for (const AccessRecord& record : access_records())
            if (record.label == caption) label = &record;
        ASSERT_NE(label, nullptr);
        EXPECT_FLOAT_EQ(label->max.x, 600 - 4) << caption;
        EXPECT_FLOAT_EQ(first.max.x, label->min.x - spacing) << caption;
        EXPECT_FLOAT_EQ(second.max.x, first.min.x - spacing) << caption;
    }
}

TEST(Rows, SettingRowStacksOnlyWhenTheRoomIsExceeded) {
    testing::ImGuiHarness harness;
    const std::string_view caption = "Check for updates";
    const float available = 600 - 8;
    bool beside = false;
    int runs = 0;
    const auto row = [&](float room) {
        harness.frame(
            [&] {
                const float caption_width = text_galley(FontFamily::Proportional, 14, caption, 0).size.x;
                const float exact = available - caption_width - ImGui::GetStyle().ItemSpacing.x;
                const float label_y = ImGui::GetCursorScreenPos().y;
                setting_row(caption, exact + room, [&] {
                    ++runs;
                    beside = ImGui::GetCursorScreenPos().y < label_y + 20;
                });
            },
            ImVec2(-1, -1), false, 600);
    };
    row(0);
    EXPECT_TRUE(beside);
    row(0.5f);
    EXPECT_FALSE(beside);
    EXPECT_EQ(runs, 2);
}

TEST(Progress, FractionIsClampedAndTheSegmentWraps) {
    testing::ImGuiHarness harness;
    const Rgba fill = opaque(121, 84, 214);
    Response r;
    auto vertices = harness.frame([&] { r = progress_bar(true, 1.7f, "Downloading", fill, 300); });
    EXPECT_EQ(r.size().x, 300);
    EXPECT_EQ(r.size().y, 34);
    EXPECT_EQ(x_extent(vertices, to_packed(fill)), std::make_pair(r.min.x, r.max.x));
    vertices = harness.frame([&] { r = progress_bar(true, -0.2f, "Downloading", fill, 300); });
    EXPECT_FALSE(has_colour(vertices, to_packed(fill)));
    EXPECT_TRUE(has_colour(vertices, to_packed(kDarkPalette.hairline)));
    // A bar that fills by the job's reports stands still between them.
    EXPECT_EQ(take_frame_repaint(), std::nullopt);

    // Move the clock so that the segment starts at 90 % of the width.
    GImGui->Time = 0.9 / 0.8 - 1.0 / 60;
    vertices = harness.frame([&] { r = progress_bar(false, 0, "Verifying", fill, 300); });
    // The endless segment moves: it wants the next frame at once, once per frame.
    EXPECT_EQ(take_frame_repaint(), 0.0);
    EXPECT_EQ(take_frame_repaint(), std::nullopt);
    EXPECT_EQ(x_extent(vertices, to_packed(fill)), std::make_pair(r.min.x, r.max.x));
    float inner_gap = 0;  // some of the track stays unfilled between the two parts
    for (const ImDrawVert& v : vertices) {
        if (v.col == to_packed(fill) && v.pos.x > r.min.x + 1 && v.pos.x < r.max.x - 1) inner_gap = v.pos.x;
    }
    EXPECT_GT(inner_gap, 0);
    // A width computed from a too-small window never goes below 0.
    harness.frame([&] { r = progress_bar(false, 0, "Verifying", fill, -50); });
    EXPECT_EQ(r.size().x, 0);
}

TEST(Easing, CubicOut) {
    EXPECT_FLOAT_EQ(ease_out_cubic(0), 0);
    EXPECT_FLOAT_EQ(ease_out_cubic(0.5f), 0.875f);
    EXPECT_FLOAT_EQ(ease_out_cubic(1), 1);
    EXPECT_FLOAT_EQ(two_line_height(14, 12), 30);
    EXPECT_FLOAT_EQ(two_line_height(-20, -20), 0);
}

TEST(Focus, RingOnlyWithKeyboardFocus) {
    testing::ImGuiHarness harness;
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as the shell has it
    ImGui::GetIO().KeyMap[ImGuiKey_Space] = 32;
    const ImU32 ring = to_packed(kDarkPalette.accent_text);
    auto vertices = harness.frame([] { styled_button("Install", ButtonStyle::Secondary, 100); });
    EXPECT_FALSE(has_colour(vertices, ring));
    Response r;
    vertices = harness.frame([&] {
        ImGui::SetCursorScreenPos(ImVec2(40, 40));  // room for the ring all round
        ImGui::SetFocusID(ImGui::GetID("Install"), ImGui::GetCurrentWindow());
        GImGui->NavDisableHighlight = false;
        r = styled_button("Install", ButtonStyle::Secondary, 100);
    });
    EXPECT_TRUE(r.focused);
    // A 2-point stroke 3 to 5 points outside the edge.
    EXPECT_GE(x_extent(vertices, ring).first, r.min.x - 6.5f);
    EXPECT_LE(x_extent(vertices, ring).first, r.min.x - 3);
}

// A control in its area's corner keeps its ring whole: on the sides the area
// would clip, the ring runs just inside the control's edge.
TEST(Focus, RingAgainstTheAreasEdgeMovesInside) {
    testing::ImGuiHarness harness;
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::GetIO().KeyMap[ImGuiKey_Space] = 32;
    const ImU32 ring = to_packed(kDarkPalette.accent_text);
    Response r;
    ImVec2 clip_min;
    harness.frame([&] {
        clip_min = ImGui::GetWindowDrawList()->GetClipRectMin();
        ImGui::SetCursorScreenPos(clip_min);
        ImGui::SetFocusID(ImGui::GetID("Install"), ImGui::GetCurrentWindow());
        GImGui->NavDisableHighlight = false;
        r = styled_button("Install", ButtonStyle::Secondary, 100);
    });
    ASSERT_TRUE(r.focused);
    // Lying partly over the button, the ring comes after the button's fill.
    const ImDrawList* list = ImGui::GetDrawData()->CmdLists[0];
    int first_ring = -1, last_fill = -1;
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (int i = 0; i < list->VtxBuffer.Size; ++i) {
        const ImDrawVert& v = list->VtxBuffer[i];
        const bool in_button = v.pos.x >= r.min.x && v.pos.x <= r.max.x && v.pos.y >= r.min.y && v.pos.y <= r.max.y;
        if (in_button && (v.col == to_packed(kDarkPalette.window_fill) || v.col == to_packed(kDarkPalette.inverse_fill)))
            last_fill = i;
        if (v.col != ring) continue;
        if (first_ring < 0) first_ring = i;
        left = std::min(left, v.pos.x);
        top = std::min(top, v.pos.y);
        right = std::max(right, v.pos.x);
        bottom = std::max(bottom, v.pos.y);
    }
    ASSERT_GE(last_fill, 0);
    EXPECT_GT(first_ring, last_fill);
    // Inside the clipping on the clipped sides, the whole stroke with its soft edge.
    EXPECT_GE(left, clip_min.x);
    EXPECT_GE(top, clip_min.y);
    EXPECT_LE(left, r.min.x + 2);
    EXPECT_LE(top, r.min.y + 2);
    // Outside the control, as ever, where there is room.
    EXPECT_NEAR(right, r.max.x + 6, 0.01);
    EXPECT_NEAR(bottom, r.max.y + 6, 0.01);
}

TEST(Headings, NumberedHeadingIsOneRow) {
    testing::ImGuiHarness harness;
    Response r;
    ImVec2 after;
    const auto vertices = harness.frame([&] {
        r = numbered_heading("01", "Features");
        after = ImGui::GetCursorScreenPos();
    });
    EXPECT_EQ(r.size().y, 34);
    EXPECT_GE(after.y, r.max.y);
    EXPECT_TRUE(has_colour(vertices, to_packed(kDarkPalette.text_faint)));
    EXPECT_TRUE(has_colour(vertices, to_packed(kDarkPalette.text_muted)));
}

}  // namespace
}  // namespace marovela::ui
