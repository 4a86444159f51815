// Scripted clicks on the action button and its menu through the widget kit.
#include "ui/list/action_button.hpp"

#include "../app/ui_app_fixture.hpp"
#include "../kit/imgui_harness.hpp"
#include "ui/kit/widget_core.hpp"

namespace marovela::testing {
namespace {

// Draws the action button in a headless ImGui frame loop and clicks its widgets by accessible
// label, then checks the backend commands and app state that follow. A click first draws a frame
// to learn where the widget lies, then plays pointer up, down and up over its centre. Commands
// gather in state->submitted, and sent() turns them into text and empties the list. Jobs and kept
// downloads are set on the entry by hand, so a click changes no progress by itself.
class ActionButtonClicks : public UiAppTest {
protected:
    void SetUp() override {
        make();
        app->platform.os = Os::Windows;
        app->capabilities.installs_apps = true;
        offer();
    }
    void offer() {
        entry("marovela-piano").release = ui::UiReleaseState::from(
            release_state(release_of("2.0.0", {"marovela-piano-2.0.0-windows-x64-portable.zip"})));
    }
    void draw(AppStatus status, bool website = true) {
        ui::begin_row(34, /*right_to_left=*/false);
        ui::action_button(*app, entry("marovela-piano"), status, 300, website);
        ui::end_row();
    }
    // Where the widget with this accessible label was drawn in the last frame.
    std::optional<ImVec2> centre_of(std::string_view label) {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.label == label)
                return ImVec2((record.min.x + record.max.x) / 2, (record.min.y + record.max.y) / 2);
        return std::nullopt;
    }
    // Draws a frame, then presses and releases the pointer on the labelled widget.
    void click(std::string_view label, AppStatus status) {
        harness.frame([&] { draw(status); });
        const std::optional<ImVec2> at = centre_of(label);
        ASSERT_TRUE(at) << "no widget labelled " << label;
        harness.frame([&] { draw(status); }, *at, false);
        harness.frame([&] { draw(status); }, *at, true);
        harness.frame([&] { draw(status); }, *at, false);
    }
    // Cancel and Pause are spelled out with their app id and the rest go through describe().
    // Clearing the list means that each call reports only what came since the last one.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const BackendCommand& command : state->submitted) {
            if (const auto* c = std::get_if<commands::Cancel>(&command))
                out.push_back("Cancel " + c->app_id);
            else if (const auto* p = std::get_if<commands::Pause>(&command))
                out.push_back("Pause " + p->app_id);
            else
                out.push_back(describe(command));
        }
        state->submitted.clear();
        return out;
    }

    ImGuiHarness harness;
};

TEST_F(ActionButtonClicks, OpenLaunchesTheApp) {
    click("Open", AppStatus::UpToDate);
    EXPECT_EQ(sent(), (std::vector<std::string>{"Open marovela-piano"}));
    EXPECT_EQ(app->settings.launches["marovela-piano"], 1u);
}

TEST_F(ActionButtonClicks, AnInactiveLabelReactsToNothing) {
    click("Checking…", AppStatus::Checking);
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(app->dialog);
}

TEST_F(ActionButtonClicks, PauseAndCancelReachTheBackend) {
    // The job decides the row here: the status passed in is Available, yet Pause and Cancel are
    // drawn where Install would be.
    entry("marovela-piano").job = JobProgress::downloading(10, 100);
    click("Pause download", AppStatus::Available);
    EXPECT_EQ(sent(), (std::vector<std::string>{"Pause marovela-piano"}));
    click("Cancel download", AppStatus::Available);
    EXPECT_EQ(sent(), (std::vector<std::string>{"Cancel marovela-piano"}));
    // No menu while a job runs.
    harness.frame([&] { draw(AppStatus::Available); });
    EXPECT_FALSE(centre_of("\u2026"));
}

TEST_F(ActionButtonClicks, DiscardingAKeptDownloadCancels) {
    // With no job running, discarding sends the same Cancel command as stopping a live download.
    entry("marovela-piano").kept_download = std::pair<std::uint64_t, std::uint64_t>(10, 100);
    click("Discard download", AppStatus::Available);
    EXPECT_EQ(sent(), (std::vector<std::string>{"Cancel marovela-piano"}));
}

TEST_F(ActionButtonClicks, TheMenuOpensFromItsButtonAndHidesTheApp) {
    click("\u2026", AppStatus::UpToDate);
    // The menu's entries are looked for one frame after the click that opens it.
    harness.frame([&] { draw(AppStatus::UpToDate); });
    ASSERT_TRUE(centre_of("Hide App")) << "the menu did not open";
    EXPECT_TRUE(centre_of("Release notes"));
    EXPECT_TRUE(centre_of("Uninstall…"));
    click("Hide App", AppStatus::UpToDate);
    EXPECT_TRUE(app->settings.hidden.contains("marovela-piano"));
    harness.frame([&] { draw(AppStatus::UpToDate); });
    harness.frame([&] { draw(AppStatus::UpToDate); });
    // The app is hidden by now, so an open menu would offer "Unhide App". Looking for the old
    // label would pass even if the menu had stayed open.
    EXPECT_FALSE(centre_of("Unhide App")) << "the menu stayed open";
}

}  // namespace
}  // namespace marovela::testing
