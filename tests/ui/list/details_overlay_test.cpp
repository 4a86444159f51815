// Scripted use of the details overlay: opening, the keys (also under a dialog),
// the sheet's buttons, the scrim, the gallery and the lightbox.
#include "ui/list/details_overlay.hpp"

#include "support/zoom_case.hpp"
#include "ui/views/dialog_test_fixture.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/pointer_shape.hpp"
#include "ui/window/dialog_host.hpp"

#include "../kit/fake_textures.hpp"

#include "image_writer.hpp"

#include <imgui_internal.h>

#include <set>
#include <string>

namespace marovela::testing {
namespace {

constexpr std::string_view kOverlayPiano = "marovela-piano";
constexpr int kLeftKey = 37;
constexpr int kRightKey = 39;

constexpr std::string_view kNames[] = {"mixer", "editor", "browser"};
const AppDetails kWithPictures{kOverlayPiano, "Learn songs", "About it.", {}, kNames, "Windows"};

const AppDetails* with_pictures(std::string_view id) { return id == kOverlayPiano ? &kWithPictures : app_details_for(id); }
const AppDetails* without_details(std::string_view) { return nullptr; }

class DetailsOverlayTest : public ViewTest {
protected:
    explicit DetailsOverlayTest(ImVec2 display = ImVec2(1000, 1100)) : ViewTest(display) {
        make();
        app->reduced_motion = true;  // the sheet stands still under the pointer
        ImGui::GetIO().KeyMap[ImGuiKey_LeftArrow] = kLeftKey;
        ImGui::GetIO().KeyMap[ImGuiKey_RightArrow] = kRightKey;
        view = [this] {
            ui::details_overlay(*app, lookup);
            ui::dialog_host(*app, picker);
        };
    }
    void open(std::string_view id) {
        app->selected_app = std::string(id);
        settle();
    }
    void press(int key) {
        ImGui::GetIO().KeysDown[key] = true;
        frame();
        ImGui::GetIO().KeysDown[key] = false;
        frame();
    }
    // Clicks the item drawn last with that label: the topmost one.
    void click_last(std::string_view label) {
        const ui::AccessRecord* last = nullptr;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.label == label) last = &record;
        ASSERT_NE(last, nullptr) << label;
        click_at(ImVec2((last->min.x + last->max.x) / 2, (last->min.y + last->max.y) / 2));
    }
    std::size_t fetches() {
        std::size_t count = 0;
        for (const BackendCommand& command : state->submitted)
            count += std::holds_alternative<commands::FetchPictures>(command) ? 1 : 0;
        state->submitted.clear();
        return count;
    }

