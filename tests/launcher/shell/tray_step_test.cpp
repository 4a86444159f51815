// The tray step and the tray's handlers: how later starts, tray commands and the
// UI's quit become window requests, the tooltip and menu labels, and the quit
// watchdog with the settings it must not lose.
#include "launcher/shell/shell_fixture.hpp"

#include "build_config.hpp"
#include "ui/i18n/languages.hpp"

namespace marovela::testing {
namespace {

using R = WindowRequest;

// Drives the tray step from its three sources, which are later starts, tray commands and the UI's
// quit, and checks the window requests it returns. The tray's handlers post a command and wake the
// window; the next pass takes what is waiting, so a second pass finds nothing. Checks and links
// are dealt with inside the step and give no request. Tooltip and labels are compared with what
// was last set before they reach the icon. A quit from the menu also arms a watchdog, which the
// step has to stand down.
TEST_F(ShellTest, LaterStartsGiveOneRequestForAllTheirBytes) {
    struct Case {
        const char* name;
        std::vector<InstanceRequest> bytes;
        bool job_runs;
        std::vector<R> expected;
    };
    // A newer version waiting outranks the shows and gives one Quit, unless a job runs: then the
    // quit is held back and the shows still give their one Show.
    const Case cases[] = {
        {"nothing waiting", {}, false, {}},
        {"show, show, newer while idle", {InstanceRequest::Show, InstanceRequest::Show, InstanceRequest::NewerWaiting},
         false, {R::Quit}},
        {"show, show, newer while an app downloads",
         {InstanceRequest::Show, InstanceRequest::Show, InstanceRequest::NewerWaiting}, true, {R::Show}},
        {"two shows", {InstanceRequest::Show, InstanceRequest::Show}, false, {R::Show}},
    };
    for (const Case& c : cases) {
        auto [sender, receiver] = make_instance_channel();
        shell.instance_requests = std::move(receiver);
        // Set or cleared for each row, so that a job from the row before can't decide this one.
        shell.ui.apps.front().job = c.job_runs ? std::optional(JobProgress{}) : std::nullopt;
        for (InstanceRequest byte : c.bytes)
            sender.post(byte);
        EXPECT_EQ(pass(), c.expected) << c.name;
        EXPECT_EQ(pass(), std::vector<R>{}) << c.name << ": the bytes were taken";
    }
}

TEST_F(ShellTest, TrayCommandsBecomeRequestsInTheirOrderAndTheUiQuitComesLast) {
    add_tray();
    on_tray_icon_event(*shell.tray->commands, *slot);
    on_tray_icon_event(*shell.tray->commands, *slot);
    host.request_quit();
    host.request_quit();
    shell.host.quit_requested = true;
    // The two icon events each woke the window; the quit requests add no wake.
    EXPECT_EQ(wakes.load(), 2);
    // Two clicks stay two toggles, since folding them would leave the window in the wrong state,
    // while repeated quits come out as one.
    EXPECT_EQ(pass(), (std::vector<R>{R::Toggle, R::Toggle, R::Quit}));
    EXPECT_FALSE(shell.host.quit_requested);
    EXPECT_EQ(pass(), std::vector<R>{});
}

TEST_F(ShellTest, MenuItemsPostTheirCommandsAndWakeTheWindow) {
    add_tray();
    std::vector<std::string> armed;
    TrayHooks hooks;
    hooks.arm_watchdog = [&](std::shared_ptr<UiSlot>) { armed.push_back("armed"); };

    on_tray_menu_event("no-such-item", *shell.tray->commands, slot, hooks);
    EXPECT_EQ(wakes.load(), 0) << "an unknown item wakes nothing";
    EXPECT_TRUE(shell.tray->commands->take_all().empty());

    on_tray_menu_event(kShowItem, *shell.tray->commands, slot, hooks);
    on_tray_menu_event(kCheckItem, *shell.tray->commands, slot, hooks);
    on_tray_menu_event(kWebsiteItem, *shell.tray->commands, slot, hooks);
    EXPECT_EQ(wakes.load(), 3);
    // Forgets what was submitted before, so that the list below holds this pass's commands.
    backend->submitted.clear();
    // Three commands were posted, but only the show concerns the window.
    EXPECT_EQ(pass(), std::vector<R>{R::Show});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], build::kWebsiteRoot);
    std::vector<std::string> submitted;
    for (const BackendCommand& command : backend->submitted)
        submitted.push_back(describe(command));
    // Searched for instead of compared whole, so other commands of the same pass don't matter.
    EXPECT_NE(std::ranges::find(submitted, "CheckFeed(user)"), submitted.end());

    on_tray_menu_event(kQuitItem, *shell.tray->commands, slot, hooks);
    // Set by the handler itself, before a pass has run: this is the flag the watchdog looks at.
    EXPECT_TRUE(slot->quit_pending.load());
    EXPECT_EQ(armed.size(), 1u);
    EXPECT_EQ(pass(), std::vector<R>{R::Quit});
    EXPECT_FALSE(slot->quit_pending.load()) << "the step stands the watchdog down";
}

