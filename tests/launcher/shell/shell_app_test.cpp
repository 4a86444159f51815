// Window creation, the window requests and the close-to-tray rule, the clear
// colours and the link opener.
#include "launcher/shell/shell_fixture.hpp"
#include "launcher/shell/shell_quit.hpp"

#include "native/settings/settings_text.hpp"
#include "support/scratch_folder.hpp"

namespace marovela::testing {
namespace {

using R = WindowRequest;

// Each case applies its requests first and then puts the close question to the same window, so the
// expected calls list both stages in order. In the first row the window starts shown: the first
// toggle gives "hide", the second gives "show", "restore" and "focus", and the unasked close adds
// nothing.
TEST_F(ShellTest, RequestsAndClosesMoveTheWindowBetweenShownHiddenAndClosed) {
    struct Case {
        const char* name;
        // A close turns into hiding only when the tray exists and close_to_tray is set; the rows
        // with just one of the two end the window.
        bool tray, close_to_tray, start_visible;
        std::vector<R> requests;
        // This is a close asked of the window itself, kept apart from R::Quit in the requests.
        // When both come in one pass the quit wins, even with a tray to hide in.
        bool close_requested;
        bool closes, visible_after;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"two toggles end shown and focused", true, true, true, {R::Toggle, R::Toggle}, false, false, true,
         {"hide", "show", "restore", "focus"}},
        {"show while hidden", true, true, false, {R::Show}, false, false, true, {"show", "restore", "focus"}},
        {"close with the tray hides", true, true, true, {}, true, false, false, {"hide"}},
        {"close with close-to-tray off ends", true, false, true, {}, true, true, true, {}},
        {"close without a tray ends", false, true, true, {}, true, true, true, {}},
        {"a quit is never turned into hiding", true, true, true, {R::Quit}, false, true, true, {}},
        {"a quit and a close in one pass end", true, true, false, {R::Quit}, true, true, false, {}},
        {"no close asked keeps the window", true, true, true, {}, false, false, true, {}},
    };
    for (const Case& c : cases) {
        // The shell is shared by all the cases, so a tray left from the case before has to go, or
        // the row without a tray would hide instead of ending. The app is new for each case: the
        // last row expects no close right after two rows that quit.
        shell.tray.reset();
        if (c.tray)
            add_tray();
        shell.ui.settings.close_to_tray = c.close_to_tray;
        RecordingWindow window;
        ShellApp app{shell, c.start_visible};
        apply_window_requests(app, c.requests, window);
        // The question also acts: a close that becomes hiding answers false, sends "hide" and
        // clears app.visible. That is why visibility and calls are compared only after it.
        EXPECT_EQ(window_closes(app, c.close_requested, window), c.closes) << c.name;
        EXPECT_EQ(app.visible, c.visible_after) << c.name;
        EXPECT_EQ(window.calls, c.calls) << c.name;
    }
}

class ShellCreationTest : public ShellTest {
protected:
    // Runs the real creation with a fake tray and a recording window. A null store means a start
    // with nothing stored.
    ShellApp create(bool hidden, bool tray_works, SettingsStore* store) {
        WindowCreation creation;
        creation.repaint = [this] { ++repaints; };
        creation.store = store;
        creation.tray_hooks.create = [tray_works](platform::TrayIconOptions options)
            -> std::expected<std::unique_ptr<platform::TrayIcon>, std::string> {
            // The error text chosen here is what the tray-less start is expected to log after "no
            // tray icon: ".
            if (!tray_works)
                return std::unexpected(std::string("not on the main thread"));
            EXPECT_EQ(options.menu.size(), 6u) << "four items and two separators";
            return std::make_unique<RecordingTray>();
        };
        // The slot's context and the shell's link to the slot are both emptied first, so that
        // finding them filled afterwards shows that the creation did it.
        set_ui_context(*slot, {});
        shell.ui_slot.reset();
        return create_shell_app(shell, slot, hidden, std::move(creation), window);
    }
    ScratchFolder folder;
    // One window serves every create() of a test, so its calls add up until the test clears them.
    RecordingWindow window;
    int repaints = 0;
};

// Updates goes back to All while Hidden, stored in the second half, is restored as it was.
TEST_F(ShellCreationTest, RestoresTheStoredSettingsWithAStatusFilterBackToAll) {
    SettingsStore store(folder.path() / "state.txt");
    Settings stored;
    stored.filter = Filter::Updates;
    stored.close_to_tray = false;
    stored.theme = ThemeChoice::Light;
    store.set(kSettingsKey, *encode_settings(stored));
    // A leftover toast and a finished first pass stand for the state of an earlier window, which
    // the creation has to reset.
    shell.ui.toasts.push_back({"old", 0});
    shell.ui.first_pass_done = true;

    const ShellApp app = create(false, true, &store);
    EXPECT_EQ(shell.ui.settings.filter, Filter::All);
    EXPECT_FALSE(shell.ui.settings.close_to_tray);
    EXPECT_EQ(shell.ui.settings.theme, ThemeChoice::Light);
    EXPECT_TRUE(shell.ui.toasts.empty());
    EXPECT_FALSE(shell.ui.first_pass_done);
    EXPECT_EQ(shell.ui.next_motion_check, 0.0);
    EXPECT_TRUE(shell.host.has_tray);
    EXPECT_EQ(shell.ui_slot, slot);
    EXPECT_TRUE(app.visible);
    EXPECT_TRUE(window.calls.empty()) << "a normal start sends nothing";
    wake_ui(*slot);
    EXPECT_EQ(repaints, 1) << "the window is published in the slot";

    Settings hidden_filter;
    hidden_filter.filter = Filter::Hidden;
    store.set(kSettingsKey, *encode_settings(hidden_filter));
    create(false, true, &store);
    EXPECT_EQ(shell.ui.settings.filter, Filter::Hidden);
}

// The unread text moves to a key of its own, where a save under kSettingsKey can't write over it.
TEST_F(ShellCreationTest, AnUnreadableStoredTextLeavesTheDefaultsAndSurvivesTheNextSave) {
    SettingsStore store(folder.path() / "state.txt");
    store.set(kSettingsKey, "(theme: Purple)");
    create(false, true, &store);
    EXPECT_EQ(shell.ui.settings, Settings{});
    EXPECT_EQ(store.get(kUnreadableSettingsKey), std::optional<std::string>("(theme: Purple)"));
}

TEST_F(ShellCreationTest, AHiddenStartStaysInTheTrayOnlyWhenThereIsOne) {
    ShellApp with_tray = create(true, true, nullptr);
    EXPECT_FALSE(with_tray.visible);
    EXPECT_EQ(window.calls, std::vector<std::string>{"hide"});

    // Without clearing both, the second start would still have the first one's tray and its "hide"
    // in the list.
    window.calls.clear();
    shell.tray.reset();
    ShellApp without = create(true, false, nullptr);
    // A hidden window without a tray icon would leave the user no way back to it, so the start
    // shows it despite being asked to hide.
    EXPECT_TRUE(without.visible);
    EXPECT_FALSE(shell.host.has_tray);
    EXPECT_EQ(window.calls, std::vector<std::string>{"show"});
    EXPECT_TRUE(logged(log, "no tray icon: not on the main thread"));
}

// Every way the process ends waits for the backend's file moves, once, with the
// full limit, and only after the settings were saved.
TEST_F(ShellCreationTest, EveryQuitPathWindsTheBackendDownOnceAfterSaving) {
    enum class Path { WindowClosesWithoutTray, TrayQuit, UiQuit, WatchdogFirst };
    struct Case {
        const char* name;
        Path path;
    };
    const Case cases[] = {
        {"the window closes without a tray", Path::WindowClosesWithoutTray},
        {"quit from the tray menu", Path::TrayQuit},
        {"quit asked by the UI", Path::UiQuit},
        {"the watchdog ends a quit the window did not answer", Path::WatchdogFirst},
    };
    for (const Case& c : cases) {
        // finish_quit is given nothing but the slot, so a quit's progress must not carry over from
        // the last case. The backend is shared, and its recorded limits are cleared instead.
        slot = std::make_shared<UiSlot>();
        backend->wind_down_limits.clear();
        std::vector<std::string> events;
        // Each save notes how many wind-downs came before it, which turns the order of the two
        // into text that can be compared.
        auto save = [&] { events.push_back("saved, wind-downs: " + std::to_string(backend->wind_down_limits.size())); };
        // The window paths hand save to finish_window; the watchdog has no window and saves
        // through this hook. Both end in the same list.
        slot->save_settings = [&](const std::string&) { save(); };
        keep_settings_text(*slot, "(theme: Dark)");

        // Only the plain close runs without a tray, since with one it would hide the window and
        // nothing would end.
        ShellApp app = create(false, c.path != Path::WindowClosesWithoutTray, nullptr);
        EXPECT_TRUE(backend->wind_down_limits.empty()) << c.name << ": nothing winds down while the window lives";
        // Stays -1 unless the watchdog calls exit.
        int exit_code = -1;
        auto exit = [&](int code) { exit_code = code; };
        TrayHooks hooks;
        switch (c.path) {
        case Path::WindowClosesWithoutTray:
            ASSERT_TRUE(window_closes(app, true, window)) << c.name;
            finish_window(app, window, save, {});
            break;
        case Path::TrayQuit:
        case Path::UiQuit:
            if (c.path == Path::TrayQuit)
                on_tray_menu_event(kQuitItem, *shell.tray->commands, slot, hooks);
            else
                shell.host.quit_requested = true;
            apply_window_requests(app, pass(), window);
            // The close argument is false, so the yes can come only from the quit.
            ASSERT_TRUE(window_closes(app, false, window)) << c.name;
            finish_window(app, window, save, {});
            // A watchdog armed by the tray quit wakes later and finds it handled.
            quit_watchdog(slot, std::chrono::milliseconds(0), exit);
            break;
        case Path::WatchdogFirst:
            // The quit is sent but no pass follows to take it up, as with a window that hangs. The
            // watchdog, with no time to wait, then does the saving and the wind-down itself and
            // exits with 0. The fake exit returns, so the checks below still run.
            on_tray_menu_event(kQuitItem, *shell.tray->commands, slot, hooks);
            quit_watchdog(slot, std::chrono::milliseconds(0), exit);
            EXPECT_EQ(exit_code, 0) << c.name;
            break;
        }
        // Comparing with a list of one entry checks the limit and the count together.
        const std::vector<std::chrono::milliseconds> once{std::chrono::seconds(15)};
        EXPECT_EQ(backend->wind_down_limits, once) << c.name;
        // What the program's entry does once the window loop has returned.
        finish_quit(*slot);
        EXPECT_EQ(backend->wind_down_limits, once) << c.name << ": never a second time";
        ASSERT_FALSE(events.empty()) << c.name;
        // The last save is the one looked at: a save made after the wind-down would read "saved,
        // wind-downs: 1" and fail.
        EXPECT_EQ(events.back(), "saved, wind-downs: 0") << c.name << ": the settings are saved first";
        if (c.path != Path::WatchdogFirst) {
            EXPECT_EQ(exit_code, -1) << c.name << ": a handled quit leaves the exit to the program's entry";
        }
    }
}

// The close is only returned, never sent to the window, because the caller still has to weigh it
// against the tray rule.
TEST(CaptionRequests, ReachTheWindowAndTheCloseButtonIsAnsweredAsAClose) {
    using ui::ResizeDirection;
    struct Case {
        const char* name;
        // Unset differs from false here: an empty request sends nothing, while set_maximised =
        // false sends "unmaximise".
        ui::WindowRequests requests;
        bool close;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"none", {}, false, {}},
        {"drag on the caption", {.start_move = true}, false, {"move"}},
        {"double click maximises", {.set_maximised = true}, false, {"maximise"}},
        {"restore button", {.set_maximised = false}, false, {"unmaximise"}},
        {"minimise button", {.minimise = true}, false, {"minimise"}},
        {"close button", {.close = true}, true, {}},
        {"west edge", {.begin_resize = ResizeDirection::West}, false, {"resize 2"}},
        {"south-east corner", {.begin_resize = ResizeDirection::SouthEast}, false, {"resize 7"}},
    };
    for (const Case& c : cases) {
        RecordingWindow window;
        EXPECT_EQ(apply_caption_requests(c.requests, window), c.close) << c.name;
        EXPECT_EQ(window.calls, c.calls) << c.name;
    }
}