    ui::DetailsLookup lookup = with_pictures;
};

TEST_F(DetailsOverlayTest, OpensTheSelectedAppAndAsksForItsPicturesOnce) {
    open(kOverlayPiano);
    EXPECT_EQ(app->drawer_app, kOverlayPiano);
    EXPECT_TRUE(find("App details"));
    EXPECT_TRUE(find("Loading pictures…"));
    EXPECT_EQ(fetches(), 1u);
    settle();
    EXPECT_EQ(fetches(), 0u);
}

TEST_F(DetailsOverlayTest, EscapeClosesTheLightboxFirstThenTheSheet) {
    open(kOverlayPiano);
    app->lightbox_open = true;
    frame();
    EXPECT_TRUE(find("Close (Esc)"));
    press_escape();
    EXPECT_FALSE(app->lightbox_open);
    EXPECT_EQ(app->selected_app, kOverlayPiano);
    press_escape();
    EXPECT_FALSE(app->selected_app);
    frame();
    EXPECT_FALSE(app->drawer_app) << "with reduced motion the sheet closes at once";
    EXPECT_FALSE(find("App details"));
}

TEST_F(DetailsOverlayTest, KeysUnderADialogAreTheDialogs) {
    open(kOverlayPiano);
    app->dialog = ui::dialogs::Uninstall{std::string(kOverlayPiano)};
    settle();
    press(kRightKey);
    EXPECT_EQ(app->picture_index, 0u);
    press_escape();
    EXPECT_FALSE(app->dialog) << "the dialog takes the Escape";
    EXPECT_EQ(app->selected_app, kOverlayPiano);
}

TEST_F(DetailsOverlayTest, ArrowKeysWrapAtBothEnds) {
    open(kOverlayPiano);
    press(kLeftKey);
    EXPECT_EQ(app->picture_index, 2u);
    press(kRightKey);
    EXPECT_EQ(app->picture_index, 0u);
    app->picture_index = 9;  // the list shrank under it
    press(kRightKey);
    EXPECT_EQ(app->picture_index, 0u);
}

TEST_F(DetailsOverlayTest, NeighbourButtonsWrapAndCloseEmptiesTheSelection) {
    add_apps({"trackloom", "qiv-piano"});
    // Shown by name: Marovela Piano, QIV Piano, Trackloom.
    open(kOverlayPiano);
    click("Previous app");
    EXPECT_EQ(app->selected_app, "trackloom");
    settle();
    click("Next app");
    EXPECT_EQ(app->selected_app, kOverlayPiano);
    settle();
    click("Close (Esc)");
    EXPECT_FALSE(app->selected_app);
}

TEST_F(DetailsOverlayTest, ASingleAppHasNoNeighboursAndTheScrimCloses) {
    open(kOverlayPiano);
    EXPECT_FALSE(find("Next app"));
    EXPECT_FALSE(find("Previous app"));
    click_at(ImVec2(3, 3));
    EXPECT_FALSE(app->selected_app);
}

TEST_F(DetailsOverlayTest, TheGalleryMovesThroughThePicturesAndShowsThePosition) {
    open(kOverlayPiano);
    EXPECT_TRUE(find("1/3"));
    click("Next picture (→)");
    EXPECT_EQ(app->picture_index, 1u);
    click("browser");
    EXPECT_EQ(app->picture_index, 2u);
    click("Next picture (→)");
    EXPECT_EQ(app->picture_index, 0u);
    app->picture_index = 7;
    frame();
    EXPECT_TRUE(find("3/3")) << "an index past the list shows the last picture";
}

TEST_F(DetailsOverlayTest, TheLightboxNavigatesAndCloses) {
    open(kOverlayPiano);
    app->lightbox_open = true;
    settle();
    click_last("Previous picture (←)");
    EXPECT_EQ(app->picture_index, 2u);
    EXPECT_TRUE(app->lightbox_open);
    click_last("Close (Esc)");
    EXPECT_FALSE(app->lightbox_open);
    EXPECT_EQ(app->selected_app, kOverlayPiano);
}

TEST_F(DetailsOverlayTest, TheSheetsControlsTakeNoClientsRequestWhileTheLightboxLiesOverThem) {
    entry(kOverlayPiano).local_known = true;
    entry(kOverlayPiano).release = ui::UiReleaseState::from(
        release_state(release_of("1.0.0", {"marovela-piano-1.0.0-windows-x64-portable.zip"})));
    open(kOverlayPiano);
    struct Case {
        const char* what;
        bool lightbox;
    };
    // The same button, first under the lightbox, then with the sheet on top.
    const Case cases[] = {{"behind the lightbox", true}, {"with the sheet on top", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->dialog.reset();
        app->lightbox_open = c.lightbox;
        settle();
        const ui::AccessRecord* install = find("Install");
        ASSERT_NE(install, nullptr);
        EXPECT_EQ(install->area, ui::AccessArea::Sheet);
        EXPECT_EQ(install->covered, c.lightbox);
        if (c.lightbox) {
            // The lightbox's own close button, drawn last, lies over it all.
            const ui::AccessRecord* close = nullptr;
            for (const ui::AccessRecord& record : ui::access_records())
                if (record.label == "Close (Esc)") close = &record;
            ASSERT_NE(close, nullptr);
            EXPECT_FALSE(close->covered);
        }
        const std::uint64_t ids[] = {install->id};
        ui::queue_access_invocations(ids);
        frame();
        frame();
        EXPECT_EQ(app->dialog.has_value(), !c.lightbox) << "the install dialog opens only from a reachable button";
    }
}

TEST_F(DetailsOverlayTest, AFailedPictureOffersAReopen) {
    app->pictures[{std::string(kOverlayPiano), "mixer"}] = ui::pictures::Loading{};
    open(kOverlayPiano);
    app->pictures[{std::string(kOverlayPiano), "mixer"}] = ui::pictures::Failed{"this picture isn't published"};
    frame();
    EXPECT_TRUE(find("Pictures couldn't be loaded. Reopen this page to try again."));
}

TEST_F(DetailsOverlayTest, AnAppWithoutDetailsClosesAtOnce) {
    lookup = without_details;
    open(kOverlayPiano);
    EXPECT_FALSE(app->selected_app);
    EXPECT_FALSE(app->drawer_app);
}

TEST_F(DetailsOverlayTest, AnIdNoEntryCarriesDrawsNothingAndKeepsTheState) {
    open("qiv-scope");  // has details, but this list holds only the piano app
    EXPECT_EQ(app->selected_app, "qiv-scope");
    EXPECT_EQ(app->drawer_app, "qiv-scope");
    EXPECT_FALSE(find("App details"));
}

// The overlay driven by the keyboard, with the toolkit's keyboard navigation on
// as the window has it, over a piano app whose sheet offers Install.
class DetailsKeyboardTest : public DetailsOverlayTest {
protected:
    static constexpr int kTab = 9;
    static constexpr int kEnter = 13;
    static constexpr int kSpace = 32;

    DetailsKeyboardTest() {
        ImGuiIO& io = ImGui::GetIO();
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        io.KeyMap[ImGuiKey_Tab] = kTab;
        io.KeyMap[ImGuiKey_Enter] = kEnter;
        io.KeyMap[ImGuiKey_Space] = kSpace;
        entry(kOverlayPiano).local_known = true;
        entry(kOverlayPiano).release = ui::UiReleaseState::from(
            release_state(release_of("1.0.0", {"marovela-piano-1.0.0-windows-x64-portable.zip"})));
    }

    // The record of the control with the ring, or null for none.
    static const ui::AccessRecord* ring() {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.focused) return &record;
        return nullptr;
    }
    std::string ring_label() const { return ring() != nullptr ? ring()->label : "(no ring)"; }

    // Tab until the ring is on the control with that label, at most `presses`
    // times; the labels passed on the way.
    std::string tab_to(std::string_view label, int presses = 12) {
        std::string path;
        for (int i = 0; i < presses && ring_label() != label; ++i) {
            press(kTab);
            path += " > " + ring_label();
        }
        return path;
    }
};

// The lightbox holds the keyboard while it is open: Tab goes round its own
// buttons, never to the sheet's controls under its backdrop; Enter and Space act
// on its button with the ring, never on the sheet's Install below; Escape closes
// it and gives the keyboard back to the sheet, on the control it held there.
TEST_F(DetailsKeyboardTest, TheLightboxHoldsTheKeyboardWhileItIsOpen) {
    open(kOverlayPiano);
    const std::string to_install = tab_to("Install", 30);
    ASSERT_EQ(ring_label(), "Install") << to_install;
    app->lightbox_open = true;  // as the picture's click or Enter opens it
    settle();
    std::set<std::string> visited;
    for (int i = 0; i < 6; ++i) {
        press(kTab);
        const ui::AccessRecord* held = ring();
        ASSERT_NE(held, nullptr) << "no ring after Tab " << i;
        EXPECT_FALSE(held->covered) << held->label << " lies under the lightbox";
        visited.insert(held->label);
    }
    EXPECT_EQ(visited, (std::set<std::string>{"Close (Esc)", "Previous picture (←)", "Next picture (→)"}));
    for (const int key : {kEnter, kSpace}) {
        SCOPED_TRACE(key == kEnter ? "Enter" : "Space");
        const std::string to_next = tab_to("Next picture (→)");
        ASSERT_EQ(ring_label(), "Next picture (→)") << to_next;
        ASSERT_FALSE(ring()->covered);
        const std::size_t before = app->picture_index;
        press(key);
        EXPECT_EQ(app->picture_index, (before + 1) % 3) << "the lightbox's Next acts";
        EXPECT_FALSE(app->dialog.has_value()) << "a control below the lightbox acted";
        EXPECT_TRUE(app->lightbox_open);
    }
    press_escape();
    settle();
    EXPECT_FALSE(app->lightbox_open);
    EXPECT_EQ(app->selected_app, kOverlayPiano) << "Escape closed the sheet too";
    EXPECT_EQ(ring_label(), "Install") << "the keyboard is not back where it was on the sheet";
}

class NarrowDetailsOverlay : public DetailsOverlayTest {
protected:
    NarrowDetailsOverlay() : DetailsOverlayTest(ImVec2(700, 600)) {}
};

TEST_F(NarrowDetailsOverlay, TheActionButtonGetsARowOfItsOwnUnderTheTitle) {
    open(kOverlayPiano);
    const ui::AccessRecord* title = find("Marovela Piano");
    const ui::AccessRecord* website = find("Website \u2197");
    ASSERT_TRUE(title && website);
    // Title, 14 points, the action row (34), then the Website row.
    EXPECT_GT(website->min.y - title->max.y, 34 + 14);
    EXPECT_TRUE(find("Features"));
}

// A window of that size on the screen at that zoom: laid out in points, the
// screen's size divided by the zoom.
class ZoomedDetailsOverlay : public DetailsOverlayTest, public ::testing::WithParamInterface<ZoomCase> {
protected:
    ZoomedDetailsOverlay()
        : DetailsOverlayTest(ImVec2(GetParam().screen.x / GetParam().zoom, GetParam().screen.y / GetParam().zoom)) {}

