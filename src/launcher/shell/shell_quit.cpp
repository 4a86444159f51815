// Closing the window for good without leaving the system unanswered.
#include "launcher/shell/shell_quit.hpp"

#include "platform/internal_error.hpp"

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

namespace marovela {

void finish_window(ShellApp& app, WindowCommands& window, const std::function<void()>& save,
                   const SystemAnswer& answer) {
    if (save)
        save();
    app.visible = false;
    window.set_visible(false);
    app.shell.tray.reset();
    app.shell.host.has_tray = false;
    if (app.shell.ui_slot)
        finish_quit_answering(*app.shell.ui_slot, answer);
}

void finish_quit_answering(UiSlot& slot, const SystemAnswer& answer) {
    if (!answer.handle_messages) {
        finish_quit(slot);
        return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread helper;
    try {
        helper = std::thread([&slot, done, wake = answer.wake] {
            try {
                finish_quit(slot);
            } catch (...) {
                platform::report_caught_failure("quit");
            }
            done->store(true);
            if (wake)
                wake();
        });
    } catch (const std::system_error&) {
        finish_quit(slot);
        return;
    }
    // The helper is joined however this thread leaves, also when answering the
    // system throws: a thread left running would end the program on the spot.
    // The wind-down is bounded, so the join is too.
    struct JoinOnExit {
        std::thread& thread;
        ~JoinOnExit() {
            if (thread.joinable())
                thread.join();
        }
    } join_on_exit{helper};
    while (!done->load())
        answer.handle_messages();
}

}  // namespace marovela
