// The keyboard keeps its place when the control that holds it is replaced or
// goes: Pause and Resume, Install and the download's row and Open, a dismissed
// banner, a hidden app. The backend's events arrive in passes between frames, as
// the window loop runs them, and the download's cancel never takes the keyboard.
#include "keyboard_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace marovela::testing {
namespace {

constexpr std::string_view kPiano = "marovela-piano";

class KeyboardPlaceTest : public KeyboardTest {
protected:
    KeyboardPlaceTest() { installable_piano(); }

    // A pass with the backend's events, then frames until the window is still,
    // each frame's ring kept.
    void events_then_frames(std::vector<BackendEvent> events) {
        pass(std::move(events));
        frames();
    }

    void frames(int count = 4) {
        for (int i = 0; i < count; ++i) {
            frame();
            seen.insert(focused());
        }
    }

    // Enter on the control with the ring, and the frames after it.
    void enter() {
        press(kEnter);
        seen.insert(focused());
        frames();
    }

    // Install from the card's button through the install dialog; the backend
    // starts the download.
    void install_from_dialog() {
        ASSERT_TRUE(app->dialog.has_value());
        enter();  // the dialog's Install, where it puts the keyboard
        ASSERT_FALSE(app->dialog.has_value());
        const std::vector<std::string> sent = submitted();
        ASSERT_EQ(std::count(sent.begin(), sent.end(), "Install marovela-piano"), 1);
        events_then_frames({events::Progress{JobProgress::downloading(10, 100), std::string(kPiano)}});
    }

    std::set<std::string> seen;  // every control that showed the ring
};

TEST_F(KeyboardPlaceTest, PauseAndResumeInTurnKeepTheKeyboardOnTheButtonInTheirPlace) {
    settle();
    ASSERT_TRUE(reach("Install"));
    enter();
    install_from_dialog();
    EXPECT_EQ(focused(), "Pause download");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Pause: the backend stops the download and keeps what it has.
        enter();
        const auto pause = std::find_if(state->submitted.begin(), state->submitted.end(),
                                        [](const BackendCommand& c) { return std::holds_alternative<commands::Pause>(c); });
        ASSERT_NE(pause, state->submitted.end());
        EXPECT_EQ(std::get<commands::Pause>(*pause).app_id, kPiano);
        state->submitted.clear();
        events_then_frames({events::KeptDownload{std::pair<std::uint64_t, std::uint64_t>{10, 100}, std::string(kPiano)},
                            events::InstallRecord{std::string(kPiano), std::nullopt},
                            events::JobFailed{JobOutcome::paused(), std::string(kPiano)}});
        EXPECT_TRUE(focused().starts_with("Resume")) << focused();
        // Resume: through the install dialog, and the download runs again.
        enter();
        install_from_dialog();
        EXPECT_EQ(focused(), "Pause download");
    }
    EXPECT_FALSE(seen.contains("Cancel download"));
    EXPECT_FALSE(seen.contains("Discard download"));
}

// A resize lays the window out anew, and for a moment the keyboard's control
// is not taken for gone; the program then idles, drawing nothing, until the
// download stops long after: Resume takes Pause's place at once, the wait for
// the layout being over by the clock however few frames were drawn.
TEST_F(KeyboardPlaceTest, AControlGoingLongAfterAResizeHandsTheKeyboardOnAtOnce) {
    settle();
    ASSERT_TRUE(reach("Install"));
    enter();
    install_from_dialog();
    ASSERT_EQ(focused(), "Pause download");
    resize(ImVec2(ImGui::GetIO().DisplaySize.x - 40, ImGui::GetIO().DisplaySize.y - 30));
    frames(2);
    ASSERT_EQ(focused(), "Pause download");
    // Half a minute without a frame: the window loop brings the toolkit's
    // clock to its own as the next frame starts.
    ImGui::GetIO().DeltaTime = 30;
    frames(1);
    ImGui::GetIO().DeltaTime = 1.0f / 60;
    pass({events::KeptDownload{std::pair<std::uint64_t, std::uint64_t>{10, 100}, std::string(kPiano)},
          events::InstallRecord{std::string(kPiano), std::nullopt},
          events::JobFailed{JobOutcome::paused(), std::string(kPiano)}});
    frames(2);
    EXPECT_TRUE(focused().starts_with("Resume")) << "the ring is on \"" << focused() << "\"";
}