TEST_F(ShellTest, ALinkThatWillNotOpenIsOnlyLogged) {
    add_tray();
    open_fails = true;
    shell.tray->commands->post({TrayCommand::Kind::OpenLink, "https://example.org/"});
    // The failure gives no window request and goes no further than the log.
    EXPECT_EQ(pass(), std::vector<R>{});
    EXPECT_TRUE(logged(log, "couldn't open https://example.org/: couldn't start it (no handler)"));
}

TEST_F(ShellTest, TheTooltipCountsVisibleUpdatesAndIsSetOnlyWhenItChanges) {
    add_tray();
    pass();
    EXPECT_EQ(tray->tooltips, std::vector<std::string>{"Marovela Launcher"});
    pass();
    EXPECT_EQ(tray->tooltips.size(), 1u) << "an unchanged tooltip is not set again";

    ui::AppEntry& piano = shell.ui.apps.front();
    // Version 1.0.0 on disk against a release of 2.0.0 makes one update to count.
    piano.local_known = true;
    piano.installed = installed_at("1.0.0");
    piano.release = ui::UiReleaseState::from(release_state(release_of("2.0.0", {"marovela-piano-2.0.0-windows-x64-portable.zip"})));
    pass();
    EXPECT_EQ(tray->tooltips.back(), "Marovela Launcher · 1 update available");

    shell.ui.settings.hidden.insert(std::string(piano.id()));
    pass();
    EXPECT_EQ(tray->tooltips.back(), "Marovela Launcher") << "a hidden app is not counted";
}

TEST_F(ShellTest, MenuLabelsFollowTheLanguageOnlyWhenItChanges) {
    add_tray();
    i18n::set_current_language(i18n::languages().front());
    pass();
    ASSERT_EQ(tray->labels.size(), 4u);
    EXPECT_EQ(tray->labels[0], "show=Show Marovela Launcher");
    EXPECT_EQ(tray->labels[3], "quit=Quit Marovela Launcher");
    pass();
    EXPECT_EQ(tray->labels.size(), 4u);
    // Makes the language of the last labels differ from the current one, so all four are set
    // again: 4 + 4 = 8.
    shell.menu_language = "xx";
    pass();
    EXPECT_EQ(tray->labels.size(), 8u);
}

// The order matters because the watchdog may end the process: settings saved after arming could be
// lost.
TEST(QuitWatchdog, SavesTheSettingsBeforeItIsArmedAndExitsOnlyWhenTheQuitWasNotHandled) {
    LogCapture log;
    auto slot = std::make_shared<UiSlot>();
    std::vector<std::string> events;
    slot->save_settings = [&](const std::string& text) { events.push_back("saved " + text); };
    keep_settings_text(*slot, "(theme: Dark)");
    TrayCommandChannel commands;
    TrayHooks hooks;
    hooks.arm_watchdog = [&](std::shared_ptr<UiSlot>) { events.push_back("armed"); };
    on_tray_menu_event(kQuitItem, commands, slot, hooks);
    EXPECT_EQ(events, (std::vector<std::string>{"saved (theme: Dark)", "armed"}));

    // Handled in time: the step cleared the flag.
    events.clear();
    slot->quit_pending = false;
    // No exit gives this code, so it still stands if the exit function was not called.
    int exit_code = -1;
    // With a wait of zero the watchdog looks at the flag at once and runs on this thread.
    quit_watchdog(slot, std::chrono::milliseconds(0), [&](int code) { exit_code = code; });
    EXPECT_EQ(exit_code, -1);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(log.messages().empty());

    // Not handled: the kept settings are written again, then the process ends with 0.
    slot->quit_pending = true;
    quit_watchdog(slot, std::chrono::milliseconds(0), [&](int code) { exit_code = code; });
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(events, std::vector<std::string>{"saved (theme: Dark)"});
    EXPECT_EQ(log.messages(), std::vector<std::string>{"the window did not answer a quit from the tray: exiting"});
    // The watchdog takes the flag back itself when it acts.
    EXPECT_FALSE(slot->quit_pending.load());
}

TEST(WakeSlot, WakesOnlyWhileAWindowIsPublished) {
    auto slot = std::make_shared<UiSlot>();
    int repaints = 0;
    // Made once, before a window is there: the waker has to look in the slot at each call, not
    // keep the function it found first.
    const UiWaker waker = make_ui_waker(slot);
    waker();
    EXPECT_EQ(repaints, 0) << "before the window exists";
    set_ui_context(*slot, [&] { ++repaints; });
    waker();
    EXPECT_EQ(repaints, 1);
    // An empty function withdraws the window, and a wake after that must do nothing instead of
    // calling it.
    set_ui_context(*slot, {});
    waker();
    EXPECT_EQ(repaints, 1) << "after the window has gone";
}

}  // namespace
}  // namespace marovela::testing