    // What the sheet's scrolled pane shows.
    static ImRect pane_view() {
        for (const ImGuiWindow* window : GImGui->Windows)
            if (window->WasActive && window->ParentWindow != nullptr &&
                std::string_view(window->ParentWindow->Name) == "details-drawer")
                return window->InnerClipRect;
        ADD_FAILURE() << "no sheet";
        return {};
    }
};

// However far the window is zoomed, the sheet's header shows whole inside the
// sheet's margin: Close with room for its focus ring all round, and the app's
// name, wrapped where it is too long for its column, never cut at the edge.
TEST_P(ZoomedDetailsOverlay, TheHeaderShowsWholeWithCloseAndItsRingInsideTheSheet) {
    add_apps({"trackloom"});
    open(kOverlayPiano);
    settle();
    const ImRect view = pane_view();
    const ui::AccessRecord* close = find("Close (Esc)");
    const ui::AccessRecord* title = find("Marovela Piano");
    ASSERT_TRUE(close && title);
    constexpr float kRing = ui::kFocusRingGap + ui::kFocusRingWidth;
    EXPECT_TRUE(view.Contains(ImRect(close->min.x - kRing, close->min.y - kRing, close->max.x + kRing,
                                     close->max.y + kRing)))
        << "Close " << close->min.x << ".." << close->max.x << " in a view " << view.Min.x << ".." << view.Max.x;
    EXPECT_LE(title->max.x, view.Max.x - 24) << "the title reaches into the margin";
    EXPECT_EQ(title->visible_max.x, title->max.x) << "the title is cut";
    EXPECT_GE(title->visible_max.y, title->max.y - 0.5f) << "the title is cut";
    // The previous and next buttons stay left of Close, inside the view too.
    for (const std::string_view label : {"Previous app", "Next app"}) {
        const ui::AccessRecord* button = find(label);
        ASSERT_NE(button, nullptr) << label;
        EXPECT_GE(button->min.x, view.Min.x) << label;
        EXPECT_LT(button->max.x, close->min.x) << label;
    }
}

// Where the sheet leaves the name too little room beside the icon for its
// longest word, the icon gives way, smaller and at last left out, rather
// than the name lose its letters to "…": at 259 % in 800 x 560 it once read
// "Maro… Piano". The name stays in view as the sheet opens.
class ZoomedDetailsName : public ZoomedDetailsOverlay {};

TEST_P(ZoomedDetailsName, EachWordOfTheNameShowsWhole) {
    FakeTextures textures;  // the app's icon is drawn
    open(kOverlayPiano);
    settle();
    const ui::AccessRecord* title = find("Marovela Piano");
    ASSERT_NE(title, nullptr);
    const ImRect view = pane_view();
    const float word = ui::text_galley(ui::FontFamily::Display, 32, "Marovela", -0.03f * 32).size.x;
    EXPECT_GE(title->max.x - title->min.x, word - 0.5f) << "a word of the name is cut";
    EXPECT_LE(title->max.x, view.Max.x) << "the name runs past the sheet";
    EXPECT_LE(title->min.y, view.Max.y) << "the name lies out of view";
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, ZoomedDetailsOverlay,
    ::testing::Values(ZoomCase{"Default", ImVec2(1120, 760), 1.0f},
                      ZoomCase{"Small195", ImVec2(720, 500), 1.95f},
                      ZoomCase{"Default195", ImVec2(1120, 760), 1.95f},
                      ZoomCase{"Default259", ImVec2(1120, 760), 2.59f},
                      ZoomCase{"Small259", ImVec2(720, 500), 2.59f},
                      ZoomCase{"Default314", ImVec2(1120, 760), 3.14f}),
    zoom_case_name);

// The sheet's caption and its Previous, Next and Close buttons never lie over
// each other, nor the caption in their rings: where they don't fit side by
// side, the caption is cut short of them (at 314 % in 720 x 500 the Japanese
// caption ran under Previous).
TEST_P(ZoomedDetailsName, TheCaptionAndTheButtonsLieApart) {
    add_apps({"trackloom"});
    open(kOverlayPiano);
    settle();
    const ui::AccessRecord* caption = find("App details");  // none where there is no room at all
    constexpr float kRing = ui::kFocusRingGap + ui::kFocusRingWidth;
    for (const std::string_view label : {"Previous app", "Next app", "Close (Esc)"}) {
        const ui::AccessRecord* button = find(label);
        ASSERT_NE(button, nullptr) << label;
        const bool apart = caption == nullptr || caption->max.x <= button->min.x - kRing;
        EXPECT_TRUE(apart) << label << " " << button->min.x << ".." << button->max.x << " over the caption "
                           << caption->min.x << ".." << caption->max.x;
        if (caption != nullptr) {
            EXPECT_NEAR((button->min.y + button->max.y) / 2, (caption->min.y + caption->max.y) / 2, 2)
                << label << " left the caption's row";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomedDetailsName,
                         ::testing::Values(ZoomCase{"Default", ImVec2(1120, 760), 1.0f},
                                           ZoomCase{"Small195", ImVec2(720, 500), 1.95f},
                                           ZoomCase{"Middle236", ImVec2(900, 630), 2.36f},
                                           ZoomCase{"Middle259", ImVec2(800, 560), 2.59f},
                                           ZoomCase{"Small314", ImVec2(720, 500), 3.14f}),
                         zoom_case_name);

// A small 16:10 JPEG.
std::shared_ptr<const std::vector<std::uint8_t>> sample_picture() {
    constexpr int kW = 32;
    constexpr int kH = 20;
    const std::vector<std::uint8_t> pixels(kW * kH * 3, 120);
    auto out = std::make_shared<std::vector<std::uint8_t>>();
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        out.get(), kW, kH, 3, pixels.data(), 90);
    return out;
}

// The picture asks for the magnifying glass, which says that a click enlarges
// it; its arrows keep the hand.
TEST_F(DetailsOverlayTest, APicturesPointerIsTheZoomInGlass) {
    FakeTextures textures;
    open(kOverlayPiano);
    for (const std::string_view name : kNames)
        app->pictures[{std::string(kOverlayPiano), std::string(name)}] = ui::pictures::Loaded{sample_picture()};
    settle();
    const auto shape_over = [&](std::string_view label) {
        const ui::AccessRecord* record = find(label);
        EXPECT_NE(record, nullptr) << label;
        if (record == nullptr) return platform::PointerShape::None;
        const ImVec2 at((record->min.x + record->max.x) / 2, (record->min.y + record->max.y) / 2);
        frame(at);
        (void)ui::take_frame_pointer_shape();
        frame(at);
        return ui::take_frame_pointer_shape();
    };
    EXPECT_EQ(shape_over("Enlarge picture"), platform::PointerShape::ZoomIn);
    EXPECT_EQ(shape_over("Next picture (→)"), platform::PointerShape::Hand);
}

}  // namespace
}  // namespace marovela::testing
