// The top bar: caption buttons and drag area per desktop kind, the settings
// button, and the title dropped when it no longer fits.
#include "ui/window/top_bar.hpp"

#include "main_window_fixture.hpp"
#include "ui/kit/drawn_images.hpp"
#include "ui/kit/fake_textures.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>

namespace marovela::testing {
namespace {

class TopBarTest : public MainWindowTest {
protected:
    // The title in the top bar (the app list below has a heading of the same text).
    const ui::AccessRecord* bar_title() const {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.label == "Marovela range" && record.max.y <= 48) return &record;
        return nullptr;
    }

protected:
    bool any_request(auto predicate) const { return std::ranges::any_of(all_requests, predicate); }
    // Presses on a point of the bar and drags 40 points to the right.
    void drag_from(ImVec2 at) {
        frame(at, false);
        frame(at, true);
        frame(ImVec2(at.x + 20, at.y), true);
        frame(ImVec2(at.x + 40, at.y), true);
        frame(ImVec2(at.x + 40, at.y), false);
    }
    // After a pause longer than the double-click time, so that no earlier click
    // counts as the first of the pair.
    void double_click_at(ImVec2 at) {
        for (int i = 0; i < 20; ++i) frame(at, false);
        frame(at, true);
        frame(at, false);
        frame(at, true);
        frame(at, false);
    }
};

TEST_F(TopBarTest, TheLogoSitsCentredInItsSlotInTheThemesVariant) {
    FakeTextures textures;
    struct Case {
        ui::DesktopKind kind;
        ThemeChoice theme;
        float left;  // the slot's left edge
    };
    const Case cases[] = {
        {ui::DesktopKind::Windows, ThemeChoice::Dark, 0},
        {ui::DesktopKind::Windows, ThemeChoice::Light, 0},
        {ui::DesktopKind::MacOs, ThemeChoice::Light, 72},
    };
    ImTextureID dark_logo = nullptr;
    ImTextureID light_logo = nullptr;
    for (const Case& c : cases) {
        host.kind = c.kind;
        app->settings.theme = c.theme;
        settle();
        std::vector<DrawnImage> in_bar;
        for (const DrawnImage& image : drawn_images())
            if (image.max.y <= 48) in_bar.push_back(image);
        ASSERT_EQ(in_bar.size(), 1u);
        // 60 x 20 in the middle of the 100 x 48 slot.
        EXPECT_FLOAT_EQ(in_bar[0].min.x, c.left + 20);
        EXPECT_FLOAT_EQ(in_bar[0].max.x, c.left + 80);
        EXPECT_FLOAT_EQ(in_bar[0].min.y, 14);
        EXPECT_FLOAT_EQ(in_bar[0].max.y, 34);
        (c.theme == ThemeChoice::Dark ? dark_logo : light_logo) = in_bar[0].texture;
        // Announced as a picture by its alternative text, over the same rectangle.
        const ui::AccessRecord* logo = find("Marovela");
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->role, ui::AccessRole::Image);
        EXPECT_FLOAT_EQ(logo->min.x, in_bar[0].min.x);
    }
    // One picture per theme.
    EXPECT_NE(dark_logo, light_logo);
}

TEST_F(TopBarTest, CaptionButtonsAndTitleDragFollowTheDesktopKind) {
    struct Case {
        ui::DesktopKind kind;
        bool captions;
        bool drag;
        float title_x;  // where the range title starts
    };
    const Case cases[] = {
        {ui::DesktopKind::Other, false, false, 100 + 1 + 16},
        {ui::DesktopKind::Windows, true, true, 100 + 1 + 16},
        {ui::DesktopKind::MacOs, false, true, 72 + 100 + 1 + 16},
    };
    for (const Case& c : cases) {
        host.kind = c.kind;
        all_requests.clear();
        settle();
        EXPECT_EQ(find("Close") != nullptr, c.captions);
        EXPECT_EQ(find("Maximize") != nullptr, c.captions);
        EXPECT_EQ(find("Minimize") != nullptr, c.captions);
        const ui::AccessRecord* title = bar_title();
        ASSERT_NE(title, nullptr);
        EXPECT_FLOAT_EQ(title->min.x, c.title_x);
        drag_from(ImVec2(500, 24));
        EXPECT_EQ(any_request([](const ui::WindowRequests& r) { return r.start_move; }), c.drag);
        all_requests.clear();
        double_click_at(ImVec2(500, 24));
        EXPECT_EQ(any_request([](const ui::WindowRequests& r) { return r.set_maximised == true; }), c.drag);
    }
}

