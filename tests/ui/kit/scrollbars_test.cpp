// Scroll bars of a scrolling pane: the thin style's track mix and restore, and the
// bars' fading with the pointer: hidden at rest, faint in the pane, whole on a bar
// or while one is dragged.
#include "ui/kit/scrollbars.hpp"

#include "ui/kit/imgui_harness.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace marovela::ui {
namespace {

TEST(Scrollbars, TrackMixAndRestore) {
    EXPECT_EQ(mix_track_colour(opaque(25, 24, 30), opaque(121, 84, 214), 36), (Rgba{38, 33, 56, 255}));
    EXPECT_EQ(mix_track_colour(opaque(248, 246, 242), opaque(121, 84, 214), 26), (Rgba{235, 230, 239, 255}));
    EXPECT_EQ(mix_track_colour(opaque(255, 255, 255), opaque(255, 255, 255), 36), (Rgba{255, 255, 255, 255}));
    testing::ImGuiHarness harness;
    const ImGuiStyle before = ImGui::GetStyle();
    const ScrollbarStyle saved = thin_scrollbars(/*pane=*/1, kDarkPalette.surface, true, kDarkPalette.accent);
    EXPECT_EQ(ImGui::GetStyle().ScrollbarSize, 10);
    EXPECT_EQ(ImGui::GetStyle().GrabMinSize, 12);
    restore_scrollbars(saved);
    EXPECT_EQ(ImGui::GetStyle().ScrollbarSize, before.ScrollbarSize);
    EXPECT_EQ(ImGui::GetStyle().GrabMinSize, before.GrabMinSize);
    for (int c : {ImGuiCol_ScrollbarBg, ImGuiCol_ScrollbarGrab, ImGuiCol_ScrollbarGrabHovered, ImGuiCol_ScrollbarGrabActive}) {
        EXPECT_EQ(ImGui::GetStyle().Colors[c].x, before.Colors[c].x);
        EXPECT_EQ(ImGui::GetStyle().Colors[c].w, before.Colors[c].w);
    }
}

std::uint8_t alpha_of(ImU32 colour) { return static_cast<std::uint8_t>(colour >> IM_COL32_A_SHIFT); }
bool same_rgb(ImU32 a, ImU32 b, int tolerance) {
    for (const int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

// A 200 x 120 pane of thirty lines under thin bars, at (4, 4) of the harness.
class ScrollPaneTest : public ::testing::Test {
protected:
    const Rgba kBase = kDarkPalette.window_fill;
    const Rgba kHandle = kDarkPalette.accent;

    void frame(ImVec2 pointer, bool down = false) {
        const std::vector<ImDrawVert> outside = harness.frame(
            [&] {
                state = scroll_pane_state(ImGui::GetID("pane"));
                const ScrollbarStyle previous =
                    thin_scrollbars(ImGui::GetID("pane"), kBase, true, kHandle, shown_at_rest);
                ImGui::BeginChild("pane", ImVec2(200, 120));
                ImGuiWindow* pane = ImGui::GetCurrentWindow();
                // The bars are drawn as the pane begins, into its own list or its
                // parent's.
                vertices.assign(pane->DrawList->VtxBuffer.begin(), pane->DrawList->VtxBuffer.end());
                if (pane->ScrollbarY) bar = ImGui::GetWindowScrollbarRect(pane, ImGuiAxis_Y);
                inside = ImVec2(pane->Pos.x + 40, pane->Pos.y + 40);
                for (int i = 0; i < 30; ++i) ImGui::Text("Line %d", i);
                ImGui::EndChild();
                restore_scrollbars(previous);
            },
            pointer, down);
        vertices.insert(vertices.end(), outside.begin(), outside.end());
    }

    // The alphas of the track's and the handle's vertices on the bar; none when
    // that part was not drawn.
    std::pair<std::optional<int>, std::optional<int>> bar_alphas(ImU32 handle_rgb) const {
        const ImU32 track_rgb = to_packed(mix_track_colour(kBase, kHandle, 36));
        std::optional<int> track;
        std::optional<int> handle;
        for (const ImDrawVert& v : vertices) {
            if (v.pos.x < bar.Min.x - 0.01f) continue;
            if (same_rgb(v.col, track_rgb, 0)) track = alpha_of(v.col);
            else if (same_rgb(v.col, handle_rgb, 2)) handle = alpha_of(v.col);
        }
        return {track, handle};
    }

    testing::ImGuiHarness harness{ThemeChoice::Dark, ImVec2(400, 300)};
    std::vector<ImDrawVert> vertices;
    ImRect bar;
    ImVec2 inside;
    ScrollPaneState state = ScrollPaneState::Rest;
    bool shown_at_rest = false;
};

TEST_F(ScrollPaneTest, TheBarsFadeWithThePointer) {
    const ImVec2 away(350, 280);
    frame(away);  // the pane exists from here on,
    frame(away);  // and knows its content's height
    ASSERT_GT(bar.GetWidth(), 0);
    const ImVec2 on_bar = bar.GetCenter();
    const ImU32 handle = to_packed(kHandle);
    struct Case {
        const char* name;
        ImVec2 pointer;
        bool down;
        std::optional<int> track;   // alpha of the opaque track: 0, 0.4, 0.7
        std::optional<int> handle;  // alpha of the handle: 0.8 x 0.6 at rest in the pane, else 1.0
        ScrollPaneState state;
    };
    const Case cases[] = {
        {"at rest", away, false, std::nullopt, std::nullopt, ScrollPaneState::Rest},
        {"in the pane", inside, false, 102, 122, ScrollPaneState::Pointer},
        {"on the bar", on_bar, false, 179, 255, ScrollPaneState::Interacting},
        {"pressing the bar", on_bar, true, 179, 255, ScrollPaneState::Interacting},
        {"dragging away", away, true, 179, 255, ScrollPaneState::Interacting},
        {"released away", away, false, std::nullopt, std::nullopt, ScrollPaneState::Rest},
    };
    for (const Case& c : cases) {
        frame(c.pointer, c.down);
        const auto [track, drawn_handle] = bar_alphas(handle);
        ASSERT_EQ(track.has_value(), c.track.has_value()) << c.name;
        ASSERT_EQ(drawn_handle.has_value(), c.handle.has_value()) << c.name;
        if (c.track) {
            EXPECT_NEAR(*track, *c.track, 1) << c.name;
        }
        if (c.handle) {
            EXPECT_NEAR(*drawn_handle, *c.handle, 1) << c.name;
        }
        EXPECT_EQ(state, c.state) << c.name;
    }
}

// A sheet scrolling as a whole keeps its bar faintly shown with the pointer
// away, and shows it whole on the bar as any pane does.
TEST_F(ScrollPaneTest, ABarShownAtRestStaysFaintWithThePointerAway) {
    shown_at_rest = true;
    const ImVec2 away(350, 280);
    frame(away);
    frame(away);
    ASSERT_GT(bar.GetWidth(), 0);
    const ImU32 handle = to_packed(kHandle);
    struct Case {
        const char* name;
        ImVec2 pointer;
        int track;
        int handle;
    };
    const Case cases[] = {
        {"at rest", away, 102, 122},
        {"in the pane", inside, 102, 122},
        {"on the bar", bar.GetCenter(), 179, 255},
    };
    for (const Case& c : cases) {
        frame(c.pointer);
        const auto [track, drawn_handle] = bar_alphas(handle);
        ASSERT_TRUE(track.has_value() && drawn_handle.has_value()) << c.name;
        EXPECT_NEAR(*track, c.track, 1) << c.name;
        EXPECT_NEAR(*drawn_handle, c.handle, 1) << c.name;
    }
}

TEST_F(ScrollPaneTest, APaneNeverDrawnIsAtRest) {
    harness.frame([] { EXPECT_EQ(scroll_pane_state(ImGui::GetID("pane")), ScrollPaneState::Rest); }, ImVec2(50, 50));
}

}  // namespace
}  // namespace marovela::ui