// The download's row gives way to the checksum's bar, which has no control, and
// then to the installing label; the keyboard goes to a control standing in and
// stays there when the install is done and Open takes the row's place: no
// ring moves with no key pressed. Waiting for another app offers only a
// cancel, which the keyboard never lands on.
TEST_F(KeyboardPlaceTest, WhenTheInstallFinishesTheKeyboardStaysOnTheControlThatStoodIn) {
    settle();
    ASSERT_TRUE(reach("Install"));
    enter();
    install_from_dialog();
    ASSERT_EQ(focused(), "Pause download");
    for (const JobProgress::Phase phase : {JobProgress::Phase::WaitingForOtherApp, JobProgress::Phase::Verifying,
                                           JobProgress::Phase::Installing}) {
        events_then_frames({events::Progress{JobProgress::of(phase), std::string(kPiano)}});
        EXPECT_NE(focused(), "") << "the ring went with the row";
    }
    const std::string stood_in = focused();
    events_then_frames({events::InstallRecord{std::string(kPiano), installed_at("1.0.0")},
                        events::JobFailed{JobOutcome::succeeded("Marovela Piano installed: 1.0.0"), std::string(kPiano)}});
    EXPECT_EQ(focused(), stood_in);
    EXPECT_NE(focused(), "Open");
    for (const char* destructive : {"Cancel download", "Cancel"}) EXPECT_FALSE(seen.contains(destructive)) << destructive;
}

TEST_F(KeyboardPlaceTest, AfterABannerIsDismissedTheKeyboardIsOnTheNextControl) {
    Notice notice;
    notice.id = "notice-1";
    notice.title = "Maintenance";
    notice.body = "The shop is closed tonight.";
    app->notices.push_back(notice);
    settle();
    ASSERT_TRUE(reach("Dismiss"));
    // The control drawn after the banner's cross, in the order the arrows know.
    const std::vector<ui::AccessRecord> before(ui::access_records().begin(), ui::access_records().end());
    const auto cross = std::find_if(before.begin(), before.end(), [](const auto& r) { return r.label == "Dismiss"; });
    ASSERT_NE(cross, before.end());
    enter();
    ASSERT_EQ(find("Dismiss"), nullptr);
    const ui::AccessRecord* now = nullptr;
    for (const ui::AccessRecord& record : ui::access_records())
        if (record.focused) now = &record;
    ASSERT_NE(now, nullptr) << "no ring after the banner went";
    const auto next = std::find_if(cross + 1, before.end(), [&](const auto& r) {
        return r.role == ui::AccessRole::Button || r.role == ui::AccessRole::Link;
    });
    ASSERT_NE(next, before.end());
    EXPECT_EQ(now->label, next->label);
    // And Enter acts on it at once.
    EXPECT_NE(now->label, "");
}

TEST_F(KeyboardPlaceTest, WhenAnAppIsHiddenTheKeyboardGoesToTheNextCard) {
    add_apps({"trackloom"});
    settle();
    ASSERT_TRUE(reach("\u2026"));
    press(kSpace);
    ASSERT_TRUE(reach("Hide App"));
    enter();
    ASSERT_TRUE(app->settings.hidden.contains(std::string(kPiano)));
    frames();
    EXPECT_EQ(find("Marovela Piano details"), nullptr);
    const std::string now = focused();
    EXPECT_NE(now, "") << "no ring after the app was hidden";
    // The keyboard lies on the card that is left.
    const ui::AccessRecord* card = find("Trackloom details");
    ASSERT_NE(card, nullptr);
    bool inside = false;
    for (const ui::AccessRecord& record : ui::access_records())
        if (record.focused)
            inside = record.min.x >= card->min.x && record.max.x <= card->max.x && record.min.y >= card->min.y &&
                     record.max.y <= card->max.y;
    EXPECT_TRUE(inside) << now;
}

}  // namespace
}  // namespace marovela::testing
