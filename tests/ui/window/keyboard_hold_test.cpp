// Keys held down, as the toolkit sees a held key: pressed once and kept down,
// repeating at the toolkit's key-repeat rate, in frames of a sixtieth of a second
// and in slow ones (each longer than a repeat, as in the sanitizer build or on a
// busy machine, where every frame brings a repeat). A held arrow moves the
// keyboard one control after another in the direction pressed, never back, to
// the last control that way, with the ring in view in every frame.
#include "keyboard_fixture.hpp"

#include "ui/kit/keyboard/stops.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

namespace marovela::testing {
namespace {

enum class HoldPlace { Settings, List, PianoAndRange, Table, InstallDialog };

struct HoldCase {
    const char* name;
    HoldPlace place;
    ImVec2 display;
    float frame_seconds;
};

class HeldArrowTest : public KeyboardTest, public ::testing::WithParamInterface<HoldCase> {
protected:
    HeldArrowTest() : KeyboardTest(GetParam().display) {}

    void open() {
        switch (GetParam().place) {
        case HoldPlace::Settings: app->dialog = ui::dialogs::Settings{}; break;
        case HoldPlace::List: every_app_installable(); break;
        // The piano app to install above the range's apps still to come, whose
        // cards have no control, below a banner that leaves the list a short
        // view: the piano card's controls are all the list has.
        case HoldPlace::PianoAndRange:
            installable_piano();
            show_welcome_banner();
            break;
        case HoldPlace::Table:
            every_app_installable();
            app->settings.view = ViewMode::Table;
            break;
        case HoldPlace::InstallDialog:
            installable_piano();
            app->dialog = ui::dialogs::Install{"marovela-piano", ""};
            break;
        }
        for (int i = 0; i < 30; ++i) frame();  // past the opening motion
    }

    // Where the keyboard's control lies: its place in the last frame's drawing
    // order and the height of its middle in the content of its window.
    struct Spot {
        int drawn = -1;  // none of the controls
        float middle = 0;
    };
    static Spot place_of_keyboard() {
        const std::span<const ui::KeyboardStop> stops = ui::drawn_stops();
        for (std::size_t i = 0; i < stops.size(); ++i)
            if (stops[i].id == GImGui->NavId)
                return {static_cast<int>(i), stops[i].rect.GetCenter().y + stops[i].window->Scroll.y};
        return {};
    }

    // Whether no control of the keyboard's window part lies wholly beyond the
    // one with the keyboard, below it (`down`) or above it.
    static ::testing::AssertionResult nothing_beyond(bool down) {
        const ui::KeyboardStop* held = ui::drawn_stop(GImGui->NavId);
        if (held == nullptr) return ::testing::AssertionFailure() << "the keyboard is on none of the controls";
        for (const ui::KeyboardStop& stop : ui::drawn_stops()) {
            if (stop.part() != held->part() || stop.disabled || stop.layer != ImGuiNavLayer_Main) continue;
            if (down ? stop.rect.Min.y >= held->rect.Max.y : stop.rect.Max.y <= held->rect.Min.y)
                return ::testing::AssertionFailure() << "a control lies " << (down ? "below" : "above") << " at "
                                                     << stop.rect.Min.y << ".." << stop.rect.Max.y;
        }
        return ::testing::AssertionSuccess();
    }

    // Whether the control with the ring shows whole in the window that holds the
    // keyboard.
    static ::testing::AssertionResult ring_in_view() {
        const ui::AccessRecord* ring = focused_record();
        if (ring == nullptr) return ::testing::AssertionFailure() << "no ring";
        const ImGuiWindow* window = GImGui->NavWindow;
        ImRect view = window->InnerClipRect;
        view.Expand(1);
        if (view.Contains(ImRect(ring->min, ring->max))) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << ring->label << " at " << ring->min.y << ".." << ring->max.y
                                             << " out of the view " << view.Min.y << ".." << view.Max.y;
    }