TEST_F(TopBarTest, CaptionButtonsSendTheirWindowRequests) {
    settle();
    // The buttons sense their cell without its top 5 points, and Close without its
    // right 5 points, so that the window's edge stays grabbable.
    const ui::AccessRecord* close = find("Close");
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(close->min.x, kDefaultWindow.x - 46);
    EXPECT_FLOAT_EQ(close->max.x, kDefaultWindow.x - 5);
    EXPECT_FLOAT_EQ(close->min.y, 5);
    EXPECT_FLOAT_EQ(close->max.y, 48);
    click("Close");
    EXPECT_TRUE(any_request([](const ui::WindowRequests& r) { return r.close; }));
    click("Minimize");
    EXPECT_TRUE(any_request([](const ui::WindowRequests& r) { return r.minimise; }));
    click("Maximize");
    EXPECT_TRUE(any_request([](const ui::WindowRequests& r) { return r.set_maximised == true; }));

    // Maximised: the middle button restores, and so does a double click on the bar.
    ui::window_control().maximised = true;
    all_requests.clear();
    settle();
    EXPECT_EQ(find("Maximize"), nullptr);
    click("Restore");
    EXPECT_TRUE(any_request([](const ui::WindowRequests& r) { return r.set_maximised == false; }));
    all_requests.clear();
    double_click_at(ImVec2(500, 24));
    EXPECT_TRUE(any_request([](const ui::WindowRequests& r) { return r.set_maximised == false; }));
}

TEST_F(TopBarTest, TheOuterFivePointsOfTheBarDoNotMoveTheWindow) {
    settle();
    for (const ImVec2 at : {ImVec2(500, 2), ImVec2(2, 24), ImVec2(kDefaultWindow.x - 300, 2)}) {
        all_requests.clear();
        drag_from(at);
        EXPECT_FALSE(any_request([](const ui::WindowRequests& r) { return r.start_move; })) << at.x << "," << at.y;
    }
    all_requests.clear();
    drag_from(ImVec2(6, 24));
    EXPECT_TRUE(any_request([](const ui::WindowRequests& r) { return r.start_move; }));
}