TEST_F(ShellTest, TheCaptionsCloseButtonFollowsTheCloseToTrayRule) {
    add_tray();
    RecordingWindow window;
    ShellApp app{shell, true};
    // The button's answer goes into window_closes as the close request, the same way as any other
    // close.
    const bool close = apply_caption_requests({.close = true}, window);
    EXPECT_FALSE(window_closes(app, close, window)) << "with the tray, the close button hides the window";
    EXPECT_EQ(window.calls, std::vector<std::string>{"hide"});
}

// The three refused links are empty, plain http, and https with a space in it; one check after
// them covers all three.
TEST_F(ShellTest, LinksOpenOnlyWhenTheyAreSafeAndNotEmpty) {
    open_ui_link("", shell.open_target);
    open_ui_link("http://example.org/", shell.open_target);
    open_ui_link("https://example.org/a b", shell.open_target);
    EXPECT_TRUE(opened.empty());
    open_ui_link("https://example.org/page", shell.open_target);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/page"});
}

// The palette's 8-bit channels are divided by 255, so 25 becomes about 0.098, and alpha is full.
// The comparison has no tolerance.
TEST(ShellClearColour, MatchesTheWindowFillOfEachPalette) {
    EXPECT_EQ(shell_clear_colour(true), (std::array<float, 4>{25 / 255.0f, 24 / 255.0f, 30 / 255.0f, 1.0f}));
    EXPECT_EQ(shell_clear_colour(false), (std::array<float, 4>{248 / 255.0f, 246 / 255.0f, 242 / 255.0f, 1.0f}));
}

}  // namespace
}  // namespace marovela::testing