    // The arrow held down until the keyboard has rested for a second of repeats,
    // the frames as long as the case's; every frame, the keyboard's control only
    // ever goes on in drawing order, the way the arrow points, and shows its
    // ring in view. Returns the labels it took, for the messages.
    std::string hold(int key) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = GetParam().frame_seconds;
        const bool down = key == kDown;
        std::string path = focused();
        Spot at = place_of_keyboard();
        float rested = 0;
        io.KeysDown[key] = true;
        for (int i = 0; i < 4000 && rested < 1.0f; ++i) {
            frame();
            const Spot now = place_of_keyboard();
            rested = now.drawn == at.drawn ? rested + io.DeltaTime : 0;
            if (now.drawn != at.drawn) path += " > " + focused();
            // On in drawing order (down a column and on to the top of the next),
            // or on the screen (into a card whose frame was drawn before the
            // link in its heading): back is both.
            const bool earlier = down ? now.drawn < at.drawn : now.drawn > at.drawn;
            const bool higher = down ? now.middle < at.middle : now.middle > at.middle;
            EXPECT_TRUE(now.drawn >= 0 && !(earlier && higher))
                << "moved back, from drawing place " << at.drawn << " to " << now.drawn << ":" << path;
            EXPECT_TRUE(ring_in_view()) << "after" << path;
            at = now;
            if (HasFailure()) break;
        }
        io.KeysDown[key] = false;
        frame();
        io.DeltaTime = 1.0f / 60;
        return path;
    }
};

// Held Down goes on control after control to the last one, then held Up all the
// way back; Home puts the keyboard on the first control in view to start from.
TEST_P(HeldArrowTest, AHeldArrowGoesOnControlAfterControlToTheLastOneAndBack) {
    open();
    // Where no control is marked yet (the list at start), the first arrow marks one.
    if (focused_record() == nullptr) press(kDown);
    press(kHome);
    ASSERT_NE(focused_record(), nullptr) << "Home left no ring";
    const std::string first = focused();
    std::string path = hold(kDown);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(nothing_beyond(/*down=*/true)) << path;
    if (GetParam().place == HoldPlace::Settings) {
        EXPECT_EQ(focused(), "Done") << path;
    }
    path = hold(kUp);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(nothing_beyond(/*down=*/false)) << path;
    if (GetParam().place == HoldPlace::Settings) {
        EXPECT_EQ(focused(), "Language") << path;
    }
}

constexpr float kSixtieth = 1.0f / 60;
constexpr float kSlow = 0.12f;  // longer than two of the toolkit's repeats
const ImVec2 kHoldSmall(900, 560);
const ImVec2 kZoomed(1120 / 1.5f, 760 / 1.5f);

INSTANTIATE_TEST_SUITE_P(
    Places, HeldArrowTest,
    ::testing::Values(HoldCase{"Settings900x560", HoldPlace::Settings, kHoldSmall, kSixtieth},
                      HoldCase{"Settings900x560Slow", HoldPlace::Settings, kHoldSmall, kSlow},
                      HoldCase{"SettingsDefaultSlow", HoldPlace::Settings, kDefaultWindow, kSlow},
                      HoldCase{"SettingsZoom150Slow", HoldPlace::Settings, kZoomed, kSlow},
                      HoldCase{"List900x560", HoldPlace::List, kHoldSmall, kSixtieth},
                      HoldCase{"List900x560Slow", HoldPlace::List, kHoldSmall, kSlow},
                      HoldCase{"ListDefaultSlow", HoldPlace::List, kDefaultWindow, kSlow},
                      HoldCase{"ListZoom150Slow", HoldPlace::List, kZoomed, kSlow},
                      HoldCase{"PianoAndRange900x560", HoldPlace::PianoAndRange, kHoldSmall, kSixtieth},
                      HoldCase{"PianoAndRangeZoom150Slow", HoldPlace::PianoAndRange, kZoomed, kSlow},
                      HoldCase{"Table900x560Slow", HoldPlace::Table, kHoldSmall, kSlow},
                      HoldCase{"TableZoom150Slow", HoldPlace::Table, kZoomed, kSlow},
                      HoldCase{"InstallDialog900x560Slow", HoldPlace::InstallDialog, kHoldSmall, kSlow},
                      HoldCase{"InstallDialogZoom150Slow", HoldPlace::InstallDialog, kZoomed, kSlow}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marovela::testing
