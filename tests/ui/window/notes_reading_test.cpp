// The release notes read with the keyboard alone, line by line with the
// arrows and page by page, in windows small and zoomed far enough that the
// notes' pane shows a few lines: each text and control of the notes that fits
// in the pane shows whole at some step of each way of reading. The arrows
// once scrolled by a line's 18 points in a pane whose view left a sentence
// fewer than 18 points to show whole in, and passed it cut at one edge and
// then at the other; the page keys passed a change of two lines likewise.
#include "keyboard_fixture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace marovela::testing {
namespace {

struct NotesReadingCase {
    const char* name;
    ImVec2 screen;
    float zoom;
    const char* notes;  // as published; empty: not fetched
};

void PrintTo(const NotesReadingCase& c, std::ostream* out) { *out << c.name; }

// Notes of a paragraph and a dozen changes of a line or two.
constexpr const char* kChanges =
    "## What changed in Marovela Piano 2.10.3\n\n"
    "The keyboard now follows the sustain pedal on every instrument, and the recorder keeps takes longer than "
    "an hour without a gap.\n\n"
    "- Change 1 to the app, with a few words more\n- Change 2 to the app, with a few words more\n"
    "- Change 3 to the app, with a few words more\n- Change 4 to the app, with a few words more\n"
    "- Change 5 to the app, with a few words more\n- Change 6 to the app, with a few words more\n";

class NotesReadingTest : public KeyboardTest, public ::testing::WithParamInterface<NotesReadingCase> {
protected:
    NotesReadingTest()
        : KeyboardTest(ImVec2(GetParam().screen.x / GetParam().zoom, GetParam().screen.y / GetParam().zoom)) {}

    void open_notes() {
        ui::AppEntry& piano = entry("marovela-piano");
        piano.local_known = true;
        Release release = release_of("2.10.3");
        release.notes = GetParam().notes;
        release.html_url = "https://example.org/releases/v2.10.3";
        piano.release = ui::UiReleaseState::from(release_state(release));
        app->dialog = ui::dialogs::Notes{"marovela-piano"};
        for (int i = 0; i < 20; ++i) frame();
    }

    static ImGuiWindow* pane() { return child_area("notes-dialog-scroll"); }

    // The texts and controls of the pane that fit in its view, each with
    // whether it showed whole in a frame seen so far.
    void note_what_shows(std::map<std::string, bool>& shown) const {
        ImGuiWindow* notes = pane();
        if (notes == nullptr) return;
        const ImRect view = notes->InnerClipRect;
        for (const ui::AccessRecord& r : ui::access_records()) {
            ImGuiWindow* in = ImGui::FindWindowByID(r.window);
            if (in == nullptr || (in != notes && !ImGui::IsWindowChildOf(in, notes, /*popup_hierarchy=*/false))) continue;
            if (r.max.y - r.min.y > view.GetHeight() + 1 || r.max.y <= r.min.y) continue;
            const bool whole = r.visible_min.y <= r.min.y + 1 && r.visible_max.y >= r.max.y - 1 &&
                               r.visible_max.y > r.visible_min.y;
            shown[r.label] = shown[r.label] || whole;
        }
    }

    // From one end of the pane, `key` pressed until the pane stays at its
    // other end: what never showed whole on the way, and the scroll after
    // each step.
    std::string read_with(int start, int key, std::string& steps) {
        press(start);
        for (int i = 0; i < 3; ++i) frame();
        std::map<std::string, bool> shown;
        note_what_shows(shown);
        for (int i = 0; i < 300; ++i) {
            ImGuiWindow* notes = pane();
            if (notes == nullptr) return "(the notes closed)";
            const float before = notes->Scroll.y;
            const std::string was = focused();
            press(key);
            note_what_shows(shown);
            notes = pane();
            if (notes == nullptr) return "(the notes closed)";
            steps += " " + std::to_string(static_cast<int>(notes->Scroll.y)) + "[" + focused() + "]";
            if (notes->Scroll.y == before && focused() == was) break;
        }
        std::string unseen;
        for (const auto& [label, whole] : shown)
            if (!whole) unseen += " \"" + label + "\"";
        return unseen;
    }
};

TEST_P(NotesReadingTest, EachWayOfReadingShowsEveryTextOfTheNotesWhole) {
    open_notes();
    ImGuiWindow* notes = pane();
    ASSERT_NE(notes, nullptr);
    ASSERT_GT(notes->ScrollMax.y, 0) << "the notes show whole at this size";
    struct Way {
        const char* name;
        int start;
        int key;
    };
    for (const Way& way : {Way{"Up", kEnd, kUp}, Way{"PageDown", kHome, kPageDown}, Way{"PageUp", kEnd, kPageUp}}) {
        std::string steps;
        EXPECT_EQ(read_with(way.start, way.key, steps), "") << way.name << " never showed these whole; steps:" << steps;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SmallWindows, NotesReadingTest,
    ::testing::Values(NotesReadingCase{"NotFetched720x500At500", ImVec2(720, 500), 5.0f, ""},
                      NotesReadingCase{"NotFetched800x560At500", ImVec2(800, 560), 5.0f, ""},
                      NotesReadingCase{"NotFetched720x500At400", ImVec2(720, 500), 4.0f, ""},
                      NotesReadingCase{"NonePublished720x500At500", ImVec2(720, 500), 5.0f, " \n"},
                      NotesReadingCase{"NonePublished800x560At400", ImVec2(800, 560), 4.0f, " \n"},
                      NotesReadingCase{"Changes720x500At195", ImVec2(720, 500), 1.95f, kChanges},
                      NotesReadingCase{"Changes800x560At236", ImVec2(800, 560), 2.36f, kChanges},
                      NotesReadingCase{"Changes900x630At236", ImVec2(900, 630), 2.36f, kChanges},
                      NotesReadingCase{"Changes720x500At400", ImVec2(720, 500), 4.0f, kChanges}),
    [](const ::testing::TestParamInfo<NotesReadingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marovela::testing
