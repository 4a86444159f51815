// The release-notes dialog through the dialog host, and the renderer inside it:
// texts by release state, the collapsed section, the changelog link and the zoom.
#include "ui/list/notes_dialog.hpp"

#include "support/zoom_case.hpp"
#include "ui/list/notes_view.hpp"
#include "ui/kit/fake_textures.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/test_catalogues.hpp"
#include "ui/views/dialog_test_fixture.hpp"
#include "ui/window/dialog_host.hpp"

namespace marovela::testing {
namespace {

constexpr std::string_view kNotesPiano = "marovela-piano";

class NotesDialogTest : public ViewTest {
protected:
    NotesDialogTest() {
        make();
        view = [this] { ui::dialog_host(*app, picker); };
    }
    void show(std::string notes, std::optional<std::int64_t> date = 1'767'225'600) {
        Release release = release_of("2.0.0", {}, date);
        release.notes = std::move(notes);
        release.html_url = "https://example.org/releases/v2.0.0";
        entry(kNotesPiano).release = ui::UiReleaseState::from(release_state(release));
        app->dialog = ui::dialogs::Notes{std::string(kNotesPiano)};
        settle();
    }
    float height_of(std::string_view label) {
        const ui::AccessRecord* record = find(label);
        return record ? record->max.y - record->min.y : 0;
    }
};

TEST_F(NotesDialogTest, AnAppWithoutAReleaseClosesTheDialog) {
    app->dialog = ui::dialogs::Notes{std::string(kNotesPiano)};
    settle();
    EXPECT_FALSE(app->dialog);
    app->dialog = ui::dialogs::Notes{"gone-app"};
    settle();
    EXPECT_FALSE(app->dialog);
}

TEST_F(NotesDialogTest, TitleSubtitleAndClose) {
    show("## Fixes\n- Faster start by @dana in https://example.org/pull/42");
    EXPECT_TRUE(find("Marovela Piano 2.0.0"));
    EXPECT_TRUE(find("Released Jan 1, 2026") || find("Released Dec 31, 2025"));
    EXPECT_TRUE(find("Fixes"));
    EXPECT_TRUE(find("Faster start"));
    EXPECT_TRUE(find("#42"));
    EXPECT_FALSE(find("Faster start by @dana"));
    click("Close");
    EXPECT_FALSE(app->dialog);
}

TEST_F(NotesDialogTest, AnUndatedReleaseShowsTheTitleAlone) {
    show("Text", std::nullopt);
    EXPECT_TRUE(find("Marovela Piano 2.0.0"));
    for (const ui::AccessRecord& record : ui::access_records())
        EXPECT_FALSE(record.label.starts_with("Released")) << record.label;
}

TEST_F(NotesDialogTest, EmptyNotesAndBlankNotesReadDifferently) {
    show("");
    EXPECT_TRUE(find("These notes weren't fetched (GitHub's request limit was reached). They're on the release page."));
    show(" \n \n");
    EXPECT_TRUE(find("No notes were published with this release."));
}

TEST_F(NotesDialogTest, LongListsCollapseAndTheChangelogComesLast) {
    std::string notes;
    for (int i = 1; i <= 8; ++i)
        notes += "- change " + std::to_string(i) + "\n";
    notes += "**Full Changelog**: https://example.org/compare/v1...v2";
    show(notes);
    EXPECT_TRUE(find("change 6"));
    EXPECT_FALSE(find("change 7"));
    const ui::AccessRecord* more = find("Show 2 more changes");
    const ui::AccessRecord* changelog = find("Full changelog");
    ASSERT_TRUE(more && changelog);
    EXPECT_GT(changelog->min.y, more->max.y);
    click("Show 2 more changes");
    frame();
    EXPECT_TRUE(find("change 8"));
}

// The header counts the hidden changes with the language's plural forms (the
// Czech and Polish ones from their built-in catalogues).
TEST(MoreChangesLabel, TakesThePluralFormOfTheCount) {
    struct Case {
        std::string_view code;
        std::uint64_t n;
        std::string_view label;
    };
    const Case cases[] = {
        {"en", 1, "Show 1 more change"},
        {"en", 2, "Show 2 more changes"},
        {"en", 21, "Show 21 more changes"},
        {"cs", 1, "Zobrazit další 1 změnu"},
        {"cs", 2, "Zobrazit další 2 změny"},
        {"cs", 4, "Zobrazit další 4 změny"},
        {"cs", 5, "Zobrazit dalších 5 změn"},
        {"pl", 12, "Pokaż jeszcze 12 zmian"},
        {"pl", 22, "Pokaż jeszcze 22 zmiany"},
    };
    for (const Case& c : cases) {
        CurrentLanguage language(c.code);
        EXPECT_EQ(ui::more_changes_label(c.n), c.label) << c.code << " " << c.n;
    }
}

TEST_F(NotesDialogTest, TheCollapsedHeaderIsInTheLanguage) {
    CurrentLanguage czech("cs");
    std::string notes;
    for (int i = 1; i <= 11; ++i)
        notes += "- change " + std::to_string(i) + "\n";
    show(notes);
    EXPECT_TRUE(find("Zobrazit dalších 5 změn"));
    click("Zobrazit dalších 5 změn");
    frame();
    EXPECT_TRUE(find("change 11"));
}

// The dialog opened in a large window and the window then shrunk: the dialog
// takes the new window's size at once, centred, with no input to help it.
TEST_F(NotesDialogTest, AfterTheWindowShrinksTheDialogIsCentredAtItsNewSize) {
    ImGui::GetIO().DisplaySize = ImVec2(1120, 760);
    show("## Fixes\n- Faster start");
    ASSERT_NE(shown_modal(), nullptr);
    EXPECT_FLOAT_EQ(shown_modal()->Size.x, 880);
    ImGui::GetIO().DisplaySize = ImVec2(720, 500);
    for (int i = 0; i < 3; ++i) {
        frame();
        const ImGuiWindow* modal = shown_modal();
        ASSERT_NE(modal, nullptr);
        EXPECT_FLOAT_EQ(modal->Pos.x, 32) << "frame " << i;
        EXPECT_FLOAT_EQ(modal->Pos.x + modal->Size.x, 688) << "frame " << i;
        EXPECT_FLOAT_EQ(modal->Pos.y, 24) << "frame " << i;
        EXPECT_FLOAT_EQ(modal->Pos.y + modal->Size.y, 476) << "frame " << i;
        const ui::AccessRecord* close = find("Close");
        ASSERT_NE(close, nullptr);
        EXPECT_FLOAT_EQ(close->max.x, 688 - 24) << "frame " << i;
    }
}

TEST_F(NotesDialogTest, TheZoomScalesTheNotesButNotTheFrame) {
    show("## Fixes\nText");
    const float heading = height_of("Fixes");
    const float title = height_of("Marovela Piano 2.0.0");
    const float close_width = find("Close")->max.x - find("Close")->min.x;
    app->zoom = 2.0f;
    settle();
    EXPECT_NEAR(height_of("Fixes"), 2 * heading, 2.0f);
    EXPECT_FLOAT_EQ(height_of("Marovela Piano 2.0.0"), title);
    EXPECT_FLOAT_EQ(find("Close")->max.x - find("Close")->min.x, close_width);
}

// A window of that size on the screen at that zoom, laid out in points.
class ZoomedNotesDialogTest : public NotesDialogTest, public ::testing::WithParamInterface<ZoomCase> {
protected:
    ZoomedNotesDialogTest() {
        const ZoomCase& c = GetParam();
        ImGui::GetIO().DisplaySize = ImVec2(c.screen.x / c.zoom, c.screen.y / c.zoom);
    }
    // The area the notes scroll in (the whole dialog's, where it scrolls as one).
    static const ImGuiWindow* notes_area() {
        for (const ImGuiWindow* window : GImGui->Windows)
            if (window->Active && std::string_view(window->Name).find("notes-dialog-scroll") != std::string_view::npos)
                return window;
        return nullptr;
    }
};

// However small the window and far the zoom, the notes dialog lies inside the
// window and shows its title whole, over lines of its own where it must, the
// first lines of the notes whole, and "What's new" and Close apart, neither in
// the other's focus ring; nothing scrolls sideways, and what the dialog can't
// show at once is within its scroll. At 314 % in 720 x 500 the title once ran
// past the dialog ("Marove"), the notes had no room at all and Close lay over
// the link.
TEST_P(ZoomedNotesDialogTest, TitleNotesAndFooterShowWholeAndApart) {
    FakeTextures textures;  // the app's icon is drawn
    show("## Fixes\n- Faster start\n- Smaller downloads\n- Fewer crashes");
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImGuiWindow* modal = shown_modal();
    ASSERT_NE(modal, nullptr);
    EXPECT_GE(modal->Pos.x, 0);
    EXPECT_LE(modal->Pos.x + modal->Size.x, display.x);
    EXPECT_GE(modal->Pos.y, 0);
    EXPECT_LE(modal->Pos.y + modal->Size.y, display.y);
    EXPECT_EQ(modal->ScrollMax.x, 0) << "the dialog scrolls sideways";
    const ImGuiWindow* area = notes_area();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->ScrollMax.x, 0) << "the notes scroll sideways";
    // Inside the dialog's margins, 24 points, or a tenth of a narrow dialog, but 8 at least.
    const float margin = std::clamp(modal->Size.x * 0.1f, 8.0f, 24.0f);
    const float left = modal->Pos.x + margin;
    const float right = modal->Pos.x + modal->Size.x - margin;
    // The bottom of what the dialog shows, scrolled to its end.
    const float reach = std::max(area->InnerClipRect.Max.y + area->ScrollMax.y - area->Scroll.y,
                                 modal->InnerClipRect.Max.y + modal->ScrollMax.y - modal->Scroll.y);
    for (const std::string_view label : {"Marovela Piano 2.0.0", "Fixes", "Faster start", "What's new ↗", "Close"}) {
        const ui::AccessRecord* record = find(label);
        ASSERT_NE(record, nullptr) << label;
        EXPECT_GE(record->min.x, left - 1) << label;
        EXPECT_LE(record->max.x, right + 1) << label << " reaches past the dialog's margin at " << right;
        // Within the reach of the scroll, and none above the dialog's top.
        EXPECT_LE(record->max.y, reach + 1) << label;
        EXPECT_GE(record->min.y, modal->Pos.y - area->Scroll.y - modal->Scroll.y) << label << " lies above the dialog";
    }
    // The first line of the notes shows whole with room for more below it.
    const ui::AccessRecord* heading = find("Fixes");
    EXPECT_GE(area->InnerClipRect.GetHeight(), 3 * (heading->max.y - heading->min.y))
        << "the notes have no room between header and footer";
    const ui::AccessRecord* link = find("What's new ↗");
    const ui::AccessRecord* close = find("Close");
    constexpr float kRing = ui::kFocusRingGap + ui::kFocusRingWidth;
    const bool apart = link->max.x + kRing <= close->min.x - kRing || close->min.y - kRing >= link->max.y + kRing;
    EXPECT_TRUE(apart) << "Close " << close->min.x << ".." << close->max.x << " over the link " << link->min.x << ".."
                       << link->max.x;
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomedNotesDialogTest,
                         ::testing::Values(ZoomCase{"Default", ImVec2(1120, 760), 1.0f},
                                           ZoomCase{"Small195", ImVec2(720, 500), 1.95f},
                                           ZoomCase{"Middle236", ImVec2(900, 630), 2.36f},
                                           ZoomCase{"Middle259", ImVec2(800, 560), 2.59f},
                                           ZoomCase{"Small285", ImVec2(720, 500), 2.85f},
                                           ZoomCase{"Small314", ImVec2(720, 500), 3.14f},
                                           ZoomCase{"Small500", ImVec2(720, 500), 5.0f},
                                           ZoomCase{"Large500", ImVec2(2560, 1440), 5.0f}),
                         zoom_case_name);

}  // namespace
}  // namespace marovela::testing
