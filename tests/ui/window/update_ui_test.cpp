// The frame function: the blank first frame, the repaint deadlines, the zoom
// limits, the wheel over areas inside areas, the theme hand-over and the window's
// own frame with its resize edges.
#include "ui/window/update_ui.hpp"

#include "keyboard_fixture.hpp"
#include "main_window_fixture.hpp"
#include "support/font_packages.hpp"
#include "support/test_authority.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/theme.hpp"
#include "ui/list/list_catalogue.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace marovela::testing {
namespace {

using ui::ResizeDirection;

TEST(ResizeZone, CornersAreLongerThanTheEdgesAreDeep) {
    struct Case {
        float x, y;
        std::optional<ResizeDirection> zone;
    };
    const Case cases[] = {
        {3, 10, ResizeDirection::NorthWest}, {10, 3, ResizeDirection::NorthWest}, {20, 3, ResizeDirection::North},
        {3, 20, ResizeDirection::West},      {997, 3, ResizeDirection::NorthEast}, {990, 3, ResizeDirection::NorthEast},
        {980, 3, ResizeDirection::North},    {3, 597, ResizeDirection::SouthWest}, {997, 590, ResizeDirection::SouthEast},
        {500, 597, ResizeDirection::South},  {997, 300, ResizeDirection::East},    {500, 300, std::nullopt},
        {5, 300, std::nullopt},              {1000, 600, ResizeDirection::SouthEast}, {-1, 300, std::nullopt},
        {500, 601, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::resize_zone(c.x, c.y, 1000, 600), c.zone) << c.x << "," << c.y;
}

TEST(NotesZoom, StaysBetweenHalfAndThreeTimes) {
    struct Case {
        float zoom, multiplier;
        bool reset, in, out;
        float expected;
    };
    const Case cases[] = {
        {2.95f, 1, false, true, false, 3.0f},  {1.0f, 1, false, false, true, 0.9f},
        {1.0f, 1, false, true, true, 1.0f},    {2.0f, 1, true, true, false, 1.0f},
        {1.0f, 1.1f, false, false, false, 1.1f}, {0.55f, 1, false, false, true, 0.5f},
        {0.5f, 1, false, false, true, 0.5f},   {1.0f, -2, false, false, false, 1.0f},
        {1.0f, std::numeric_limits<float>::quiet_NaN(), false, true, false, 1.1f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ui::next_notes_zoom(c.zoom, c.multiplier, c.reset, c.in, c.out), c.expected, 1e-5f)
            << c.zoom << " x" << c.multiplier;
}

class UpdateUiTest : public MainWindowTest {};

TEST_F(UpdateUiTest, TheFirstFrameIsBlankAndAsksForTheNextAtOnce) {
    frame();
    EXPECT_TRUE(ui::access_records().empty());
    EXPECT_EQ(repaint_after, 0.0);
    EXPECT_TRUE(app->fonts_ready);
    frame();
    EXPECT_NE(find("Settings"), nullptr);
    EXPECT_NE(find("Check for updates"), nullptr);
    EXPECT_NE(find("Website"), nullptr);
}

// The toolkit locks its font atlas inside a frame: a language that needs another
// face asks for a pass at once, and the face is installed before that pass.
TEST_F(UpdateUiTest, AJapaneseChoiceGetsItsFaceBetweenFrames) {
    const i18n::Language& japanese = *i18n::language_by_code("ja");
    if (ui::load_cjk_font(japanese) == nullptr) {
        // The Windows program looks for the system's own CJK faces, which wine lacks.
        if (testing::running_under_wine()) GTEST_SKIP() << "wine has no CJK system face";
        MAROVELA_FONT_PACKAGE_MISSING("fonts-noto-cjk");
    }
    settle();
    app->settings.language = "ja";
    frame();
    EXPECT_EQ(repaint_after, 0.0);
    EXPECT_EQ(app->cjk_language, nullptr);

    EXPECT_TRUE(ui::install_language_fonts(*app));
    EXPECT_EQ(app->cjk_language, &japanese);
    EXPECT_FALSE(ui::install_language_fonts(*app));
    settle();
    const std::string_view check = i18n::t("Check for updates");
    EXPECT_NE(check, "Check for updates");
    EXPECT_NE(find(check), nullptr);

    app->settings.language = "de";
    EXPECT_FALSE(ui::install_language_fonts(*app));
}

// Only what moves asks for frames: the check's spinner and a job's endless bar do,
// a bar filled by the job's reports and a still window do not.
TEST_F(UpdateUiTest, OnlyMovingWorkAsksForFrames) {
    settle();
    EXPECT_EQ(repaint_after, std::nullopt);
    app->check_running = true;
    frame();
    EXPECT_EQ(repaint_after, 0.0);
    app->check_running = false;
    app->apps.front().job = JobProgress::of(JobProgress::Phase::Verifying);
    frame();
    EXPECT_EQ(repaint_after, 0.0);
    app->apps.front().job = JobProgress::downloading(1, 2);
    frame();
    EXPECT_EQ(repaint_after, std::nullopt);
}

// The window loop as the pass steers it: with the pointer resting where it is and
// no other input, frames run only while the pass asks for the next at once.
class RepaintContractTest : public MainWindowTest {
protected:
    static constexpr int kEscape = 27;

    RepaintContractTest() { ImGui::GetIO().KeyMap[ImGuiKey_Escape] = kEscape; }

    // How many frames ran before the pass stopped asking; at most `limit`.
    int frames_while_asked(ImVec2 pointer = ImVec2(-1000, -1000), int limit = 200) {
        int frames = 0;
        while (repaint_after == 0.0 && frames < limit) {
            frame(pointer);
            ++frames;
        }
        return frames;
    }

    static bool drawn(const char* window_name) {
        const ImGuiWindow* window = ImGui::FindWindowByName(window_name);
        return window != nullptr && window->Active;
    }
};

TEST_F(RepaintContractTest, AfterEscapeTheDetailsSheetClosesWithoutInputAndThePassSleeps) {
    settle();
    ASSERT_EQ(repaint_after, std::nullopt);
    app->selected_app = "marovela-piano";
    frame();
    EXPECT_GE(frames_while_asked(), 10);  // 0.22 s of opening at 60 frames a second
    EXPECT_EQ(app->drawer_openness, 1.0f);
    EXPECT_TRUE(drawn("details-drawer"));
    EXPECT_EQ(repaint_after, std::nullopt);

    ImGui::GetIO().KeysDown[kEscape] = true;
    frame();
    ImGui::GetIO().KeysDown[kEscape] = false;
    EXPECT_EQ(app->selected_app, std::nullopt);
    EXPECT_EQ(repaint_after, 0.0);
    EXPECT_GE(frames_while_asked(), 10);
    EXPECT_EQ(app->drawer_app, std::nullopt);
    EXPECT_EQ(app->drawer_openness, 0.0f);
    EXPECT_FALSE(drawn("details-drawer"));
    EXPECT_FALSE(drawn("details-scrim"));
    EXPECT_EQ(repaint_after, std::nullopt);
}

TEST_F(RepaintContractTest, TheCardHoverAsksForFramesWhileItEases) {
    use_list_catalogue(*app);  // the card grid; the built-in catalogue shows the range view
    settle();
    const ui::AccessRecord* card = find("Marovela Piano details");
    ASSERT_NE(card, nullptr);
    const ImVec2 on_card = centre(*card);
    const ImVec2 away(-1000, -1000);
    for (const ImVec2 pointer : {on_card, away}) {
        frame(pointer);  // the pointer moved: the easing starts
        EXPECT_EQ(repaint_after, 0.0);
        const int frames = frames_while_asked(pointer);
        EXPECT_GE(frames, 15);  // 0.3 s at 60 frames a second
        EXPECT_LT(frames, 200);
        EXPECT_EQ(repaint_after, std::nullopt);
    }
}

TEST_F(UpdateUiTest, CtrlWheelZoomsTheWindowWithinItsLimits) {
    settle();
    ImGui::GetIO().KeyCtrl = true;
    ui::window_control().zoom_factor = 4.8f;
    frame(ImVec2(500, 400), false, 1);
    EXPECT_FLOAT_EQ(ui::window_control().zoom_factor, ui::kMaxUiZoom);
    frame(ImVec2(500, 400), false, 1);
    EXPECT_FLOAT_EQ(ui::window_control().zoom_factor, ui::kMaxUiZoom);
    ui::window_control().zoom_factor = 0.21f;
    frame(ImVec2(500, 400), false, -1);
    EXPECT_FLOAT_EQ(ui::window_control().zoom_factor, ui::kMinUiZoom);
    // Without Ctrl the wheel scrolls and the zoom stays.
    ImGui::GetIO().KeyCtrl = false;
    ui::window_control().zoom_factor = 1.0f;
    frame(ImVec2(500, 400), false, 1);
    EXPECT_FLOAT_EQ(ui::window_control().zoom_factor, 1.0f);
    EXPECT_FLOAT_EQ(app->zoom, 1.0f);
}

TEST_F(UpdateUiTest, ZoomKeysAndTheWheelChangeOnlyTheNotesZoomWhileTheNotesShow) {
    constexpr int kPlus = 300;
    ui::window_control().keys.plus = kPlus;
    settle();
    app->dialog = ui::dialogs::Notes{"marovela-piano"};
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = true;
    io.KeysDown[kPlus] = true;
    frame();
    io.KeysDown[kPlus] = false;
    EXPECT_FLOAT_EQ(app->zoom, 1.1f);
    // (The notes body may have closed a dialog whose app has no release.)
    app->dialog = ui::dialogs::Notes{"marovela-piano"};
    frame(ImVec2(500, 400), false, 1);
    EXPECT_NEAR(app->zoom, 1.21f, 1e-5f);
    EXPECT_FLOAT_EQ(ui::window_control().zoom_factor, 1.0f);
    // Another dialog: the key is left alone and the wheel zooms the window.
    app->dialog = ui::dialogs::Settings{};
    io.KeysDown[kPlus] = true;
    frame(ImVec2(500, 400), false, 1);
    io.KeysDown[kPlus] = false;
    io.KeyCtrl = false;
    EXPECT_NEAR(app->zoom, 1.21f, 1e-5f);
    EXPECT_FLOAT_EQ(ui::window_control().zoom_factor, 1.1f);
}

TEST_F(UpdateUiTest, AppliesTheThemeOnceAndAsksForMotionAtMostOncePerSecond) {
    settle();
    EXPECT_EQ(app->applied_theme, static_cast<std::uint8_t>(ThemeChoice::Dark));
    EXPECT_TRUE(ui::effective_palette().dark);
    const int questions = host.motion_questions;
    EXPECT_EQ(questions, 1);  // the frames of a test are 1/60 s apart
    app->settings.theme = ThemeChoice::Light;
    frame();
    EXPECT_EQ(app->applied_theme, static_cast<std::uint8_t>(ThemeChoice::Light));
    EXPECT_FALSE(ui::effective_palette().dark);
    host.reduce_motion = true;
    app->next_motion_check = 0;
    frame();
    EXPECT_TRUE(app->reduced_motion);
    EXPECT_EQ(app->applied_motion, 1);
}

TEST_F(UpdateUiTest, TheCommunityLinkFollowsTheHost) {
    host.discord = "https://discord.example/invite";
    settle();
    EXPECT_EQ(app->community_link, "https://discord.example/invite");
}

TEST_F(UpdateUiTest, TheWindowsFrameResizesFromItsEdgesUnlessMaximised) {
    settle();
    click_at(ImVec2(3, 400));
    EXPECT_TRUE(std::ranges::any_of(all_requests, [](const ui::WindowRequests& r) {
        return r.begin_resize == ResizeDirection::West;
    }));
    all_requests.clear();
    ui::window_control().maximised = true;
    click_at(ImVec2(3, 400));
    EXPECT_TRUE(std::ranges::none_of(all_requests, [](const ui::WindowRequests& r) { return r.begin_resize.has_value(); }));
}

TEST_F(UpdateUiTest, OnlyTheWindowsKindDrawsItsOwnFrame) {
    for (const ui::DesktopKind kind : {ui::DesktopKind::Other, ui::DesktopKind::MacOs}) {
        host.kind = kind;
        all_requests.clear();
        settle();
        click_at(ImVec2(3, 400));
        EXPECT_TRUE(std::ranges::none_of(all_requests, [](const ui::WindowRequests& r) { return r.any(); }))
            << static_cast<int>(kind);
    }
}

TEST_F(UpdateUiTest, AToastAsksForTheFrameOfItsExpiry) {
    settle();
    app->toasts.push_back({"Installed", ImGui::GetTime() + 10, false});
    frame();
    EXPECT_EQ(repaint_after, 0.0);  // the toast layer shows in the frame after its first
    frame();
    ASSERT_TRUE(repaint_after.has_value());
    EXPECT_NEAR(*repaint_after, 10 - 2.0 / 60, 1e-3);
    ImGui::GetIO().DeltaTime = 10;
    frame();
    EXPECT_TRUE(app->toasts.empty());
    ImGui::GetIO().DeltaTime = 1.0f / 60;
    frame();
    EXPECT_EQ(repaint_after, std::nullopt);
}

// A small window whose two banners make the main area scroll around the list,
// with every app in the list so that the list scrolls too.
class WheelChainTest : public KeyboardWindowTest {
protected:
    WheelChainTest() : KeyboardWindowTest(ImVec2(900 / 1.5f, 560 / 1.5f)) {
        every_app_installable();
        settle();
        show_two_banners();
    }

    static ImGuiWindow* main_area() { return ImGui::FindWindowByName("##central"); }

    static ImGuiWindow* list() {
        for (ImGuiWindow* window : GImGui->Windows)
            if (window->WasActive && std::string_view(window->Name).find("##app-list") != std::string_view::npos)
                return window;
        return nullptr;
    }

    // Scrolls both areas to these shares of their ranges, and lets them settle.
    void scroll_to(float main_share, float list_share) {
        ImGui::SetScrollY(main_area(), std::round(main_area()->ScrollMax.y * main_share));
        ImGui::SetScrollY(list(), std::round(list()->ScrollMax.y * list_share));
        for (int i = 0; i < 3; ++i) frame();
    }
};

// One notch of the wheel over the list moves one area: the list while it can
// still scroll that way, and only once it is at that end the main area around
// it, never both at once.
TEST_F(WheelChainTest, OneNotchOverTheListMovesOneArea) {
    struct Case {
        const char* what;
        float list_share;
        float notch;
        bool list_moves;
    };
    const Case cases[] = {
        {"up, the list part way down", 0.5f, 1, true},
        {"up, the list at its top", 0, 1, false},
        {"down, the list part way down", 0.5f, -1, true},
        {"down, the list at its end", 1, -1, false},
    };
    ASSERT_NE(main_area(), nullptr);
    ASSERT_NE(list(), nullptr);
    ASSERT_GT(main_area()->ScrollMax.y, 0) << "the main area doesn't scroll";
    ASSERT_GT(list()->ScrollMax.y, 0) << "the list doesn't scroll";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The main area part way down, so that it could move either way.
        scroll_to(0.5f, c.list_share);
        const float main_before = main_area()->Scroll.y;
        const float list_before = list()->Scroll.y;
        ASSERT_GT(main_before, 0);
        ASSERT_LT(main_before, main_area()->ScrollMax.y);
        const ImRect view = list()->InnerClipRect;
        ASSERT_GT(view.GetHeight(), 0) << "the list is out of view";
        const ImVec2 over_list = view.GetCenter();
        frame(over_list, false, c.notch);
        for (int i = 0; i < 3; ++i) frame(over_list);
        const float list_moved = list()->Scroll.y - list_before;
        const float main_moved = main_area()->Scroll.y - main_before;
        if (c.list_moves) {
            EXPECT_EQ(list_moved < 0, c.notch > 0) << "the list moved by " << list_moved;
            EXPECT_NE(list_moved, 0);
            EXPECT_EQ(main_moved, 0) << "the main area moved too";
        } else {
            EXPECT_EQ(list_moved, 0) << "the list moved";
            EXPECT_NE(main_moved, 0);
            EXPECT_EQ(main_moved < 0, c.notch > 0) << "the main area moved by " << main_moved;
        }
    }
}

}  // namespace
}  // namespace marovela::testing
