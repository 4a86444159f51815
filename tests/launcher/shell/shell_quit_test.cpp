// The end of the window: it leaves the screen at once, and the window's thread
// keeps answering the system while an install finishes placing its files.
#include "launcher/shell/shell_fixture.hpp"
#include "launcher/shell/shell_quit.hpp"

#include "native/core/placing_gate.hpp"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace marovela::testing {
namespace {

class ShellQuitTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        add_tray();
        // The backend's wind-down as it meets an install in the middle of its
        // file swap: the gate closes and the quit waits for the pass to be left.
        slot->wind_down = [this] {
            gate.close();
            left_in_time = gate.wait_until_left(kWindDownLimit);
            wound_down = true;
        };
    }

    PlacingGate gate;
    JobControl control{0};
    std::atomic<bool> wound_down{false};
    bool left_in_time = false;
    RecordingWindow window;
};

TEST_F(ShellQuitTest, TheWindowAndTheTrayIconGoAtOnceAndTheSystemIsAnsweredUntilTheFilesArePlaced) {
    std::optional<PlacingGate::Pass> placing = gate.enter(control);
    ASSERT_TRUE(placing->is_held());
    std::vector<std::string> saved;
    ShellApp app{shell};

    int answers = 0;
    std::atomic<int> wakes_at_end{0};
    SystemAnswer answer;
    answer.wake = [&] { ++wakes_at_end; };
    answer.handle_messages = [&] {
        if (++answers == 1) {
            EXPECT_EQ(saved, std::vector<std::string>{"saved"}) << "the settings are saved first";
            EXPECT_EQ(window.calls, std::vector<std::string>{"hide"}) << "the window is off the screen while it waits";
            EXPECT_FALSE(shell.tray.has_value()) << "and so is the tray icon";
            EXPECT_FALSE(shell.host.has_tray);
        }
        if (placing) {
            EXPECT_FALSE(wound_down) << "answers come while the install still places its files";
        }
        // The install ends its swap after the system has been answered a few times.
        if (answers == 5)
            placing.reset();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    finish_window(app, window, [&] { saved.push_back("saved"); }, answer);

    EXPECT_GE(answers, 5);
    EXPECT_TRUE(wound_down) << "finish_window returns only once the wind-down has ended";
    EXPECT_TRUE(left_in_time);
    EXPECT_FALSE(app.visible);
    EXPECT_EQ(wakes_at_end, 1) << "the end of the wind-down wakes the waiting thread";
    finish_quit(*slot);
    EXPECT_EQ(window.calls, std::vector<std::string>{"hide"});
}

// Without the join on this path the helper thread would still be running when the
// exception leaves, and the program would end on the spot.
TEST_F(ShellQuitTest, AnAnswerThatThrowsPassesOnOnlyOnceTheWindDownHasEnded) {
    std::optional<PlacingGate::Pass> placing = gate.enter(control);
    std::atomic<bool> thrown{false};
    // The install ends its swap a little after the pump has thrown.
    std::thread install([&] {
        while (!thrown)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        placing.reset();
    });
    SystemAnswer answer;
    answer.handle_messages = [&] {
        thrown = true;
        throw std::runtime_error("the message pump failed");
    };
    EXPECT_THROW(finish_quit_answering(*slot, answer), std::runtime_error);
    EXPECT_TRUE(wound_down) << "the helper thread was joined before the exception left";
    install.join();
    EXPECT_TRUE(left_in_time);
}

TEST_F(ShellQuitTest, WithoutAWayToAnswerTheWindDownRunsOnThisThread) {
    ShellApp app{shell};
    finish_window(app, window, {}, {});
    EXPECT_TRUE(wound_down);
    EXPECT_EQ(window.calls, std::vector<std::string>{"hide"});
    EXPECT_FALSE(shell.tray.has_value());
}

}  // namespace
}  // namespace marovela::testing