TEST_F(TopBarTest, TheSettingsButtonReplacesAnyDialogAndIsNoPartOfTheDragArea) {
    app->dialog = ui::dialogs::LauncherUpdate{release_of("9.0.0")};
    settle();
    const ui::AccessRecord* settings = find("Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_FLOAT_EQ(settings->max.x - settings->min.x, 48);
    // Right of it: the separator slot and the three caption buttons.
    EXPECT_FLOAT_EQ(settings->max.x, kDefaultWindow.x - 3 * 46 - 1);
    app->dialog.reset();
    settle();
    double_click_at(centre(*find("Settings")));
    ASSERT_TRUE(app->dialog.has_value());
    EXPECT_TRUE(std::holds_alternative<ui::dialogs::Settings>(*app->dialog));
    EXPECT_FALSE(any_request([](const ui::WindowRequests& r) { return r.set_maximised.has_value(); }));
}

// The dialog's backdrop covers the window's caption and edges, yet they still
// move, maximise and resize the window, and a press on them leaves the dialog
// open; a press on the backdrop elsewhere closes it.
TEST_F(TopBarTest, WithADialogOpenTheCaptionAndEdgesStillMoveAndResizeTheWindow) {
    using Request = std::function<bool(const ui::WindowRequests&)>;
    struct Case {
        const char* name;
        ImVec2 at;
        bool drag;  // else a double click
        Request asked;
    };
    const ImVec2 corner(kDefaultWindow.x - 2, kDefaultWindow.y - 2);
    const Case cases[] = {
        {"the caption dragged", ImVec2(500, 24), true, [](const ui::WindowRequests& r) { return r.start_move; }},
        {"the caption beside the logo", ImVec2(8, 40), true, [](const ui::WindowRequests& r) { return r.start_move; }},
        {"the caption double-clicked", ImVec2(500, 24), false,
         [](const ui::WindowRequests& r) { return r.set_maximised == true; }},
        {"the lower right corner", corner, true,
         [](const ui::WindowRequests& r) { return r.begin_resize == ui::ResizeDirection::SouthEast; }},
        {"the left edge", ImVec2(2, 400), true,
         [](const ui::WindowRequests& r) { return r.begin_resize == ui::ResizeDirection::West; }},
    };
    for (const Case& c : cases) {
        app->dialog = ui::dialogs::Uninstall{"marovela-piano"};
        settle();
        ASSERT_NE(ImGui::GetTopMostPopupModal(), nullptr) << c.name;
        all_requests.clear();
        if (c.drag)
            drag_from(c.at);
        else
            double_click_at(c.at);
        EXPECT_TRUE(any_request(c.asked)) << c.name;
        EXPECT_TRUE(app->dialog.has_value()) << c.name << " closed the dialog";
        for (int i = 0; i < 20; ++i) frame();
    }
    all_requests.clear();
    drag_from(ImVec2(40, 400));
    EXPECT_FALSE(app->dialog.has_value()) << "the backdrop inside the edges";
    EXPECT_FALSE(any_request([](const ui::WindowRequests& r) { return r.any(); }));
}

TEST_F(TopBarTest, TheTitleIsDroppedWhenItNoLongerFitsWithRoomToSpare) {
    settle();
    const ui::AccessRecord* title = bar_title();
    ASSERT_NE(title, nullptr);
    const float title_width = title->max.x - title->min.x;
    // Logo slot, separator, 16 points, the title and 17 to spare, then the buttons.
    const float buttons = 48 + 1 + 3 * 46;
    const float fits = 100 + title_width + 17 + buttons;
    resize(ImVec2(std::ceil(fits) + 1, 600));
    settle();
    EXPECT_NE(bar_title(), nullptr);
    resize(ImVec2(std::floor(fits) - 1, 600));
    settle();
    EXPECT_EQ(bar_title(), nullptr);
    EXPECT_NE(find("Settings"), nullptr);
    EXPECT_NE(find("Close"), nullptr);
}

// However narrow the window (a small one zoomed far in), the logo never lies
// over the settings button: its slot narrows, and the logo is left out once it
// no longer fits; the buttons keep the right edge, Close at its end.
TEST_F(TopBarTest, TheLogoMakesWayForTheButtonsInANarrowWindow) {
    for (const float width : {1120.0f, 720 / 1.95f, 720 / 2.59f, 720 / 3.14f, 200.0f}) {
        resize(ImVec2(width, 500));
        settle();
        const ui::AccessRecord* settings = find("Settings");
        const ui::AccessRecord* close = find("Close");
        ASSERT_TRUE(settings && close) << width;
        EXPECT_NEAR(close->min.x + 46, width, 1.0f) << width;
        if (const ui::AccessRecord* logo = find("Marovela")) {
            EXPECT_LE(logo->max.x, settings->min.x) << width;
        }
        EXPECT_EQ(find("Marovela") != nullptr, width - 48 - 1 - 3 * 46 >= 60) << width;
    }
}

}  // namespace
}  // namespace marovela::testing
